#pragma once

#include "device_link/recording/recordingfileheader.h"

#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class QTimer;

// Feeds a recording file back into the frame pipeline as if the device were
// sending it: every recorded chunk is appended, unchanged, to the frame
// extraction's input at its recorded time divided by the play ratio. Reports
// the play position, stops and rewinds at the end of the file, and jumps to
// any time.
//
// Lives in the record/replay thread, where its play clock, readData, jumpTo
// and setStatus run (setStatus and jumpTo called from elsewhere are passed on
// to that thread). The play keeps pace with the frame pipeline: it never runs
// more than kMaxBacklogBytes of unexamined bytes or kMaxBacklogFrames of
// undecoded frames ahead of it, and tells the end of the file only once every
// replayed frame has been decoded. startReplay, finishReplay and setPlayRatio
// may be called
// from the GUI thread. A file is checked in full when it is opened: a header
// that does not describe the file, or an index and data that disagree, is
// refused before anything is played. Its index and data are copied into
// private scratch files that are closed and removed in the record/replay
// thread, after the play has stopped.
class ReplayCharger : public QObject
{
    Q_OBJECT
public:
    struct Tag
    {
        qint64 ms = 0;
        QString text;
    };

    explicit ReplayCharger(QObject* parent = nullptr);
    ~ReplayCharger() override;

    // Opens and checks a recording file and rewinds to its first chunk;
    // nothing is sent until setStatus(true). False, with errorString set,
    // when the file cannot be opened, is damaged or holds no chunk.
    bool startReplay(const QString& fileName);
    // true: plays from the current position at once; false: pauses.
    void setStatus(bool play);
    // Takes ratios from 0.01 to 100; other values are ignored.
    void setPlayRatio(double ratio);
    double playRatio() const { return playRatio_.load(); }
    // Stops the play clock and positions at the first chunk.
    void initPlayParameter();
    // Ends the replay of the opened file; its scratch files are closed and
    // removed in the record/replay thread after every pass queued before.
    bool finishReplay();

    QString currentBaseFileName() const;
    RecordingFileHeader header() const;
    QList<Tag> tags() const;
    // Why the last startReplay failed, for the user.
    QString errorString() const;
    bool hasFile() const;
    // Index and time of the chunk sent next.
    qint64 currentIndex() const;
    qint64 currentMs() const;
    // Whether the play clock runs.
    bool isPlaying() const;
    // The wait before the next pass, in ms; record/replay thread only.
    int playInterval() const;

    static constexpr qint64 kCopyBlockSize = 1048576;
    // Least wall time between two msChanged while playing: chunks a few ms
    // apart at a high speed would otherwise flood the GUI thread with one
    // report each. The first pass after play and after a jump, the pass
    // before a wait of this length or more, a pause and the end of the file
    // always report the exact position.
    static constexpr qint64 kMsChangedIntervalMs = 15;
    // How far the play may run ahead of the frame pipeline before it waits
    // for the pipeline to catch up, and the most one pass sends.
    static constexpr qint64 kMaxBacklogBytes = 256 * 1024;
    static constexpr int kMaxBacklogFrames = 4096;
    static constexpr qint64 kMaxPassBytes = 256 * 1024;
    static constexpr double kMinRatio = 0.01;
    static constexpr double kMaxRatio = 100.0;

public slots:
    void jumpTo(qlonglong ms);
    void readData();

signals:
    void msChanged(qlonglong ms);
    void replayFinished();

private:
    struct Scratch;

    bool refuse(const QString& logLine, const QString& reason);
    bool checkLayout(qint64 actualSize);
    bool checkIndexAndData(Scratch& scratch);
    bool readTags(class QFile& file);
    // Positions at record k; mutex_ held.
    void positionAt(qint64 k);
    // Time of record k; mutex_ held.
    qint64 timeOf(qint64 k);
    // Stops the clock in its own thread (at once there, else queued) and
    // forgets an end not yet told.
    void stopClock();
    // Stops the clock, a wait for the pipeline included, and forgets an
    // unreported position; own thread only.
    void haltClock();
    // Emits msChanged with the last position sent but not yet reported.
    void reportPosition();
    // Whether the pipeline holds as much as the play may run ahead of it.
    static bool pipelineIsFull();
    // Stops the clock until the pipeline has drained (handleDrained).
    void waitForPipeline();
    // The pipeline has drained: the play goes on, or the end is told.
    void handleDrained();
    // Hands a scratch set to the own thread to be closed there.
    void retire(std::unique_ptr<Scratch> scratch);
    bool inOwnThread() const;

    mutable QMutex mutex_; // guards everything below but the ratio and the clock
    std::unique_ptr<Scratch> scratch_;
    QList<Tag> tags_;
    RecordingFileHeader header_;
    QTimer* playClock_ = nullptr;
    qint64 currentIndex_ = 0;
    qint64 currentMs_ = 0;
    qint64 currentDataOffset_ = 0;
    std::atomic<double> playRatio_{1.0};
    std::atomic<bool> playing_{false};
    // msChanged throttling; own thread only.
    QElapsedTimer lastReport_;
    qint64 unreportedMs_ = 0;
    bool hasUnreportedMs_ = false;
    bool reportNextPass_ = false;
    QString currentBaseFileName_;
    QString errorString_;
    // Pacing; own thread only. The part of the recorded waits below a
    // millisecond not yet waited; the clock is stopped until the pipeline
    // drains; the end of the file was sent and is told once it is decoded.
    double owedMs_ = 0;
    // The wait the last pass asked for and since when; a pass that comes
    // later (a busy thread, a wait for the pipeline) owes that much less.
    double lastWaitMs_ = -1; // -1: none to account for
    QElapsedTimer sincePass_;
    bool waitingForPipeline_ = false;
    bool endPending_ = false;
    QMetaObject::Connection drainedConnection_;
};
