/*
 * Turns the bar's switches into recordings, replays and exports, and hands each finished run to a
 * queue of saves. While a recording is on, the serial port feeds the recorder directly; whether
 * the user, the recorder itself or the closing program ends it, saveRecording() takes the run out
 * and wraps it in a job, and exports take the same way through saveExport(). A job owns its run
 * from then on, so the bar can start the next one while the last is still being saved. A replay
 * cuts the port off from the frame extraction until replay mode is left. The switches keep
 * recording and replay apart: while one is on, the other is disabled.
 */
#include "device_link/recording/widgetdataplayerbar.h"

#include "ModelView/View/currentmodelmanager.h"
#include "common/zalgo.h"
#include "common/zdiskreservation.h"
#include "common/zdisplaydrops.h"
#include "common/ziconsmanager.h"
#include "common/zlog.h"
#include "common/zmessagemanager.h"
#include "common/zpathlocal.h"
#include "common/zthreadmanager.h"
#include "device_link/export/dataexportmanager.h"
#include "device_link/export/exportjournal.h"
#include "device_link/protocol/protocolframeextraction.h"
#include "device_link/recording/recordingcharger.h"
#include "device_link/recording/replaycharger.h"
#include "device_link/recording/replaytag.h"
#include "device_link/recording/savejob.h"
#include "device_link/recording/sliderwithtag.h"
#include "device_link/recording/unsavedrun.h"
#include "device_link/recording/unsavedrunrecovery.h"
#include "device_link/recording/widgetsaveprogress.h"
#include "device_link/serial/zserialport.h"
#include "device_link/serial/zuiserialportassistant.h"

#include <QAction>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSettings>
#include <QStorageInfo>
#include <QTime>
#include <QToolButton>

#include <functional>
#include <limits>
#include <memory>

// Set by createInstance() and cleared by the destructor, so a new bar can be made after the old
// one has gone.
WidgetDataPlayerBar* WidgetDataPlayerBar::me = nullptr;
const QString WidgetDataPlayerBar::kReplaySpeedKey = QStringLiteral("ReplaySpeed");

namespace {

ZSerialPort* serialPort()
{
    // Null while the serial port assistant does not exist; callers check for that and then simply
    // connect nothing.
    return ZUiSerialPortAssistant::me ? ZUiSerialPortAssistant::me->serialPortHandle() : nullptr;
}

// A count or a time in ms as an int (the slider's, the texts' count).
int toSliderValue(qint64 ms)
{
    // Clamps instead of wrapping: a negative value becomes 0, and anything above 2147483647 (as
    // ms, about 24.8 days) stays at that limit, so a very long file still gives a valid slider
    // range.
    return int(qBound<qint64>(0, ms, std::numeric_limits<int>::max()));
}

constexpr qint64 kHourMs = 3600 * 1000;
constexpr qint64 kDayMs = 24 * kHourMs;

} // namespace

WidgetDataPlayerBar* WidgetDataPlayerBar::createInstance(QWidget* parent)
{
    // The parent counts only on the first call; later calls return the existing bar and ignore it.
    if (!me)
        me = new WidgetDataPlayerBar(parent);
    return me;
}

