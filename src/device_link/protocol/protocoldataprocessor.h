#pragma once

#include <QByteArray>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>

#include <vector>

class ProtocolBase;

// Hands the frames queued by the frame extraction to their decoders, in
// stream order, every millisecond in the frame-processing thread. Made by the
// frame extraction and moved to that thread.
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
    void appendFrame(ProtocolBase* protocol, const QByteArray& frame)
    {
        QMutexLocker locker(&mutex_);
        frames_.push_back(QueuedFrame{protocol, frame});
    }
    // Queues all given frames at once, in order, and leaves frames empty.
    void appendFrames(std::vector<QueuedFrame>& frames);

    // One pass: takes every queued frame and decodes it, outside the lock.
    void handleData();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    explicit ProtocolDataProcessor(QObject* parent);

    QMutex mutex_;
    std::vector<QueuedFrame> frames_; // guarded by mutex_
    int timerId_ = 0;
    std::vector<QueuedFrame> taken_;  // the frames of the running pass
};
