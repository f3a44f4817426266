/*
 * Keeps a registry of special data items and, on each timer tick, refreshes those marked updated
 * since their last refresh. Registration, removal, counting and the pass itself share one mutex,
 * so the list cannot change under a running pass.
 */
#include "ModelView/View/Refresh/commonrefreshmanager.h"

#include "ModelView/View/specialdataresourceitem.h"

CommonRefreshManager* CommonRefreshManager::me = nullptr;

CommonRefreshManager* CommonRefreshManager::createInstance(QObject* parent)
{
    // The parent counts only for the call that creates the instance; later calls return the
    // existing one.
    if (!me)
        me = new CommonRefreshManager(parent);
    return me;
}

CommonRefreshManager::CommonRefreshManager(QObject* parent)
    : ViewRefreshManager(parent)
{
}

CommonRefreshManager::~CommonRefreshManager()
{
    // Clearing the pointer lets a later createInstance() build a new manager instead of returning
    // a deleted one.
    if (me == this)
        me = nullptr;
}

void CommonRefreshManager::appendItem(SpecialDataResourceItem* item)
{
    QMutexLocker locker(&itemsMutex_);
    items_.append(item);
}

void CommonRefreshManager::removeItem(SpecialDataResourceItem* item)
{
    // Waits for a running pass to end, so once this returns no pass will touch the item.
    QMutexLocker locker(&itemsMutex_);
    items_.removeOne(item);
}

int CommonRefreshManager::itemCount() const
{
    QMutexLocker locker(&itemsMutex_);
    return items_.size();
}

void CommonRefreshManager::handleTimeout()
{
    QMutexLocker locker(&itemsMutex_);
    for (SpecialDataResourceItem* item : qAsConst(items_)) {
        // The mark goes before the refresh: data marked while the refresh
        // runs (after it took what was there) gets the next one.
        if (!item->isUpdated_.exchange(false))
            continue;
        item->handleResourceUpdated();
    }
}