WidgetDataPlayerBar::WidgetDataPlayerBar(QWidget* parent)
    : QWidget(parent)
{
    // Queued connections look an argument's type up by the name it is spelled with in the signal,
    // so this spelling has to be registered for calls between threads.
    qRegisterMetaType<int64_t>("int64_t");
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    speed_ = new QDoubleSpinBox(this);
    speed_->setRange(ReplayCharger::kMinRatio, ReplayCharger::kMaxRatio);
    speed_->setSingleStep(0.1);
    speed_->setDecimals(2);
    speed_->setMinimumWidth(80);
    speed_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    bool ok = false;
    const double saved = QSettings().value(kReplaySpeedKey, 1.0).toDouble(&ok);
    // A stored text that is no number gives ok == false and falls back to 1.0; a number outside
    // the range is brought to the nearest limit by the spin box.
    speed_->setValue(ok ? saved : 1.0);

    currentTime_ = new QLabel(this);
    totalTime_ = new QLabel(this);

    play_ = new QToolButton(this);
    play_->setCheckable(true);
    play_->setAutoRaise(true);
    play_->setIcon(ZIconsManager::schemeIcon(EIconGeneral::kPlay));
    // Stays disabled until handleReplayClicked() has opened a file, as there is nothing to play
    // before that.
    play_->setEnabled(false);

    slider_ = new SliderWithTag(this);
    slider_->setRange(0, 0);

    addStamp_ = new QToolButton(this);
    addStamp_->setIcon(ZIconsManager::schemeIcon(EIconGeneral::kAddTag));
    addStamp_->setToolTip(tr("Add Stamp"));
    addStamp_->hide();

    actionRecording_ = new QAction(ZIconsManager::schemeIcon(EIconGeneral::kRecording), tr("Data Recording"), this);
    actionRecording_->setCheckable(true);
    actionReplay_ = new QAction(ZIconsManager::schemeIcon(EIconGeneral::kReplay), tr("Data Replay"), this);
    actionReplay_->setCheckable(true);
    actionExport_ = new QAction(ZIconsManager::schemeIcon(EIconGeneral::kExport), tr("Export Data(Excel)"), this);
    actionExport_->setCheckable(true);

    // Made without a parent; the destructor deletes it only if nobody has given it one by then.
    saveProgress_ = new WidgetSaveProgress(nullptr);
    // No parent here or for the replayer: Qt refuses to move an object that has a parent to
    // another thread.
    recorder_ = new RecordingCharger(nullptr);
    // finishRecordingBeforeExit() asks this one before it touches recorder_, which may already be
    // deleted by then.
    recorderAlive_ = recorder_;
    replayer_ = new ReplayCharger(nullptr);
    if (ZThreadManager::me) {
        ZThreadManager::moveObjectToThread(recorder_, ZThreadManager::kThreadRecordReplay);
        ZThreadManager::moveObjectToThread(replayer_, ZThreadManager::kThreadRecordReplay);
    } else {
        // Without worker threads both stay here and go with the bar.
        recorder_->setParent(this);
        replayer_->setParent(this);
    }

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* speedLabel = new QLabel(tr("Speed"), this);
    speedLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    layout->addWidget(speedLabel);
    layout->addWidget(speed_);
    layout->addWidget(play_);
    layout->addWidget(currentTime_);
    layout->addWidget(slider_);
    layout->addWidget(totalTime_);
    layout->addWidget(addStamp_);
    layout->addWidget(ZAlgo::verticalLine(this));

    // editingFinished rather than valueChanged, so the setting is written once the user is done
    // and not at each digit typed.
    connect(speed_, &QDoubleSpinBox::editingFinished, this, [this] {
        QSettings().setValue(kReplaySpeedKey, speed_->value());
        replayer_->setPlayRatio(speed_->value());
    });
    // Sent once by hand so that the speed read from the settings reaches the replayer; it has to
    // come after the connection above, or nobody would hear it.
    emit speed_->editingFinished();
    connect(play_, &QToolButton::toggled, this, [this](bool checked) {
        play_->setIcon(ZIconsManager::schemeIcon(checked ? EIconGeneral::kPause : EIconGeneral::kPlay));
    });
    // Switching play_ by code counts as well: handleReplayClicked() gets a freshly opened replay
    // going by checking the button. Being queued, the call runs from the event loop of the
    // replayer's thread.
    connect(play_, &QToolButton::toggled, replayer_, &ReplayCharger::setStatus, Qt::QueuedConnection);
    connect(replayer_, &ReplayCharger::replayFinished, this, &WidgetDataPlayerBar::handleReplayFinished,
            Qt::QueuedConnection);
    // Uses the format chosen when the replay was opened, so the running time has the same fields
    // as the total.
    connect(slider_, &QSlider::valueChanged, this,
            [this](int value) { currentTime_->setText(formatTime(value, timeFormat_)); });
    // QSlider's own signal carries no value; the bar sends it on with the position, which is what
    // jumpTo() takes.
    connect(slider_, &QSlider::sliderReleased, this, [this] { emit sliderReleased(slider_->value()); });
    connect(this, &WidgetDataPlayerBar::sliderReleased, replayer_, &ReplayCharger::jumpTo, Qt::QueuedConnection);
    connect(replayer_, &ReplayCharger::msChanged, this, &WidgetDataPlayerBar::updateSlide);
    connect(addStamp_, &QToolButton::clicked, this, [this] { slider_->addTag(slider_->value(), QString()); });
    // Connected to toggled, so switching the action off by code (a failed write, the end of a
    // replay) saves the export too. Code that must not cause a save has to block the action's
    // signals first.
    connect(actionExport_, &QAction::toggled, this, &WidgetDataPlayerBar::handleExportClicked);
    // A failed write ends the export as the user's switch does.
    DataExportManager::instance()->setStopHook([this] { actionExport_->setChecked(false); });
    connect(recorder_, &RecordingCharger::recordingStopped, this, &WidgetDataPlayerBar::handleRecordingStopped,
            Qt::QueuedConnection);
    // Ends an export that ran along with the replay; this goes through toggled and so saves it.
    // When no export is on, the action does not change and nothing happens.
    connect(replayer_, &ReplayCharger::replayFinished, this, [this] { actionExport_->setChecked(false); });
    // toggled also follows a change made by code, so the other switch is freed again when a start
    // fails. Where the signals are blocked, it has to be enabled by hand.
    connect(actionRecording_, &QAction::toggled, this, [this](bool checked) { actionReplay_->setEnabled(!checked); });
    // triggered comes only from the user, not from setChecked(). The handlers can therefore reset
    // their own switch without being called again, which would save a recording twice.
    connect(actionRecording_, &QAction::triggered, this, &WidgetDataPlayerBar::handleRecordingClicked);
    connect(actionReplay_, &QAction::toggled, this, [this](bool checked) { actionRecording_->setEnabled(!checked); });
    connect(actionReplay_, &QAction::triggered, this, &WidgetDataPlayerBar::handleReplayClicked);

    // What an earlier process left unsaved is saved away from the window,
    // taken before any run of this process can be left there.
    recoverUnsavedRuns();
}

