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
#include <map>
#include <memory>
#include <vector>

ZTimerManager* ZTimerManager::me = nullptr;

namespace {

QMutex gOverdueHookMutex;
ZTimerManager::OverdueHook gOverdueHook; // guarded by gOverdueHookMutex

ZTimerManager::OverdueHook overdueHook()
{
    QMutexLocker lock(&gOverdueHookMutex);
    return gOverdueHook;
}

// The closing state and what ends the waits now running.
std::atomic<bool> gClosing {false};
QMutex gRunningWaitsMutex;
quint64 gNextWait = 0;                                 // guarded by gRunningWaitsMutex
std::map<quint64, std::function<void()>> gRunningWaits; // guarded by gRunningWaitsMutex

// A running wait, known to beginClosing() while the object lives.
class RunningWait
{
public:
    explicit RunningWait(const std::function<void()>& wake)
    {
        QMutexLocker lock(&gRunningWaitsMutex);
        id_ = gNextWait++;
        gRunningWaits.emplace(id_, wake);
    }
    ~RunningWait()
    {
        QMutexLocker lock(&gRunningWaitsMutex);
        gRunningWaits.erase(id_);
    }
    RunningWait(const RunningWait&) = delete;
    RunningWait& operator=(const RunningWait&) = delete;

private:
    quint64 id_ = 0;
};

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

void ZTimerManager::beginClosing()
{
    if (gClosing.exchange(true))
        return;
    std::vector<std::function<void()>> wakes;
    {
        QMutexLocker lock(&gRunningWaitsMutex);
        for (const auto& running : gRunningWaits)
            wakes.push_back(running.second);
    }
    zInfo() << "the program closes:" << int(wakes.size()) << "waits end, and every later one at once";
    for (const std::function<void()>& wake : wakes)
        wake();
}

void ZTimerManager::endClosing()
{
    gClosing = false;
}

bool ZTimerManager::isClosing()
{
    return gClosing;
}

ZTimerManager::WaitEnd ZTimerManager::waitUntil(int ms, const SignalConnector& connector)
{
    ZEventLoopWait wait;
    const std::function<void()> wake = wait.ender();
    // Known before the closing state is read, so that a close that begins
    // meanwhile ends this wait too.
    const RunningWait running(wake);
    if (gClosing)
        wake();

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
    // Only the signal, the time limit and the close end the wait themselves;
    // a loop that returned without any was quit (QCoreApplication::quit,
    // QThread::quit).
    const bool quit = !wait.isEnded();

    if (unconnectable) {
        if (hook.release)
            hook.release();
        if (handle)
            handle->finish(arming);
        return WaitEnd::kTimeOut;
    }
    bool timedOut = false;
    if (handle)
        timedOut = handle->finish(arming);
    else if (localTimer)
        timedOut = localTimedOut;
    if (gClosing && !signalled->load()) {
        if (hook.release)
            hook.release();
        return WaitEnd::kClosing;
    }
    if (quit) {
        if (hook.release)
            hook.release();
        zWarning().noquote() << (ms > 0 ? QStringLiteral("a wait of %1 ms").arg(ms) : QStringLiteral("a wait without limit"))
                             << "was ended by the end of the event loop, it counts as a time-out";
        return WaitEnd::kTimeOut;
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
    return timedOut && !signalled->load() ? WaitEnd::kTimeOut : WaitEnd::kSignal;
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
