#include "common/zdemandtick.h"

#include "common/zlog.h"

#include <QTimerEvent>

ZDemandTick::ZDemandTick(int intervalMs, std::function<bool()> pass, const char* failureMessage, QObject* parent)
    : QObject(parent)
    , intervalMs_(intervalMs)
    , pass_(std::move(pass))
    , failureMessage_(failureMessage)
{
}

ZDemandTick::~ZDemandTick()
{
    if (timerId_.load() != 0)
        killTimer(timerId_.load());
}

void ZDemandTick::wake()
{
    if (!due_.exchange(true))
        QMetaObject::invokeMethod(this, "handleWake", Qt::QueuedConnection);
}

void ZDemandTick::handleWake()
{
    runPass();
}

void ZDemandTick::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == timerId_)
        runPass();
}

void ZDemandTick::runPass()
{
    // Cleared before the pass looks for work: work made visible after this
    // point wakes it again, work made visible before is found by the pass.
    due_.store(false);
    if (pass_()) {
        due_.store(true);
        if (timerId_.load() == 0) {
            const int id = startTimer(intervalMs_, Qt::PreciseTimer);
            if (id == 0)
                qFatal("%s| %s", qPrintable(zTimePrefix()), failureMessage_);
            timerId_.store(id);
        }
    } else if (timerId_.load() != 0) {
        killTimer(timerId_.load());
        timerId_.store(0);
    }
}
