#include "common/ztimermanager_p.h"

#include "common/zdemandtick.h"
#include "common/ztimehandle.h"

#include <QMutexLocker>

ZTimerManager_P::ZTimerManager_P(QObject* parent)
    : QObject(parent)
    , tick_(new ZDemandTick(
          1, [this] { return tick(); }, "timer manager tick create failed", this))
{
}

ZTimerManager_P::~ZTimerManager_P()
{
    QMutexLocker lock(&mutex_);
    qDeleteAll(active_);
    qDeleteAll(idle_);
    active_.clear();
    idle_.clear();
}

ZTimeHandle* ZTimerManager_P::arm(int ms, std::function<void()> onTimeout, quint32* arming)
{
    QMutexLocker lock(&mutex_);
    ZTimeHandle* handle = nullptr;
    if (idle_.isEmpty()) {
        handle = new ZTimeHandle(ms);
        // The handle belongs to the timer thread, which emits its signal and
        // deletes it.
        if (handle->thread() != thread())
            handle->moveToThread(thread());
    } else {
        handle = idle_.takeFirst();
    }
    const quint32 number = handle->arm(ms, std::move(onTimeout));
    if (arming)
        *arming = number;
    active_.append(handle);
    lock.unlock();
    tick_->wake();
    return handle;
}

int ZTimerManager_P::poolSize() const
{
    QMutexLocker lock(&mutex_);
    return active_.size() + idle_.size();
}

int ZTimerManager_P::activeCount() const
{
    QMutexLocker lock(&mutex_);
    return active_.size();
}

bool ZTimerManager_P::isTickRunning() const
{
    return tick_->isTicking();
}

bool ZTimerManager_P::tick()
{
    QList<ZTimeHandle*> snapshot;
    {
        QMutexLocker lock(&mutex_);
        snapshot = active_;
    }
    // Only this pass removes from the active list, walking from the end, so
    // position i of the snapshot is still position i of the list.
    for (int i = snapshot.size() - 1; i >= 0; --i) {
        ZTimeHandle* handle = snapshot.at(i);
        handle->fireIfDue();
        if (handle->duration() != 0)
            continue;
        QMutexLocker lock(&mutex_);
        active_.removeAt(i);
        handle->onTimeout_ = nullptr;
        idle_.append(handle);
    }
    QMutexLocker lock(&mutex_);
    return !active_.isEmpty();
}
