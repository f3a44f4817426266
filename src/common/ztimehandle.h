#pragma once

#include <QElapsedTimer>
#include <QObject>

#include <atomic>
#include <functional>

// One reusable time limit of the timer manager's pool. Armed by
// ZTimerManager::freeTimeHandle, it emits timeout() once, from the timer
// thread, when its time has passed, unless it is cancelled first.
class ZTimeHandle : public QObject
{
    Q_OBJECT
public:
    explicit ZTimeHandle(int ms, QObject* parent = nullptr);

    // The time limit while armed; 0 when not armed, fired or cancelled.
    int duration() const;
    // Counts the armings of this handle; tells one arming from the next.
    quint32 arming() const;

signals:
    void timeout();

private:
    friend class ZTimerManager_P;
    friend class ZTimerManager;

    static quint64 pack(quint32 arming, quint32 duration) { return (quint64(arming) << 32) | duration; }
    static quint32 armingOf(quint64 state) { return quint32(state >> 32); }
    static quint32 durationOf(quint64 state) { return quint32(state & 0xFFFFFFFFu); }

    // Arms again (pool lock held, handle idle).
    quint32 arm(int ms, std::function<void()> onTimeout);
    // Fires when due (timer thread); true when it fired now.
    bool fireIfDue();
    // Ends the given arming for its waiter: cancels it when still running.
    // True when that arming had fired.
    bool finish(quint32 arming);

    // Restarted on each arming; written under the pool lock while the handle
    // is idle, read by the timer thread while it is active.
    QElapsedTimer elapsed_;
    // Arming count (high half) and duration (low half) in one atomic value,
    // so that firing and cancelling never both win and a waiter never acts
    // on a later arming of the same handle.
    std::atomic<quint64> state_;
    // Told of the firing of the current arming (timer thread), besides timeout().
    std::function<void()> onTimeout_;
};
