#pragma once

#include <QMetaObject>
#include <QObject>

#include <functional>

class ZTimeHandle;
class ZTimerManager_P;

// Pooled time limits watched by one precise 1 ms tick, and the waits of the
// program: delay() and waitForSignal(). Every wait runs a local event loop in
// the waiting thread, so that thread keeps serving its events (its code must
// tolerate re-entrant events). The manager lives on the timer thread
// (ZThreadManager::kThreadTimer), so a busy GUI thread does not hold up the
// time limits of other threads.
//
// A timed wait needs the tick: when there is no manager, or it lives in a
// thread that does not run (and is not the waiting thread), the wait falls
// back to a timer of the waiting thread and says so in the log, instead of
// never ending.
class ZTimerManager : public QObject
{
    Q_OBJECT
public:
    static ZTimerManager* me;

    // Makes the manager on the first call; later calls return it.
    static ZTimerManager* createInstance(QObject* parent = nullptr);
    ~ZTimerManager() override;

    // An armed handle: its timeout() is emitted once, from the timer thread,
    // ms milliseconds from now. The pool keeps the handle; do not delete it.
    ZTimeHandle* freeTimeHandle(int ms) const;

    // Waits ms milliseconds; returns at once for ms of 0 or less, and early
    // when the thread's event loop is quit (logged) or the program closes.
    static void delay(int ms);

    // Waits until sender emits signal or ms milliseconds have passed; true
    // when the time ran out. With ms of 0 or less there is no time limit and
    // the result is false. Only emissions after the call end the wait; the
    // signal may be emitted in any thread. A wait whose event loop is quit
    // (QCoreApplication::quit, QThread::quit) before the signal came ends
    // then and counts as a time-out, logged; while the thread unwinds from
    // that quit, further waits end at once the same way. While the program
    // closes every wait ends at once (see beginClosing()).
    template <typename Sender, typename Signal>
    static bool waitForSignal(int ms, const Sender* sender, Signal signal)
    {
        return waitForSignalIf(ms, sender, signal, nullptr);
    }
    // The same, but an emission ends the wait only when accepted() returns
    // true at that moment (called in the emitting thread), and the wait ends
    // at once when accepted() holds already once the signal is connected;
    // no function accepts every emission (and nothing before it). For a
    // request that takes only a reply that came after it was sent.
    template <typename Sender, typename Signal>
    static bool waitForSignalIf(int ms, const Sender* sender, Signal signal, std::function<bool()> accepted)
    {
        return waitFor(ms, [sender, signal, accepted](const std::function<void()>& wake) {
            WaitConnection result;
            result.connection = QObject::connect(sender, signal, [wake, accepted]() {
                if (!accepted || accepted())
                    wake();
            });
            const QMetaObject::Connection connection = result.connection;
            result.release = [connection] { QObject::disconnect(connection); };
            if (accepted && accepted())
                wake();
            return result;
        });
    }

    // The same as waitForSignal, but the wait also ends when stopper emits
    // stopSignal (a cancel, a closed port). True only when the time ran out;
    // whether it was stopped, the caller tells from its own state.
    template <typename Sender, typename Signal, typename Stopper, typename StopSignal>
    static bool waitForSignalOrStop(int ms, const Sender* sender, Signal signal, const Stopper* stopper,
                                    StopSignal stopSignal)
    {
        return waitFor(ms, [sender, signal, stopper, stopSignal](const std::function<void()>& wake) {
            const QMetaObject::Connection came = QObject::connect(sender, signal, [wake]() { wake(); });
            const QMetaObject::Connection stop = QObject::connect(stopper, stopSignal, [wake]() { wake(); });
            WaitConnection result;
            result.connection = came;
            result.release = [came, stop] {
                QObject::disconnect(came);
                QObject::disconnect(stop);
            };
            return result;
        });
    }

    // What a wait connects to end itself, and how it lets go afterwards.
    struct WaitConnection
    {
        QMetaObject::Connection connection;
        std::function<void()> release;
    };
    using SignalConnector = std::function<WaitConnection(const std::function<void()>& wake)>;

    // How a wait ended.
    enum class WaitEnd {
        kSignal,  // the signal came
        kTimeOut, // the time ran out (or the loop was quit, or the signal could not be connected)
        kClosing, // the program closes (beginClosing())
    };

    // The one wait behind every wait of the program: ends with the signal that
    // connector hooks up (none when empty) or after ms milliseconds (no limit
    // for 0 or less). A signal that cannot be connected ends the wait at
    // once, logged, as a time-out; so does a quit of the waiting thread's
    // event loop (see waitForSignal), unless the program closes.
    static WaitEnd waitUntil(int ms, const SignalConnector& connector);
    // The same; true unless the signal came.
    static bool waitFor(int ms, const SignalConnector& connector) { return waitUntil(ms, connector) != WaitEnd::kSignal; }

    // The program closes: every wait now running, in any thread, ends at
    // once, and so does every later wait, each reporting kClosing rather
    // than a time-out. Code that sends to a device in a loop checks
    // isClosing() after its waits and stops, instead of taking the ends for
    // time-outs and sending on. endClosing() lets waits run again (a new
    // main window). Any thread.
    static void beginClosing();
    static void endClosing();
    static bool isClosing();
    // Connector for a signal in SIGNAL() form.
    static SignalConnector signalConnector(const QObject* sender, const char* signal);

    // What a wait for a signal does once its time limit has run out, before
    // it reports the time-out: called in the waiting thread with the wait's
    // limit and its connector (which may be connected again, for waits of
    // its own), it gives what is already on its way a chance to arrive, and
    // returns whether the signal came meanwhile (the wait then did not time
    // out). The device link installs one (ZReplyWindow) so that a device's
    // reply that came in time is not lost to a busy program; none at first.
    using OverdueHook = std::function<bool(int ms, const SignalConnector& connector)>;
    static void setOverdueHook(OverdueHook hook);

    // Handles in the pool (armed, waiting to be reclaimed, and idle).
    int poolSize() const;
    // Whether time limits run: the tick's thread is running.
    bool isTicking() const;
    // Whether the 1 ms tick runs at this moment: it runs only while armed
    // time limits are pending, and sleeps otherwise.
    bool isTickRunning() const;

private:
    explicit ZTimerManager(QObject* parent);

    ZTimeHandle* armHandle(int ms, std::function<void()> onTimeout, quint32* arming) const;

    ZTimerManager_P* d_;
};
