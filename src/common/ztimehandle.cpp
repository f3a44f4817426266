/*
 * Arms, fires and cancels a reusable time limit held in one atomic word, so the timer pass and a
 * waiter settle by compare-exchange which of them ends an arming.
 */
#include "common/ztimehandle.h"

#include <algorithm>

ZTimeHandle::ZTimeHandle(int ms, QObject* parent)
    : QObject(parent)
    , state_(pack(0, quint32(std::max(ms, 0))))
{
    elapsed_.start();
}

int ZTimeHandle::duration() const
{
    return int(durationOf(state_.load()));
}

quint32 ZTimeHandle::arming() const
{
    return armingOf(state_.load());
}

quint32 ZTimeHandle::arm(int ms, std::function<void()> onTimeout)
{
    onTimeout_ = std::move(onTimeout);
    elapsed_.restart();
    const quint32 next = armingOf(state_.load()) + 1;
    state_.store(pack(next, quint32(std::max(ms, 0))));
    return next;
}

bool ZTimeHandle::fireIfDue()
{
    quint64 state = state_.load();
    const quint32 duration = durationOf(state);
    if (duration == 0 || elapsed_.elapsed() < qint64(duration))
        return false;
    // The duration is zeroed before the callbacks run, so a finish() called meanwhile reports this
    // arming as fired.
    if (!state_.compare_exchange_strong(state, pack(armingOf(state), 0)))
        return false; // cancelled meanwhile
    if (onTimeout_)
        onTimeout_();
    emit timeout();
    return true;
}

bool ZTimeHandle::finish(quint32 arming)
{
    quint64 state = state_.load();
    for (;;) {
        // A waiter holding arming 5 that finds 6 here leaves the newer limit running.
        if (armingOf(state) != arming || durationOf(state) == 0)
            return true; // fired (and maybe already armed again by someone else)
        // A failed exchange reloads state, so the check above runs again.
        if (state_.compare_exchange_weak(state, pack(arming, 0)))
            return false;
    }
}
