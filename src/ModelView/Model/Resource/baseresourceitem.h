#pragma once

#include "ModelView/Model/baseitem.h"
#include "ModelView/Model/resourcetype.h"

#include <atomic>

class BaseResourceModel;

// The row of one resource: one stream of published data as the display sees
// it. Producers get it through ModelManager::getResourceItem, keep the pointer
// and write live values into it; the views show it in a container and redraw
// it while it is marked updated.
//
// The unique name, Belong followed directly by Name, keys the resource table.
class BaseResourceItem : public BaseItem
{
    Q_OBJECT
public:
    class Data : public BaseItem::Data
    {
    public:
        QString belong;        // 0 "Belong": the producer's identity
        QString name;          // 1 "Name": the resource's name within its producer
        bool isUsed = true;    // 2 "IsUsed"
        QString containerName; // 3 "ContainerName": the container showing it, empty for none
        bool visible = true;   // 4 "visible"
    };

    enum Column { BelongColumn = 0, NameColumn, IsUsedColumn, ContainerNameColumn, VisibleColumn };

    BaseResourceItem(Data* data, BaseModel* model);

    QVariant data(int column, int role) const override;
    int columns() const override;
    bool isLessThan(BaseItem* other) const override;
    bool updateData(int column, const QVariant& value) override;
    // A row that no producer activated in this session keeps the container
    // it was stored with.
    QStringList output() const override;
    // Empties the data the kind keeps (a container's Clear).
    virtual void handleDataCleared();

    // Activation by a producer: announces the row and places it into its
    // pending container, or the default container of its type.
    void setIsActivated(bool activated);

    QString uniqueName() const;
    ResourceType resourceType() const { return resourceType_; }
    bool isActivated() const { return isActivated_; }
    // The displayed data changed since the last redraw.
    bool isUpdated() const { return updated_; }
    void setUpdated(bool updated) { updated_ = updated; }
    // A fixed resource cannot be hidden and is not cleared.
    bool isFixed() const { return isFixed_; }
    void setFixed(bool fixed) { isFixed_ = fixed; }

    // Copies of the common columns.
    QString belong() const;
    QString name() const;
    bool isUsed() const;
    QString containerName() const;
    bool isVisible() const;

    BaseResourceModel* resourceModel() const;

protected:
    ResourceType resourceType_ = ResourceType::Data;

private:
    Data* resourceData_;
    std::atomic<bool> isActivated_{false};
    std::atomic<bool> updated_{true};
    std::atomic<bool> isFixed_{false};
    QString pendingContainerName_; // guarded by valueMutex_
};