WidgetDataPlayerBar::~WidgetDataPlayerBar()
{
    // Shown nowhere: it goes with the bar, after the save that runs.
    if (saveProgress_ && !saveProgress_->parent())
        delete saveProgress_;
    // The stop hook set in the constructor holds this bar, so the manager must not outlive it.
    // Deleting a null pointer does nothing, should it be gone already.
    delete DataExportManager::me;
    if (me == this)
        me = nullptr;
}

// ---------------------------------------------------------------- recording

void WidgetDataPlayerBar::handleRecordingClicked(bool recording)
{
    if (recording) {
        // Started before the port is connected, so that no data reaches a recorder that has not
        // begun.
        if (!recorder_->startRecording()) {
            actionRecording_->setChecked(false);
            ZMessageManager::showMessageBox(tr("The recording cannot start: %1").arg(recorder_->errorString()));
            return;
        }
        // Direct, although the recorder may live in another thread: the data is appended within
        // the port's own signal, and no chunk is left waiting in an event queue when the run is
        // taken. Without a port the recording still starts, and its save then reports that nothing
        // arrived.
        if (ZSerialPort* port = serialPort())
            recordingConnection_ = connect(port, &ZSerialPort::dataArrived, recorder_, &RecordingCharger::appendData,
                                           Qt::DirectConnection);
        return;
    }
    // The port is cut off before the run is taken, so nothing is appended while it changes hands.
    disconnect(recordingConnection_);
    recordingConnection_ = QMetaObject::Connection();
    saveRecording(recordingStopText(), true);
}

QString WidgetDataPlayerBar::recordingStopText() const
{
    // Empty tells the jobs that the user ended the recording; their messages then leave this part
    // out. The text has to be built before takeRecording(), since it reads the count, the time and
    // the error from the recorder.
    if (!recorder_->hasStopped())
        return QString();
    const int chunks = toSliderValue(recorder_->header().frameCount);
    return tr("The recording stopped at %1: %2. The %n chunk(s) of data received until then are kept.", nullptr,
              chunks)
        .arg(recorder_->stoppedAt().toString(QStringLiteral("hh:mm:ss")), recorder_->errorString());
}

