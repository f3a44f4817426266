/*
 * Connects a resource item to the object that draws it, and carries drawing work from refresh
 * threads to the GUI thread. Setting changes come in through the item's dataChanged signal. For
 * live values, handOverToGui() stores the newest closure in the resource and queues at most one
 * call for it, either directly or through the thread's current batch. runHandedOver() then takes
 * the closure out and runs it.
 */
#include "ModelView/View/Resource/baseresource.h"

#include "ModelView/Model/Resource/baseresourceitem.h"

#include <QCoreApplication>
#include <QThread>

namespace {
// The batch of this thread's current refresh pass, if any.
thread_local QVector<QPointer<BaseResource>>* currentBatch = nullptr;
} // namespace

BaseResource::HandOverBatch::HandOverBatch()
    : outer_(currentBatch)
{
    // The former batch is kept in outer_ and restored at the end, so batches can nest but must end
    // in reverse order on the same thread.
    currentBatch = &resources_;
}

BaseResource::HandOverBatch::~HandOverBatch()
{
    currentBatch = outer_;
    if (resources_.isEmpty())
        return;
    // The resources live in the GUI thread, as the application does; one
    // gone meanwhile is passed by.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [resources = std::move(resources_)] {
            for (const QPointer<BaseResource>& resource : resources) {
                if (resource)
                    resource->runHandedOver();
            }
        },
        Qt::QueuedConnection);
}

BaseResource::BaseResource(BaseResourceItem* item, QObject* parent)
    : QObject(parent)
    , item_(item)
{
    // updateSetting is virtual, so a change reaches the override of the derived class.
    connect(item_, &BaseItem::dataChanged, this, &BaseResource::updateSetting);
}

BaseResource::~BaseResource() = default;

void BaseResource::setVisible(bool visible)
{
    item_->setData(BaseResourceItem::VisibleColumn, visible);
}

void BaseResource::initSettings()
{
    // Runs after construction, because virtual calls made in this base constructor would not reach
    // the derived handlers.
    for (int column = 0; column < item_->columns(); ++column)
        updateSetting(column);
    isInitFinished_ = true;
    handleInitFinished();
}

QReadWriteLock& BaseResource::refreshLock()
{
    static QReadWriteLock lock(QReadWriteLock::NonRecursive);
    return lock;
}

void BaseResource::deleteResource(BaseResource* resource)
{
    if (!resource)
        return;
    // Held until the whole destructor chain has run. A thread that holds the lock for reading
    // would wait here for itself.
    QWriteLocker locker(&refreshLock());
    delete resource;
}

void BaseResource::updateSetting(int column)
{
    if (column == BaseResourceItem::VisibleColumn)
        handleVisibleChanged(item_->isVisible());
}

void BaseResource::handleInitFinished()
{
}

void BaseResource::handOverToGui(std::function<void()> apply)
{
    if (QThread::currentThread() == thread()) {
        {
            // What an earlier pass handed over is older than this.
            QMutexLocker locker(&handOverMutex_);
            // applyQueued_ stays as it is: a call already queued still arrives, and finds either
            // nothing or a newer closure.
            pendingApply_ = nullptr;
        }
        apply();
        return;
    }
    QMutexLocker locker(&handOverMutex_);
    // Replaces a closure that has not run yet. If passes 1 and 2 both hand over before the GUI
    // thread gets its turn, pass 2 finds applyQueued_ set and only its closure runs.
    pendingApply_ = std::move(apply);
    if (applyQueued_)
        return;
    applyQueued_ = true;
    if (currentBatch && thread() == QCoreApplication::instance()->thread()) {
        currentBatch->append(QPointer<BaseResource>(this));
        return;
    }
    // The resource is the context: the call is dropped when it is deleted.
    QMetaObject::invokeMethod(this, [this] { runHandedOver(); }, Qt::QueuedConnection);
}

void BaseResource::runHandedOver()
{
    std::function<void()> apply;
    {
        // The flag is cleared together with taking the closure, so a hand-over made from now on
        // queues a new call. The closure runs after the mutex is released, so it may hand over
        // again without blocking itself.
        QMutexLocker locker(&handOverMutex_);
        apply = std::move(pendingApply_);
        pendingApply_ = nullptr;
        applyQueued_ = false;
    }
    if (apply)
        apply();
}
