#pragma once

#include <QObject>

#include <atomic>
#include <functional>

// A precise tick that runs only while its owner has work. wake(), from any
// thread, runs one pass at once in the thread this object lives in and keeps
// the tick going while the passes report work left; a pass that finds
// nothing to do stops it until the next wake(). The owner wakes it after it
// has made work visible (appended data, armed a time limit), so no work is
// ever left waiting for a tick that does not come.
class ZDemandTick : public QObject
{
    Q_OBJECT
public:
    // pass does one round of work and returns true while more may be pending
    // (the tick goes on) or false when there is nothing left (it stops).
    // failureMessage is logged as fatal when the timer cannot be made.
    ZDemandTick(int intervalMs, std::function<bool()> pass, const char* failureMessage, QObject* parent = nullptr);
    ~ZDemandTick() override;

    // Any thread. Cheap while a pass is already due or the tick runs.
    void wake();
    // Whether the timer runs; any thread may ask.
    bool isTicking() const { return timerId_.load() != 0; }

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    Q_INVOKABLE void handleWake();
    void runPass();

    const int intervalMs_;
    const std::function<bool()> pass_;
    const char* const failureMessage_;
    // True from a wake() until the pass that serves it starts, and while the
    // timer runs: a wake() then needs to post nothing.
    std::atomic<bool> due_{false};
    std::atomic<int> timerId_{0};
};
