#include "device_link/protocol/protocoldataprocessor.h"

#include "common/dothem.h"
#include "common/zdemandtick.h"
#include "common/zlog.h"
#include "common/zthreadmanager.h"
#include "device_link/protocol/protocolbase.h"

#include <QThread>

#include <algorithm>
#include <exception>

namespace {
// While the GUI thread waits for a decoder, it serves the functions queued
// to it this often: the decoder may itself wait for one of them.
constexpr unsigned long kServeQueuedCallsMs = 5;
} // namespace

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
    }
    tick_->wake();
}

void ProtocolDataProcessor::appendFrames(std::vector<QueuedFrame>& frames)
{
    if (frames.empty())
        return;
    {
        QMutexLocker locker(&mutex_);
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
    return handleData();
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
    for (std::size_t i = 0; i < taken_.size(); ++i) {
        ProtocolBase* protocol = beginFrame(i);
        if (!protocol)
            continue; // its protocol has gone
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
    }
    {
        QMutexLocker locker(&mutex_);
        taken_.clear();
    }
    beginFrame(0); // none left: none is decoded
    return true;
}

ProtocolBase* ProtocolDataProcessor::beginFrame(std::size_t index)
{
    QMutexLocker locker(&mutex_);
    ProtocolBase* protocol = index < taken_.size() ? taken_[index].protocol : nullptr;
    if (decoding_ != protocol) {
        decoding_ = protocol;
        if (waiting_ > 0)
            decoded_.wakeAll();
    }
    return protocol;
}

void ProtocolDataProcessor::dropFramesOf(const ProtocolBase* protocol)
{
    QMutexLocker locker(&mutex_);
    frames_.erase(std::remove_if(frames_.begin(), frames_.end(),
                                 [protocol](const QueuedFrame& queued) { return queued.protocol == protocol; }),
                  frames_.end());
    for (QueuedFrame& queued : taken_) {
        if (queued.protocol == protocol)
            queued.protocol = nullptr;
    }
    // In the processing thread the decoder is this caller or waits below it
    // in a local event loop: the pass goes on with the next frame.
    if (QThread::currentThread() == thread())
        return;
    const bool guiThread = ZThreadManager::isGuiThread();
    while (decoding_ == protocol) {
        ++waiting_;
        // A decoder may wait for the GUI thread (a reply that switches the
        // protocol does): there, run what it waits for now and then.
        const bool woken = guiThread ? decoded_.wait(&mutex_, kServeQueuedCallsMs) : decoded_.wait(&mutex_);
        --waiting_;
        if (woken || decoding_ != protocol)
            continue;
        locker.unlock();
        ZThreadManager::runQueuedCalls();
        locker.relock();
    }
}
