#pragma once

#include "ModelView/View/Refresh/viewrefreshmanager.h"

#include <QList>
#include <QMutex>

class SpecialDataResourceItem;

// Refreshes the windows that decoders own (special data items) in the GUI
// thread, at the rate "DataRefreshFPS": each pass clears the mark of each
// item marked updated and refreshes it, in registration order.
class CommonRefreshManager : public ViewRefreshManager
{
    Q_OBJECT
public:
    static CommonRefreshManager* me;
    static CommonRefreshManager* createInstance(QObject* parent = nullptr);
    ~CommonRefreshManager() override;

    // Called by the items' constructor and destructor, in any thread.
    void appendItem(SpecialDataResourceItem* item);
    void removeItem(SpecialDataResourceItem* item);
    int itemCount() const;

protected slots:
    void handleTimeout() override;

private:
    explicit CommonRefreshManager(QObject* parent);

    // Not recursive, held for a whole pass: a refresh must neither make nor
    // delete special items.
    mutable QMutex itemsMutex_;
    QList<SpecialDataResourceItem*> items_;
};
