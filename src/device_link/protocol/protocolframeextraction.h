#pragma once

#include "common/zdemandtick.h"
#include "device_link/protocol/protocoldataprocessor.h"

#include <QByteArray>
#include <QMutex>
#include <QObject>

#include <atomic>
#include <vector>

class ProtocolBase;

// Finds the frames of every protocol registered for reading in the raw byte
// stream, in the frame-extraction thread. Appending wakes it: bytes that come
// after a quiet spell are examined at once, and while they keep coming, what
// arrived over each kPassIntervalMs is examined in one pass; a pass without
// new bytes lets the thread sleep until the next append. While no protocol
// reads, appending does not wake it (a pass could find nothing). A pass:
// candidates by header, ordered by offset, each length settled (fixed,
// self-described or up to the tail), verified, accepted frames queued to the
// ProtocolDataProcessor, the unconsumed rest kept for the next pass.
//
// The main window makes it (which makes the processor and moves that to the
// frame-processing thread), moves it to the frame-extraction thread, sets
// isEnabled_ once the threads run, and connects the serial port's data
// directly to appendNewData.
class ProtocolFrameExtraction : public QObject
{
    Q_OBJECT
public:
    // One possible frame start in the pass buffer.
    struct FrameCandidate
    {
        qint32 protocolIndex; // into the pass's copy of the registry
        qint32 offset;        // of the header in the pass buffer
        qint32 length;        // the protocol's length when found; for ordering only
    };

    static ProtocolFrameExtraction* me;
    static ProtocolFrameExtraction* createInstance(QObject* parent = nullptr);
    ~ProtocolFrameExtraction() override;

    // Appends raw bytes for the next pass; empty input is ignored. While
    // passes are on and no protocol reads, only the last byte is kept, as a
    // pass would keep it, and a pass is woken only to drop what an earlier
    // pass kept. Any thread.
    void appendNewData(const QByteArray& bytes);

    // One pass over the bytes appended since the last pass; false when there
    // were none.
    bool handleData();

    // Whether the tick runs at this moment (any thread may ask).
    bool isTicking() const;

    // Bytes appended so far, and how many of them passes have examined
    // (their frames queued to the processor by then); bytes that come while
    // no protocol reads count as examined at once. Any thread.
    qint64 appendedBytes() const { return appendedBytes_.load(); }
    qint64 examinedBytes() const { return examinedBytes_.load(); }

    // How far apart passes run while bytes keep coming. The port hands over
    // what it read as often as every millisecond; a pass for each read would
    // wake the thread as often, at a cost far above that of the pass itself.
    // Below the pace of requests and replies (a firmware frame and its
    // acknowledgement take about 12 ms at 921600 bit/s, an over-the-air
    // traversal asks a node every 2 ms or so and takes the answers as they
    // come), so a reply after such a spell is examined at once, and far
    // below a refresh of the views.
    static constexpr int kPassIntervalMs = 2;

    // The bytes kept from the last pass (frame-extraction thread).
    const QByteArray& leftover() const { return leftover_; }

    // At most this much is kept between passes: far more than any frame, so
    // only a header whose frame never completes (a tail that never comes)
    // reaches it; the oldest bytes then go, and with them that header.
    static constexpr int kMaxLeftover = 1 << 20;

    // Passes run only while true.
    std::atomic<bool> isEnabled_{false};

    // The backlog of the pipeline, for a producer that keeps pace with it
    // (the replayer): bytes appended and not yet examined by a pass (those
    // of a running pass included). Any thread.
    qint64 unexaminedBytes() const;
    // Frames found and not yet decoded (the processor's counts). Any thread.
    qint64 pendingFrames() const;
    // Every appended byte was examined and every frame found in them was
    // decoded. Bytes a pass keeps for the next (a frame not complete yet)
    // are examined bytes. Any thread.
    bool isDrained() const;
    // Emits drained once, as soon as isDrained holds: at once when it does,
    // else from the thread whose pass makes it so. Any thread.
    void notifyWhenDrained();

signals:
    // A pass examined bytes (frame-extraction thread).
    void passFinished();
    // Everything appended was examined and decoded (see notifyWhenDrained).
    void drained();

private:
    explicit ProtocolFrameExtraction(QObject* parent);

    // One pass of the tick.
    ZDemandTick::Outcome tick();

    int findTail(int protocolIndex, const QByteArray& tail, int from);

    // Emits drained when it is watched for and the pipeline is drained.
    void checkDrained();

    QMutex inputMutex_;
    QByteArray input_;    // guarded by inputMutex_
    // Set when input_ was cut to its last byte while no protocol read: the
    // next pass drops leftover_, as a pass at that time would have done.
    bool dropLeftover_ = false; // guarded by inputMutex_
    std::atomic<qint64> appendedBytes_{0}; // written under inputMutex_
    std::atomic<qint64> examinedBytes_{0};
    qint64 takenUpTo_ = 0; // appendedBytes_ when the running pass took its input; guarded by inputMutex_
    std::atomic<bool> drainWatched_{false};
    QByteArray leftover_;
    // How many bytes at the start of leftover_ end a frame the last pass
    // accepted: no frame starts there.
    int acceptedInLeftover_ = 0;
    std::atomic<int> leftoverSize_{0}; // leftover_'s size after the last pass
    int keepFrom_ = 0;
    std::vector<FrameCandidate> candidates_;
    ZDemandTick* tick_ = nullptr;

    // Scratch of a pass, kept so that their memory is reused.
    const char* passData_ = nullptr;
    int passSize_ = 0;
    std::vector<ProtocolDataProcessor::QueuedFrame> accepted_;
    struct TailSearch
    {
        int from = -1; // where the last search began; -1: none yet
        int hit = -1;  // what it found; -1: no tail from there on
    };
    std::vector<TailSearch> tailSearches_;
};
