#include "device_link/protocol/protocoldataprocessor.h"

#include "common/dothem.h"
#include "common/zdemandtick.h"
#include "common/zlog.h"
#include "common/zthreadmanager.h"
#include "device_link/protocol/protocolbase.h"

#include <QThread>

#include <algorithm>
#include <exception>

ProtocolDataProcessor* ProtocolDataProcessor::me = nullptr;

ProtocolDataProcessor* ProtocolDataProcessor::createInstance(QObject* parent)
{
    if (!me)
        me = new ProtocolDataProcessor(parent);
    return me;
}

ProtocolDataProcessor::ProtocolDataProcessor(QObject* parent)
    : QObject(parent)
{
    tick_ = new ZDemandTick(
        1, [this] { return tick(); }, "ProtocolDataProcessor timer create failed", this);
}

ProtocolDataProcessor::~ProtocolDataProcessor()
{
    if (me == this)
        me = nullptr;
}

void ProtocolDataProcessor::appendFrame(ProtocolBase* protocol, const QByteArray& frame)
{
    {
        QMutexLocker locker(&mutex_);
        frames_.push_back(QueuedFrame{protocol, frame});
        ++queuedFrames_;
    }
    tick_->wake();
}

void ProtocolDataProcessor::appendFrames(std::vector<QueuedFrame>& frames)
{
    if (frames.empty())
        return;
    {
        QMutexLocker locker(&mutex_);
        queuedFrames_ += qint64(frames.size());
        if (frames_.empty()) {
            frames_.swap(frames);
        } else {
            frames_.insert(frames_.end(), std::make_move_iterator(frames.begin()),
                           std::make_move_iterator(frames.end()));
        }
    }
    frames.clear();
    tick_->wake();
}

bool ProtocolDataProcessor::isTicking() const
{
    return tick_->isTicking();
}

bool ProtocolDataProcessor::tick()
{
    if (ZThreadManager::isGuiThread())
        zDebug() << "ProtocolDataProcessor shouldn't be in gui thread";
    handleData();
    // Frames queued during the pass have woken it again; only those a pass
    // within a waiting decoder left behind need the tick.
    QMutexLocker locker(&mutex_);
    return !frames_.empty();
}

bool ProtocolDataProcessor::handleData()
{
    // A decoder may wait in a local event loop of this thread (a reply's
    // protocol switch waits so for the GUI thread), where the tick fires
    // again: that pass leaves the frames queued, in order, for the pass
    // after the running one, and no decoder is entered again meanwhile.
    if (passRunning_)
        return false;
    const DoThem running([this] { passRunning_ = true; }, [this] { passRunning_ = false; });
    {
        QMutexLocker locker(&mutex_);
        if (frames_.empty())
            return false;
        taken_.swap(frames_);
    }
    // What the decoders wait for in other threads can be given up.
    const ZBlockingCallScope::Enter calls(&decoderCalls_);
    for (std::size_t i = 0; i < taken_.size(); ++i) {
        ProtocolBase* protocol = beginFrame(i);
        if (!protocol) {
            ++finishedFrames_;
            continue; // its protocol has gone
        }
        // A decoder that throws loses its frame, not the pass or the program.
        try {
            protocol->updateData(taken_[i].frame);
        } catch (const std::exception& e) {
            zCritical().noquote() << protocol->name_ << "frame handling failed:" << e.what();
        } catch (const QString& text) {
            zCritical().noquote() << protocol->name_ << "frame handling failed:" << text;
        } catch (const char* text) {
            zCritical().noquote() << protocol->name_ << "frame handling failed:" << text;
        } catch (...) {
            zCritical().noquote() << protocol->name_ << "frame handling failed";
        }
        ++finishedFrames_;
    }
    {
        QMutexLocker locker(&mutex_);
        taken_.clear();
    }
    beginFrame(0); // none left: none is decoded
    emit framesFinished();
    return true;
}

ProtocolBase* ProtocolDataProcessor::beginFrame(std::size_t index)
{
    QMutexLocker locker(&mutex_);
    ProtocolBase* protocol = index < taken_.size() ? taken_[index].protocol : nullptr;
    if (decoding_ != protocol) {
        decoding_ = protocol;
        decoderCalls_.reset();
        if (waiting_ > 0)
            decoded_.wakeAll();
    }
    return protocol;
}

bool ProtocolDataProcessor::dropFramesOf(const ProtocolBase* protocol)
{
    QMutexLocker locker(&mutex_);
    const auto queued = std::remove_if(frames_.begin(), frames_.end(),
                                       [protocol](const QueuedFrame& frame) { return frame.protocol == protocol; });
    bool found = queued != frames_.end();
    finishedFrames_ += qint64(frames_.end() - queued);
    frames_.erase(queued, frames_.end());
    for (QueuedFrame& frame : taken_) {
        if (frame.protocol == protocol) {
            frame.protocol = nullptr;
            found = true;
        }
    }
    if (decoding_ != protocol)
        return found;
    // In the processing thread the decoder is this caller or waits below it
    // in a local event loop: the pass goes on with the next frame.
    if (QThread::currentThread() == thread())
        return true;
    // The decoder may wait for this very thread (a reply's protocol switch
    // waits for the GUI thread): what it waits for is given up, and it ends
    // its frame without it. Were this thread running the function the
    // decoder waits for, the call is answered here instead.
    decoderCalls_.giveUp();
    ++waiting_;
    while (decoding_ == protocol)
        decoded_.wait(&mutex_);
    --waiting_;
    return true;
}