void WidgetDataPlayerBar::handleRecordingStopped()
{
    // The signal is queued, so the user may have switched the recording off, and so had it saved,
    // before it arrives.
    if (!recorder_->hasStopped())
        return; // finished meanwhile
    disconnect(recordingConnection_);
    recordingConnection_ = QMetaObject::Connection();
    // Frees the replay switch through toggled but does not call handleRecordingClicked(), so the
    // save below is the only one.
    actionRecording_->setChecked(false);
    saveRecording(recordingStopText(), true);
}

void WidgetDataPlayerBar::finishRecordingBeforeExit()
{
    // A second close after the workers stopped finds the recorder gone.
    if (!recorderAlive_ || (!recorder_->isRecording() && !recorder_->hasUnsavedData()))
        return;
    zInfo() << "the running recording is saved before the program closes";
    disconnect(recordingConnection_);
    recordingConnection_ = QMetaObject::Connection();
    {
        // With the signals blocked, toggled does not enable the replay switch; the line after next
        // does it instead.
        const QSignalBlocker blocker(actionRecording_);
        actionRecording_->setChecked(false);
        actionReplay_->setEnabled(true);
    }
    // The folder is not opened in the file manager while the program is closing.
    saveRecording(recordingStopText(), false);
}

namespace {

QString joined(const QString& first, const QString& second)
{
    return first.isEmpty() ? second : first + QStringLiteral("\n\n") + second;
}

QString nativePath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Bytes free on the disk that holds path (which need not exist yet); -1 when
// that is not known.
qint64 freeBytes(QString path)
{
    QFileInfo info(path);
    // Climbs to the nearest folder that exists: for /data/a/b with only /data present, the disk of
    // /data is asked. The last condition ends the climb where a path has no parent but itself.
    while (!info.exists() && !info.isRoot() && info.absolutePath() != info.absoluteFilePath())
        info.setFile(info.absolutePath());
    const QStorageInfo storage(info.absoluteFilePath());
    return storage.isValid() && storage.isReady() ? storage.bytesAvailable() : -1;
}

qint64 megabytes(qint64 bytes)
{
    // Rounds up: 1 byte gives 1 MB and 1048577 bytes give 2.
    return (bytes + 1048575) / 1048576;
}

// The advice of the question about data that could not be saved: when the
// disk lacks the room the save needs, how much it needs and has, else the
// general advice.
QString advice(qint64 needed, const QString& folder, const QString& general, const QString& room)
{
    // The general advice also serves where the need or the free space is unknown (needed of 0 or
    // less, free of -1), so the user is not shown made-up figures.
    const qint64 free = freeBytes(folder);
    if (needed <= 0 || free < 0 || free >= needed)
        return general;
    // The need is rounded up and the free space down, so the text cannot show equal figures for a
    // disk that is just too full: 10485761 bytes needed with 10485760 free read as 11 MB and 10
    // MB.
    return room.arg(megabytes(needed)).arg(nativePath(folder)).arg(free / 1048576);
}

using NoteSaved = std::function<void(const QString& fileName)>;

// The room a finished run's save needs, and the folder on whose disk it is
// needed.
qint64 roomOf(const RecordingCharger& recording, QString* folder)
{
    *folder = ZPathLocal::kRecording;
    return recording.fileSize();
}

qint64 roomOf(const DataExportManager& exported, QString* folder)
{
    // The manager names the folder itself, as the room is needed on the disk where the workbook is
    // made.
    return exported.roomNeeded(folder);
}

// A recording or an export that this process finished, handed over (Run: the
// recorder or the export manager that holds it) on its way to its folder.
// stopped tells why it ended early (empty when the user ended it).
template <typename Run>
class FinishedRunJob : public SaveJob
{
    Q_DECLARE_TR_FUNCTIONS(WidgetDataPlayerBar)
public:
    FinishedRunJob(std::unique_ptr<Run> run, const QString& stopped, bool openFolder, NoteSaved noteSaved)
        : run_(std::move(run))
        , stopped_(stopped)
        , fileName_(run_->fileName())
        , openFolder_(openFolder)
        , noteSaved_(std::move(noteSaved))
    {
        // What the text views copy to disk leaves that room free while the
        // run waits for its save (a retry after a full disk among them).
        QString folder;
        // Asks run_, since the parameter run has been moved from and is null by now.
        const qint64 room = roomOf(*run_, &folder);
        // Held as long as the job lives, so it covers repeated tries and ends when the job is
        // deleted.
        reservation_ = std::make_unique<ZDiskReservation>(folder, room);
    }

protected:
    // After the save of file: the folder opens, and a run that stopped early
    // tells where its data is. What the save set aside (notes: damage found
    // in the run's journal, the file that keeps it) is told with that, or
    // after saved (the text of the save) when the run did not stop early.
    void tellSaved(const QString& file, const QString& folder, const QString& saved = QString(),
                   const QStringList& notes = QStringList()) const
    {
        // Reported first, so the bar knows the file before a folder or a message box opens.
        noteSaved_(file);
        if (openFolder_)
            openPath(folder);
        const QString noted = notes.isEmpty() ? QString() : QLatin1Char(' ') + notes.join(QLatin1Char(' '));
        // A save that went well, without an early stop or notes, shows no message at all; the
        // opened folder is the only sign of it.
        if (!stopped_.isEmpty())
            ZMessageManager::showMessageBox(
                joined(stopped_, tr("They are saved in %1.").arg(nativePath(file)) + noted));
        else if (!notes.isEmpty())
            ZMessageManager::showMessageBox(saved + noted);
    }
    // The question after a failed save: failure, then what can be done.
    QString question(const QString& failure, const QString& advice) const
    {
        return joined(stopped_, failure + QStringLiteral("\n\n") + advice);
    }

