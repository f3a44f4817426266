#include "common/ztimermanager.h"

#include "common/zeventloopwait.h"
#include "common/zlog.h"
#include "common/ztimehandle.h"
#include "common/ztimermanager_p.h"

#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>

ZTimerManager* ZTimerManager::me = nullptr;

namespace {

QMutex gOverdueHookMutex;
ZTimerManager::OverdueHook gOverdueHook; // guarded by gOverdueHookMutex

ZTimerManager::OverdueHook overdueHook()
{
    QMutexLocker lock(&gOverdueHookMutex);
    return gOverdueHook;
}

// Receives a signal given in SIGNAL() form and ends a wait.
class SignalRelay : public QObject
{
    Q_OBJECT
public:
    explicit SignalRelay(std::function<void()> wake)
        : wake_(std::move(wake))
    {
    }

public slots:
    void handleSignal() { wake_(); }

private:
    std::function<void()> wake_;
};

} // namespace

ZTimerManager* ZTimerManager::createInstance(QObject* parent)
{
    if (!me)
        me = new ZTimerManager(parent);
    return me;
}

ZTimerManager::ZTimerManager(QObject* parent)
    : QObject(parent)
    , d_(new ZTimerManager_P(this))
{
}

ZTimerManager::~ZTimerManager()
{
    if (me == this)
        me = nullptr;
}

ZTimeHandle* ZTimerManager::freeTimeHandle(int ms) const
{
    return armHandle(ms, nullptr, nullptr);
}

ZTimeHandle* ZTimerManager::armHandle(int ms, std::function<void()> onTimeout, quint32* arming) const
{
    return d_->arm(ms, std::move(onTimeout), arming);
}

int ZTimerManager::poolSize() const
{
    return d_->poolSize();
}

bool ZTimerManager::isTickRunning() const
{
    return d_->isTickRunning();
}

bool ZTimerManager::isTicking() const
{
    QThread* tickThread = d_->thread();
    return tickThread == QThread::currentThread() || tickThread->isRunning();
}

void ZTimerManager::delay(int ms)
{
    if (ms <= 0)
        return;
    waitFor(ms, SignalConnector());
}

bool ZTimerManager::waitFor(int ms, const SignalConnector& connector)
{
    ZEventLoopWait wait;
    const std::function<void()> wake = wait.ender();

    ZTimerManager* manager = me;
    ZTimeHandle* handle = nullptr;
    quint32 arming = 0;
    std::unique_ptr<QTimer> localTimer;
    bool localTimedOut = false;
    if (ms > 0) {
        if (manager && manager->isTicking()) {
            handle = manager->armHandle(ms, wake, &arming);
        } else {
            zWarning().noquote() << (manager ? "the timer thread does not run," : "there is no timer manager,")
                                 << "a wait of" << ms << "ms uses a timer of the waiting thread";
            localTimer = std::make_unique<QTimer>();
            localTimer->setTimerType(Qt::PreciseTimer);
            localTimer->setSingleShot(true);
            QObject::connect(localTimer.get(), &QTimer::timeout, [&localTimedOut, wake] {
                localTimedOut = true;
                wake();
            });
            localTimer->start(ms);
        }
    }

    WaitConnection hook;
    bool unconnectable = false;
    // Whether the connected signal came, whenever it did: also after the
    // time ran out, before the verdict.
    auto signalled = std::make_shared<std::atomic<bool>>(false);
    if (connector) {
        hook = connector([wake, signalled] {
            signalled->store(true);
            wake();
        });
        unconnectable = !hook.connection;
        if (unconnectable) {
            zCritical() << "the wait cannot connect to its signal and ends at once";
            wake();
        }
    }

    wait.run();
    // Only the signal and the time limit end the wait themselves; a loop that
    // returned without either was quit (QCoreApplication::quit, QThread::quit).
    const bool quit = !wait.isEnded();

    if (unconnectable) {
        if (hook.release)
            hook.release();
        if (handle)
            handle->finish(arming);
        return true;
    }
    bool timedOut = false;
    if (handle)
        timedOut = handle->finish(arming);
    else if (localTimer)
        timedOut = localTimedOut;
    if (quit) {
        if (hook.release)
            hook.release();
        zWarning().noquote() << (ms > 0 ? QStringLiteral("a wait of %1 ms").arg(ms) : QStringLiteral("a wait without limit"))
                             << "was ended by the end of the event loop, it counts as a time-out";
        return true;
    }
    // The time ran out: what is on its way may still come. The signal stays
    // connected meanwhile, so that it is not missed while the hook connects
    // its own waits.
    if (timedOut && connector && !signalled->load()) {
        const OverdueHook overdue = overdueHook();
        if (overdue && overdue(ms, connector))
            timedOut = false;
    }
    if (hook.release)
        hook.release();
    return timedOut && !signalled->load();
}

void ZTimerManager::setOverdueHook(OverdueHook hook)
{
    QMutexLocker lock(&gOverdueHookMutex);
    gOverdueHook = std::move(hook);
}

ZTimerManager::SignalConnector ZTimerManager::signalConnector(const QObject* sender, const char* signal)
{
    return [sender, signal](const std::function<void()>& wake) {
        WaitConnection result;
        if (!sender || !signal)
            return result;
        auto* relay = new SignalRelay(wake);
        result.connection = QObject::connect(sender, signal, relay, SLOT(handleSignal()), Qt::DirectConnection);
        if (!result.connection) {
            delete relay;
            return result;
        }
        const QMetaObject::Connection connection = result.connection;
        result.release = [connection, relay] {
            QObject::disconnect(connection);
            // Deferred: an emission on another thread may still be inside it.
            relay->deleteLater();
        };
        return result;
    };
}

#include "ztimermanager.moc"
