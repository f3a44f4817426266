/*
 * Lets one thread end the blocking calls that another thread waits in. A caller joins the scope
 * before queuing a call and leaves it after the wait, while the serving thread brackets the
 * function with start() and finish(). giveUp() locks the scope first and then each call, so
 * endWait runs with both mutexes held and must not call back into either.
 */
#include "common/zblockingcallscope.h"

#include <QMutexLocker>
#include <QThread>

#include <algorithm>

namespace {
thread_local ZBlockingCallScope* currentScope = nullptr;
} // namespace

ZBlockingCallScope::Enter::Enter(ZBlockingCallScope* scope)
    : previous_(currentScope)
{
    currentScope = scope;
}

ZBlockingCallScope::Enter::~Enter()
{
    // Nested guards restore correctly only when destroyed in reverse order of construction.
    currentScope = previous_;
}

ZBlockingCallScope* ZBlockingCallScope::current()
{
    return currentScope;
}

void ZBlockingCallScope::giveUp()
{
    QMutexLocker locker(&mutex_);
    // join() tests this flag under the same mutex, so a call is either in calls_ and given up here
    // or refused with null.
    givenUp_ = true;
    for (const std::shared_ptr<Call>& call : calls_)
        call->giveUp();
}

void ZBlockingCallScope::reset()
{
    QMutexLocker locker(&mutex_);
    givenUp_ = false;
}

std::shared_ptr<ZBlockingCallScope::Call> ZBlockingCallScope::join(std::function<void()> endWait)
{
    QMutexLocker locker(&mutex_);
    if (givenUp_)
        return nullptr;
    std::shared_ptr<Call> call(new Call(std::move(endWait)));
    calls_.push_back(call);
    return call;
}

void ZBlockingCallScope::leave(const std::shared_ptr<Call>& call)
{
    QMutexLocker locker(&mutex_);
    calls_.erase(std::remove(calls_.begin(), calls_.end(), call), calls_.end());
}

int ZBlockingCallScope::waitingCalls()
{
    QMutexLocker locker(&mutex_);
    return int(calls_.size());
}

ZBlockingCallScope::Call::Call(std::function<void()> endWait)
    : endWait_(std::move(endWait))
{
}

bool ZBlockingCallScope::Call::start()
{
    QMutexLocker locker(&mutex_);
    if (givenUp_)
        return false;
    started_ = true;
    servedBy_ = QThread::currentThread();
    return true;
}

void ZBlockingCallScope::Call::finish()
{
    QMutexLocker locker(&mutex_);
    finished_ = true;
}

bool ZBlockingCallScope::Call::isGivenUp() const
{
    QMutexLocker locker(&mutex_);
    return givenUp_;
}

bool ZBlockingCallScope::Call::isAnswered() const
{
    QMutexLocker locker(&mutex_);
    return answered_;
}

void ZBlockingCallScope::Call::giveUp()
{
    QMutexLocker locker(&mutex_);
    // A repeated giveUp() stops here, so endWait_ runs at most once per call.
    if (givenUp_ || answered_ || finished_)
        return;
    if (!started_) {
        givenUp_ = true;
    } else {
        // Running elsewhere, it ends as usual. Running below the caller, it
        // would end only after the caller's wait for the waiting thread,
        // which waits for it.
        if (servedBy_ != QThread::currentThread())
            return;
        answered_ = true;
    }
    endWait_();
}