    // The order of the members matters: fileName_ is initialised from run_, so run_ has to be
    // declared before it.
    const std::unique_ptr<Run> run_;
    const QString stopped_;
    // Taken before the save: the run is not asked while it saves.
    const QString fileName_;

private:
    const bool openFolder_;
    const NoteSaved noteSaved_;
    std::unique_ptr<ZDiskReservation> reservation_;
};

// A finished recording on its way to the recording folder.
class RecordingSaveJob : public FinishedRunJob<RecordingCharger>
{
    Q_DECLARE_TR_FUNCTIONS(WidgetDataPlayerBar)
public:
    using FinishedRunJob::FinishedRunJob;

    QString description() const override
    {
        return tr("the recording %1").arg(QFileInfo(fileName_).fileName());
    }
    bool save(const JournalFile::Progress& progress) override
    {
        if (run_->finishRecording(progress))
            return true;
        zCritical() << "Error occurred while saving the recording file";
        return false;
    }
    void saved() override
    {
        // A recording without data saves successfully but makes no file. It is told as such, and
        // neither the bar's last file nor the folder is touched.
        if (run_->savedFileName().isEmpty()) {
            ZMessageManager::showMessageBox(
                joined(stopped_, tr("Nothing was recorded: no data arrived from the serial port while recording.")));
            return;
        }
        const QString file = run_->savedFileName();
        tellSaved(file, QFileInfo(ZPathLocal::kRecording).absoluteFilePath(),
                  tr("The recording was saved as %1.").arg(nativePath(file)), run_->notes());
    }
    QString questionTitle() const override { return tr("Data Recording"); }
    QString question() const override
    {
        // Named with its class because the question() without arguments hides the inherited one
        // that takes two.
        return FinishedRunJob::question(
            tr("The recording could not be saved as %1:\n%2").arg(nativePath(run_->fileName()), run_->errorString()),
            advice(run_->fileSize(), ZPathLocal::kRecording,
                   tr("Its data is kept: retry once the problem is solved, keep it to be saved at the next start, or "
                      "discard the recording."),
                   tr("Its data is kept. Saving it needs %1 MB free on the disk holding %2, which has %3 MB free now: "
                      "retry once there is that much room, keep it to be saved at the next start, or discard the "
                      "recording.")));
    }
    void keep() override
    {
        // Name and error are read before the run is put aside, so the texts below do not depend on
        // what keepUnsavedRecording() leaves in it.
        const QString fileName = run_->fileName();
        const QString error = run_->errorString();
        const QString folder = run_->keepUnsavedRecording();
        zCritical().noquote() << "the recording could not be saved as" << fileName << "(" << error
                              << "); its data is kept in" << folder << "and saved at the next start";
        ZMessageManager::showMessageBox(joined(stopped_, tr("The recording could not be saved as %1 (%2). Its data "
                                                            "is kept in %3 and saved at the next start.")
                                                             .arg(nativePath(fileName), error, nativePath(folder))));
    }
    void discard() override
    {
        run_->discardRecording();
        zWarning() << "the unsaved recording was discarded";
    }
};

// A finished export on its way to a workbook in the export folder.
class ExportSaveJob : public FinishedRunJob<DataExportManager>
{
    Q_DECLARE_TR_FUNCTIONS(WidgetDataPlayerBar)
public:
    using FinishedRunJob::FinishedRunJob;

