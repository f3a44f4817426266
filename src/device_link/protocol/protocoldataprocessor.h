#pragma once

#include "common/zblockingcallscope.h"

#include <QByteArray>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QWaitCondition>

#include <atomic>
#include <vector>

class ProtocolBase;
class ZDemandTick;

// Hands the frames queued by the frame extraction to their decoders, in
// stream order, in the frame-processing thread: queuing wakes it for a pass
// that takes every queued frame, and it sleeps once none is left. Only
// frames a pass could not take (queued while a decoder waits in a local
// event loop of this thread) keep a 1 ms tick going until they are taken.
// Made by the frame extraction and moved to that thread.
class ProtocolDataProcessor : public QObject
{
    Q_OBJECT
public:
    // One verified frame and the protocol it belongs to (not owned).
    struct QueuedFrame
    {
        ProtocolBase* protocol = nullptr;
        QByteArray frame;
    };

    static ProtocolDataProcessor* me;
    static ProtocolDataProcessor* createInstance(QObject* parent = nullptr);
    ~ProtocolDataProcessor() override;

    // Queues one frame. Any thread.
    void appendFrame(ProtocolBase* protocol, const QByteArray& frame);
    // Queues all given frames at once, in order, and leaves frames empty.
    void appendFrames(std::vector<QueuedFrame>& frames);

    // Drops every frame queued for protocol, those of a running pass that it
    // has not reached included, and, called from another thread, waits until
    // a frame of protocol being decoded now is done: the blocking calls the
    // decoder makes meanwhile (ZThreadManager::runInThread) are given up, so
    // that a decoder waiting for the caller's thread ends its frame too; a
    // call whose function the caller runs at this moment (the function
    // deletes the decoder, at once or in a local event loop) is answered, and
    // the decoder goes on while the function waits here. The caller's thread
    // runs nothing else while it waits. The protocol is not touched. A
    // protocol calls it before its destruction begins, so that it is never
    // used after it is freed. Whether there was anything to drop or to wait
    // for. Any thread.
    bool dropFramesOf(const ProtocolBase* protocol);

    // One pass: takes every queued frame and decodes it, outside the lock;
    // false when none was queued, or when called from within a running pass
    // (a decoder waiting in a local event loop): the frames stay queued.
    bool handleData();

    // Whether the 1 ms tick runs at this moment (any thread may ask).
    bool isTicking() const;

    // Frames queued so far, and how many of them are done with (decoded or
    // dropped). Any thread.
    qint64 queuedFrames() const { return queuedFrames_.load(); }
    qint64 finishedFrames() const { return finishedFrames_.load(); }

signals:
    // A pass decoded the frames it took (frame-processing thread).
    void framesFinished();

private:
    explicit ProtocolDataProcessor(QObject* parent);

    // One tick; true while frames are left queued.
    bool tick();

    // The protocol of the frame the pass takes next (null for a dropped
    // frame), which it then decodes until the next call; null at the end.
    ProtocolBase* beginFrame(std::size_t index);

    QMutex mutex_;
    std::vector<QueuedFrame> frames_; // guarded by mutex_
    ZDemandTick* tick_ = nullptr;
    // The frames of the running pass: the list belongs to the processing
    // thread, the protocol of each entry is guarded by mutex_ (dropFramesOf
    // clears it).
    std::vector<QueuedFrame> taken_;
    const ProtocolBase* decoding_ = nullptr; // guarded by mutex_
    // The blocking calls of the decoder of decoding_; given up and reset
    // under mutex_.
    ZBlockingCallScope decoderCalls_;
    QWaitCondition decoded_;                 // decoding_ changed
    int waiting_ = 0;                        // callers waiting on decoded_; guarded by mutex_
    bool passRunning_ = false;               // processing thread only
    std::atomic<qint64> queuedFrames_{0};    // written under mutex_
    std::atomic<qint64> finishedFrames_{0};
};
