#include "device_link/protocol/protocoldataprocessor.h"

#include "common/dothem.h"
#include "common/zdemandtick.h"
#include "common/zlog.h"
#include "common/zthreadmanager.h"
#include "device_link/protocol/protocolbase.h"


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
    for (QueuedFrame& queued : taken_) {
        // A decoder that throws loses its frame, not the pass or the program.
        try {
            queued.protocol->updateData(queued.frame);
        } catch (const std::exception& e) {
            zCritical().noquote() << queued.protocol->name_ << "frame handling failed:" << e.what();
        } catch (const QString& text) {
            zCritical().noquote() << queued.protocol->name_ << "frame handling failed:" << text;
        } catch (const char* text) {
            zCritical().noquote() << queued.protocol->name_ << "frame handling failed:" << text;
        } catch (...) {
            zCritical().noquote() << queued.protocol->name_ << "frame handling failed";
        }
    }
    taken_.clear();
    return true;
}