    QString description() const override
    {
        return tr("the exported data %1").arg(QFileInfo(fileName_).fileName());
    }
    bool save(const JournalFile::Progress& progress) override { return run_->finish(false, progress); }
    // No notes are passed on, so a message appears here only when the export stopped early.
    void saved() override { tellSaved(run_->lastSavedFileName(), ZPathLocal::kExportData); }
    QString questionTitle() const override { return tr("Export Data(Excel)"); }
    QString question() const override
    {
        QString folder;
        // Asked anew for each question, so a retry that fails again shows the present figures.
        const qint64 needed = run_->roomNeeded(&folder);
        return FinishedRunJob::question(
            tr("The exported data could not be saved as %1:\n%2")
                .arg(nativePath(run_->fileName()), run_->errorString()),
            advice(needed, folder,
                   tr("Its rows are kept: retry once the problem is solved, keep them to be saved at the next start, "
                      "or discard them."),
                   tr("Its rows are kept. Making the workbook needs about %1 MB free on the disk holding %2, which "
                      "has %3 MB free now: retry once there is that much room, keep them to be saved at the next "
                      "start, or discard them.")));
    }
    // Tells where the rows are kept, after the stop's text.
    void keep() override { run_->keepUnsaved(); }
    void discard() override { run_->discardUnsaved(); }
};

// What earlier processes left unsaved, saved into the usual folders.
class RecoveryJob : public SaveJob
{
    Q_DECLARE_TR_FUNCTIONS(WidgetDataPlayerBar)
public:
    QString description() const override { return tr("the recordings and exports that were interrupted"); }
    bool save(const JournalFile::Progress& progress) override
    {
        // Only collects the texts; they are shown by saved(), as the recovery itself touches no
        // widget.
        told_ = UnsavedRunRecovery::recoverAll(progress);
        // Succeeds even when single runs could not be saved: those are named in the texts, and the
        // question with its keep and discard does not come up.
        return true;
    }
    void saved() override
    {
        if (!told_.isEmpty())
            ZMessageManager::showMessageBox(told_.join(QStringLiteral("\n\n")));
    }
    // A run that cannot be saved now stays where it is for the next start.
    QString questionTitle() const override { return QString(); }
    QString question() const override { return QString(); }
    void keep() override {}
    void discard() override {}

private:
    QStringList told_;
};

} // namespace

void WidgetDataPlayerBar::saveRecording(const QString& stopped, bool openFolder)
{
    // Leaves recorder_ free for the next recording while this one is saved. Null means there is
    // nothing to save, and no job is made.
    std::unique_ptr<RecordingCharger> recording = recorder_->takeRecording();
    if (!recording)
        return;
    // The save may end after the bar has gone; the guarded pointer is then null and the file name
    // is dropped.
    QPointer<WidgetDataPlayerBar> bar(this);
    saveProgress_->add(std::make_unique<RecordingSaveJob>(std::move(recording), stopped, openFolder,
                                                          [bar](const QString& file) {
                                                              if (bar)
                                                                  bar->savedRecording_ = file;
                                                          }));
}

WidgetSaveProgress* WidgetDataPlayerBar::saveProgress() const
{
    return saveProgress_;
}

