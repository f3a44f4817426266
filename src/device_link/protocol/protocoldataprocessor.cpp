#include "device_link/protocol/protocoldataprocessor.h"

#include "common/zlog.h"
#include "common/zthreadmanager.h"
#include "device_link/protocol/protocolbase.h"

#include <QTimerEvent>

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
    timerId_ = startTimer(1, Qt::PreciseTimer);
    if (timerId_ == 0)
        qFatal("%s| %s", qPrintable(zTimePrefix()), "ProtocolDataProcessor timer create failed");
}

ProtocolDataProcessor::~ProtocolDataProcessor()
{
    if (timerId_ != 0)
        killTimer(timerId_);
    if (me == this)
        me = nullptr;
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
}

void ProtocolDataProcessor::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != timerId_)
        return;
    if (ZThreadManager::isGuiThread())
        zDebug() << "ProtocolDataProcessor shouldn't be in gui thread";
    handleData();
}

void ProtocolDataProcessor::handleData()
{
    {
        QMutexLocker locker(&mutex_);
        if (frames_.empty())
            return;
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
}
