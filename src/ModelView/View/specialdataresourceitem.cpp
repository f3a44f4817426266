/*
 * Enters each item with the common refresh manager for its lifetime and sends the building of its
 * window to the GUI thread.
 */
#include "ModelView/View/specialdataresourceitem.h"

#include "ModelView/View/Refresh/commonrefreshmanager.h"
#include "common/zlog.h"
#include "common/zthreadmanager.h"

#include <QPointer>

SpecialDataResourceItem::SpecialDataResourceItem(QObject* parent)
    : QObject(parent)
{
    if (CommonRefreshManager::me)
        CommonRefreshManager::me->appendItem(this);
    else
        zCritical().noquote() << "special data item made before the common refresh manager: it is never refreshed";
}

SpecialDataResourceItem::~SpecialDataResourceItem()
{
    if (CommonRefreshManager::me)
        CommonRefreshManager::me->removeItem(this);
}

void SpecialDataResourceItem::generateResource()
{
    // The guarded pointer is tested in the GUI thread when the call runs, so an item deleted in
    // the meantime is skipped.
    QPointer<SpecialDataResourceItem> self(this);
    ZThreadManager::runInThread(
        ZThreadManager::kThreadGui,
        [self] {
            if (self)
                self->handleResourceGenerated();
        },
        ZThreadManager::kRunAsync);
}