bool WidgetDataPlayerBar::isSaving() const
{
    return saveProgress_ && saveProgress_->isBusy();
}

// ---------------------------------------------------------------- export

void WidgetDataPlayerBar::handleExportClicked(bool exporting)
{
    DataExportManager* manager = DataExportManager::instance();
    if (exporting) {
        manager->handleStatusChanged(true);
        // The manager may refuse to start. The switch is then reset with its signals blocked, as
        // toggled would otherwise call this method with false and go on to saveExport().
        if (!manager->isExporting()) {
            const QSignalBlocker blocker(actionExport_);
            actionExport_->setChecked(false);
        }
        return;
    }
    saveExport(true);
}

void WidgetDataPlayerBar::finishExportBeforeExit()
{
    // Asks me rather than instance(), so closing works without a manager too.
    if (!DataExportManager::me || !DataExportManager::me->isExporting())
        return;
    zInfo() << "the running data export is saved before the program closes";
    {
        // Without the blocker, toggled would run saveExport(true) first, which takes the export
        // and opens its folder during the exit.
        const QSignalBlocker blocker(actionExport_);
        actionExport_->setChecked(false);
    }
    saveExport(false);
}

void WidgetDataPlayerBar::saveExport(bool openFolder)
{
    DataExportManager* manager = DataExportManager::instance();
    // Read before takeExport(), while the finished run is still in this manager.
    const QString stopped = manager->stopMessage();
    std::unique_ptr<DataExportManager> exported = manager->takeExport();
    if (!exported)
        return;
    QPointer<WidgetDataPlayerBar> bar(this);
    saveProgress_->add(std::make_unique<ExportSaveJob>(std::move(exported), stopped, openFolder,
                                                       [bar](const QString& file) {
                                                           if (bar)
                                                               bar->savedExport_ = file;
                                                       }));
}

// ---------------------------------------------------------------- unsaved runs

void WidgetDataPlayerBar::recoverUnsavedRuns()
{
    // Spares the user a save job at each start when nothing was left behind.
    if (!UnsavedRun::holdsWork())
        return;
    saveProgress_->add(std::make_unique<RecoveryJob>());
}

// ---------------------------------------------------------------- replay

void WidgetDataPlayerBar::handleReplayClicked(bool replaying)
{
    ZSerialPort* port = serialPort();
    ProtocolFrameExtraction* extraction = ProtocolFrameExtraction::me;

    if (!replaying) {
        // Does nothing when the user clicked, as the action is off already; quitReplayMode() comes
        // here with it still on, and this frees the recording switch through toggled.
        actionReplay_->setChecked(false);
        play_->setChecked(false);
        play_->setEnabled(false);
        replayer_->finishReplay();
        // UniqueConnection keeps a second connection from being made, with which each chunk from
        // the port would be decoded twice.
        if (port && extraction)
            connect(port, &ZSerialPort::dataArrived, extraction, &ProtocolFrameExtraction::appendNewData,
                    static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::UniqueConnection));
        emit replayStatusChanged(false);
        return;
    }

    const QString protocol = currentProtocolName();
    QString filter;
    // Put first so that the dialog starts with it: for a protocol named ABC the list is "Current
    // Protocol(*ABC*.dat);;All Protocols(*.dat)".
    if (!protocol.isEmpty())
        filter = tr("Current Protocol(*%1*.dat);;").arg(protocol);
    filter += tr("All Protocols(*.dat)");
    const QString file = QFileDialog::getOpenFileName(window(), tr("Choose Data file"), ZPathLocal::kRecording, filter);
    // The dialog was cancelled. The click has already checked the action, so it is reset; the port
    // still feeds the extraction, as that is cut only after a successful start.
    if (file.isEmpty()) {
        actionReplay_->setChecked(false);
        return;
    }
    if (!replayer_->startReplay(file)) {
        actionReplay_->setChecked(false);
        ZMessageManager::showMessageBox(
            tr("%1 cannot be replayed:\n%2").arg(QDir::toNativeSeparators(file), replayer_->errorString()));
        return;
    }

    // The header belongs to the chosen file only once startReplay() has succeeded.
    const qint64 durationMs = replayer_->header().durationMs;
    timeFormat_ = timeFormatFor(durationMs);
    // Set by hand because valueChanged stays silent when the slider already stands at 0.
    currentTime_->setText(formatTime(0, timeFormat_));
    totalTime_->setText(formatTime(durationMs, timeFormat_));

    slider_->clearTags();
    // The slider counts in ms, so its value can go to jumpTo() as it is. The range comes before
    // setValue(), which clamps to it.
    slider_->setRange(0, toSliderValue(durationMs));
    const QList<ReplayCharger::Tag> tags = replayer_->tags();
    for (const ReplayCharger::Tag& tag : tags)
        slider_->addTag(toSliderValue(tag.ms), tag.text);

    slider_->setValue(0);
    // The total runs on over the whole process; this base lets handleReplayFinished() tell the
    // drops of this replay alone.
    displayDropsAtStart_ = ZDisplayDrops::total();
    play_->setEnabled(true);
    play_->setChecked(true);

    // Keeps live data out of the frame extraction while the replay is open; leaving replay mode
    // connects it again.
    if (port && extraction)
        disconnect(port, &ZSerialPort::dataArrived, extraction, &ProtocolFrameExtraction::appendNewData);
    emit replayStatusChanged(true);
}

