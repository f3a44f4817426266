#include "common/zdemandtick.h"

#include "common/zlog.h"

#include <QTimerEvent>

ZDemandTick::ZDemandTick(int intervalMs, std::function<bool()> pass, const char* failureMessage, QObject* parent)
    : QObject(parent)
    , intervalMs_(intervalMs)
    , pass_([pass = std::move(pass)] { return pass() ? Outcome::kLeft : Outcome::kNothing; })
    , gathering_(false)
    , failureMessage_(failureMessage)
{
}

ZDemandTick::ZDemandTick(int intervalMs, std::function<Outcome()> pass, const char* failureMessage,
                         QObject* parent)
    : QObject(parent)
    , intervalMs_(intervalMs)
    , pass_(std::move(pass))
    , gathering_(true)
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
    if (gathering_) {
        // The running tick takes what woke it, with whatever else comes
        // before its next pass.
        if (timerId_.load() != 0)
            return;
        // Soon after a pass more tends to follow: gathered by the tick.
        if (sinceLastPass_.isValid() && sinceLastPass_.elapsed() < intervalMs_) {
            startTick();
            return;
        }
    }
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
    const bool onTick = timerId_.load() != 0;
    const Outcome outcome = pass_();
    sinceLastPass_.start();
    if (outcome == Outcome::kLeft || (outcome == Outcome::kDone && onTick)) {
        due_.store(true);
        startTick();
    } else if (onTick) {
        killTimer(timerId_.load());
        timerId_.store(0);
    }
}

void ZDemandTick::startTick()
{
    if (timerId_.load() != 0)
        return;
    const int id = startTimer(intervalMs_, Qt::PreciseTimer);
    if (id == 0)
        qFatal("%s| %s", qPrintable(zTimePrefix()), failureMessage_);
    timerId_.store(id);
}
