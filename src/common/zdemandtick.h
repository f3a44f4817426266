#pragma once

#include <QElapsedTimer>
#include <QObject>

#include <atomic>
#include <functional>

// A precise tick that runs only while its owner has work. wake(), from any
// thread, runs one pass at once in the thread this object lives in and keeps
// the tick going, a pass every intervalMs, while the passes report work
// left; a pass that finds nothing to do stops it until the next wake(). The
// owner wakes it after it has made work visible (appended data, armed a time
// limit), so no work is ever left waiting for a tick that does not come.
//
// A gathering tick (made with a pass that returns an Outcome) serves work
// that comes now and then at once and gathers work that comes close
// together: a wake() after a quiet spell of at least intervalMs since the
// last pass runs its pass at once and lets the tick rest; a wake() sooner
// than that starts the tick instead, whose pass takes everything that came
// meanwhile at once, and the tick goes on while its passes find work. So
// its thread wakes once for a lone piece of work and once an interval while
// work keeps coming, and no work waits longer than an interval.
class ZDemandTick : public QObject
{
    Q_OBJECT
public:
    // What a pass of a gathering tick found.
    enum class Outcome {
        kNothing, // nothing to do: the tick stops
        kDone,    // work, all done: the tick goes on when it ran this pass
        kLeft,    // work that only a later pass can do: the tick goes on
    };

    // pass does one round of work and returns true while more may be pending
    // (the tick goes on) or false when there is nothing left (it stops).
    // failureMessage is logged as fatal when the timer cannot be made.
    ZDemandTick(int intervalMs, std::function<bool()> pass, const char* failureMessage, QObject* parent = nullptr);
    // A gathering tick.
    ZDemandTick(int intervalMs, std::function<Outcome()> pass, const char* failureMessage,
                QObject* parent = nullptr);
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
    void startTick();

    const int intervalMs_;
    const std::function<Outcome()> pass_;
    const bool gathering_;
    const char* const failureMessage_;
    // True from a wake() until the pass that serves it starts, and while the
    // timer runs: a wake() then needs to post nothing.
    std::atomic<bool> due_{false};
    std::atomic<int> timerId_{0};
    QElapsedTimer sinceLastPass_; // this object's thread only
};