void WidgetDataPlayerBar::quitReplayMode()
{
    // Calls the handler directly, since unchecking the action by code would not emit triggered and
    // the replay would go on.
    if (actionReplay_->isChecked())
        handleReplayClicked(false);
}

void WidgetDataPlayerBar::handleReplayFinished()
{
    // Replay mode stays on and play_ stays enabled, so the same file can be played again.
    play_->setChecked(false);
    slider_->setValue(0);
    // Moving the slider by code only changes the display; sent as if the user had let go of it,
    // this also makes the replayer jump to 0.
    emit slider_->sliderReleased();
    const qint64 dropped = ZDisplayDrops::total() - displayDropsAtStart_;
    // Makes the next pass count from here: with 120 at the start and 150 now, 30 are told, and a
    // second pass starts at 150.
    displayDropsAtStart_ = ZDisplayDrops::total();
    if (dropped > 0)
        ZMessageManager::showMessageBox(
            tr("The frame windows could not show %n frame(s) of this replay: at this speed the frames came faster "
               "than the windows can show them. Every frame was still decoded, and an export that was on holds them "
               "all. Replay at a lower speed to see every frame in the windows.",
               nullptr, toSliderValue(dropped)));
}

void WidgetDataPlayerBar::updateSlide(qlonglong ms)
{
    // While the user drags the slider, the replay's progress must not pull it from under the
    // mouse.
    if (!slider_->isSliderDown())
        slider_->setValue(toSliderValue(ms));
}

// ---------------------------------------------------------------- time labels

QString WidgetDataPlayerBar::timeFormatFor(qint64 totalMs)
{
    // Chosen by the total length, so both labels keep the same fields throughout: 3600000 ms shows
    // hours, 60000 ms minutes, 59999 ms only seconds.
    if (totalMs >= kHourMs)
        return QStringLiteral("hh:mm:ss:zzz");
    if (totalMs >= 60 * 1000)
        return QStringLiteral("mm:ss:zzz");
    return QStringLiteral("ss:zzz");
}

QString WidgetDataPlayerBar::formatTime(qint64 ms, const QString& format)
{
    ms = qMax<qint64>(0, ms);
    // QTime holds less than one day, so longer times are put together by hand: 90061001 ms gives
    // 25 hours and a rest of 61001 ms, shown as 25:01:01:001. The format passed in is not used
    // there.
    if (ms < kDayMs)
        return QTime::fromMSecsSinceStartOfDay(int(ms)).toString(format);
    // A day or more: the hours go on counting past 23.
    return QStringLiteral("%1:%2")
        .arg(ms / kHourMs, 2, 10, QLatin1Char('0'))
        .arg(QTime::fromMSecsSinceStartOfDay(int(ms % kHourMs)).toString(QStringLiteral("mm:ss:zzz")));
}
