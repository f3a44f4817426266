#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>

class QAction;
class QDoubleSpinBox;
class QLabel;
class QToolButton;
class RecordingCharger;
class ReplayCharger;
class SliderWithTag;
class WidgetSaveProgress;

// The user's control of recording, replay and Excel export. It owns the
// recorder and the replayer (both moved to the record/replay thread) and
// offers three checkable actions for the main tool bar: "Data Recording",
// "Data Replay" and "Export Data(Excel)". The bar itself (speed, play/pause,
// position slider with time labels) belongs on a bottom tool bar that is
// visible exactly while a replay is active (replayStatusChanged).
//
// Recording and replay exclude each other. While replaying, the serial
// port's data no longer reaches the frame extraction: only recorded bytes do.
//
// A finished recording or export is saved away from the GUI thread
// (saveProgress, which also asks what to do when a save fails), so the
// window answers meanwhile and the next recording or export can start at
// once.
class WidgetDataPlayerBar : public QWidget
{
    Q_OBJECT
public:
    static WidgetDataPlayerBar* me;
    static WidgetDataPlayerBar* createInstance(QWidget* parent);
    // Also ends the Excel export manager.
    ~WidgetDataPlayerBar() override;

    QAction* actionRecording() const { return actionRecording_; }
    QAction* actionReplay() const { return actionReplay_; }
    QAction* actionExport() const { return actionExport_; }

    // Ends a recording that is still running, before the program closes, and
    // hands it to its save, so that closing the window loses nothing that
    // was recorded; the recording folder is not opened.
    void finishRecordingBeforeExit();
    // The same for an export that is still running.
    void finishExportBeforeExit();

    // Saves the recordings and exports that a crash or a kill of an earlier
    // process left unsaved into their folders and tells the user where they
    // are (run once, as the event loop starts).
    void recoverUnsavedRuns();

    // The saves of finished recordings and exports: what is saved, how far
    // along, and the questions when a save fails.
    WidgetSaveProgress* saveProgress() const;
    // A save runs or waits, or a question about one waits for its answer.
    bool isSaving() const;
    // Where the last recording and export were saved (empty when nothing
    // was).
    QString savedRecordingFileName() const { return savedRecording_; }
    QString savedExportFileName() const { return savedExport_; }
    RecordingCharger* recorder() const { return recorder_; }
    ReplayCharger* replayer() const { return replayer_; }
    QDoubleSpinBox* speedBox() const { return speed_; }
    QToolButton* playButton() const { return play_; }
    SliderWithTag* slider() const { return slider_; }
    QLabel* currentTimeLabel() const { return currentTime_; }
    QLabel* totalTimeLabel() const { return totalTime_; }
    QString timeFormat() const { return timeFormat_; }

    // Enters (file chosen and opened) or leaves replay mode.
    void handleReplayClicked(bool replaying);
    // The end of the file, every frame of it decoded: pause and back to the
    // start; the frames the shown windows had to leave out are told.
    void handleReplayFinished();
    // Leaves replay mode when it is on.
    void quitReplayMode();

    // The format of both time labels for a recording of totalMs:
    // "hh:mm:ss:zzz" from one hour on, "mm:ss:zzz" from one minute, else
    // "ss:zzz".
    static QString timeFormatFor(qint64 totalMs);
    // ms in that format; from 24 hours on the hours keep counting.
    static QString formatTime(qint64 ms, const QString& format);

    static const QString kReplaySpeedKey; // "ReplaySpeed"

signals:
    void sliderReleased(int64_t ms);
    void replayStatusChanged(bool isReplaying);

public slots:
    void handleRecordingClicked(bool recording);
    void updateSlide(qlonglong ms);

private:
    explicit WidgetDataPlayerBar(QWidget* parent);

    // A write of the recording failed: the recording ends at once.
    void handleRecordingStopped();
    // What the user is told of a recording that a failed write stopped
    // (empty when it did not stop).
    QString recordingStopText() const;
    // Hands the finished recording to its save; stopped tells why the
    // recording ended early (empty when the user ended it).
    void saveRecording(const QString& stopped, bool openFolder);
    void handleExportClicked(bool exporting);
    // Ends the export and hands it to its save.
    void saveExport(bool openFolder);

    QDoubleSpinBox* speed_ = nullptr;
    QLabel* currentTime_ = nullptr;
    QLabel* totalTime_ = nullptr;
    QToolButton* play_ = nullptr;
    SliderWithTag* slider_ = nullptr;
    QToolButton* addStamp_ = nullptr;
    QString timeFormat_;
    QAction* actionRecording_ = nullptr;
    QAction* actionReplay_ = nullptr;
    QAction* actionExport_ = nullptr;
    RecordingCharger* recorder_ = nullptr;
    // The recorder goes with the record/replay thread, which may end before
    // the bar: null once it is gone.
    QPointer<QObject> recorderAlive_;
    ReplayCharger* replayer_ = nullptr;

    QMetaObject::Connection recordingConnection_;
    // Without parent until the main window shows it in its status bar.
    QPointer<WidgetSaveProgress> saveProgress_;
    QString savedRecording_;
    QString savedExport_;
    // ZDisplayDrops::total() when the play from the start began.
    qint64 displayDropsAtStart_ = 0;
};
