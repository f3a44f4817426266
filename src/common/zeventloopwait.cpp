/*
 * Joins run() and the callables from ender() through a small shared state: a mutex, a pointer to
 * the running loop and a flag that stays set once the wait has ended.
 */
#include "common/zeventloopwait.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>

struct ZEventLoopWait::Shared
{
    QMutex mutex;
    QEventLoop* loop = nullptr;
    bool ended = false;
};

ZEventLoopWait::ZEventLoopWait()
    : shared_(std::make_shared<Shared>())
{
}

ZEventLoopWait::~ZEventLoopWait() = default;

std::function<void()> ZEventLoopWait::ender() const
{
    // The callable holds the state and not this object, so it still works after the wait is
    // destroyed.
    std::shared_ptr<Shared> shared = shared_;
    return [shared] {
        QMutexLocker lock(&shared->mutex);
        if (shared->ended)
            return;
        shared->ended = true;
        // Posted rather than called: a quit that arrives before the loop has
        // entered exec() would otherwise be forgotten by it.
        if (shared->loop)
            QMetaObject::invokeMethod(shared->loop, &QEventLoop::quit, Qt::QueuedConnection);
    };
}

void ZEventLoopWait::run()
{
    QEventLoop loop;
    {
        QMutexLocker lock(&shared_->mutex);
        if (shared_->ended)
            return;
        shared_->loop = &loop;
    }
    loop.exec();
    QMutexLocker lock(&shared_->mutex);
    // Cleared under the mutex before the local loop dies, so no ender can post to a destroyed
    // loop.
    shared_->loop = nullptr;
}

bool ZEventLoopWait::isEnded() const
{
    QMutexLocker lock(&shared_->mutex);
    return shared_->ended;
}
