#include "device_link/protocol/replysettlement.h"

#include "common/ztimermanager.h"

#include <QTimer>

#include <memory>

ReplySettlement* ReplySettlement::instance()
{
    // Never deleted: decoders of the frame-processing thread may note
    // replies up to the end of the process.
    static ReplySettlement* const settlement = new ReplySettlement;
    return settlement;
}

void ReplySettlement::noteStored()
{
    ++unsettled_;
}

void ReplySettlement::noteSettled()
{
    if (--unsettled_ <= 0)
        emit settled();
}

bool ReplySettlement::waitUntilSettled(int ms)
{
    if (!isSettled())
        ZTimerManager::waitForSignalIf(ms, this, &ReplySettlement::settled, [this] { return isSettled(); });
    return isSettled();
}

namespace {
thread_local int switchesRunningHere = 0;
} // namespace

ReplySettlement::SwitchScope::SwitchScope()
{
    ++switchesRunningHere;
}

ReplySettlement::SwitchScope::~SwitchScope()
{
    --switchesRunningHere;
}

void ReplySettlement::startRequest(QObject* context, const std::function<void()>& fn, int ms)
{
    // Elsewhere a request waits for the reply before itself (its own
    // waitUntilSettled()).
    if (switchesRunningHere == 0 || isSettled()) {
        fn();
        return;
    }
    struct Pending
    {
        bool done = false;
        QMetaObject::Connection connection;
    };
    auto pending = std::make_shared<Pending>();
    const auto run = [pending, fn] {
        if (pending->done)
            return;
        pending->done = true;
        QObject::disconnect(pending->connection);
        fn();
    };
    pending->connection = connect(this, &ReplySettlement::settled, context, run, Qt::QueuedConnection);
    // Settled between the look above and the connection: no signal comes.
    if (isSettled())
        QMetaObject::invokeMethod(context, run, Qt::QueuedConnection);
    // A handling that never ends does not hold the request back for ever,
    // as a request's own wait gives up after as long.
    QTimer::singleShot(ms, context, run);
}
