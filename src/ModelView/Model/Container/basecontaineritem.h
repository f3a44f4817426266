#pragma once

#include "ModelView/Model/baseitem.h"
#include "ModelView/Model/resourcetype.h"

#include <QList>
#include <QPointer>

#include <functional>

class BaseContainerModel;
class BaseResourceItem;

// The settings row of one container: a chart or data panel shown as a tab of
// a window. The table registers it under its unique name and settles its
// window; before that, writes of its window are held back.
//
// The table, its rows and their resource lists belong to the GUI thread.
class BaseContainerItem : public BaseItem
{
    Q_OBJECT
public:
    class Data : public BaseItem::Data
    {
    public:
        QString name;           // 0 "Name": unique within its table
        QString window;         // 1 "Window": the window showing the container
        bool asDefault = false; // 2 "AsDefault"
    };

    enum Column { NameColumn = 0, WindowColumn, AsDefaultColumn };

    // The model must be a container table whose window-name provider is set.
    BaseContainerItem(Data* data, BaseModel* model);
    // Empties "ContainerName" of every resource still listed.
    ~BaseContainerItem() override;

    QVariant data(int column, int role) const override;
    int columns() const override;
    // By window name.
    bool isLessThan(BaseItem* other) const override;
    bool updateData(int column, const QVariant& value) override;
    // Called after a resource joined the resource list.
    virtual void handleResourceItemAdded(BaseResourceItem* item);

    // Finishes the registration: announces the container and settles its
    // window. Called once, by the table.
    void setInitFinished();
    bool isInitFinished() const { return initFinished_; }

    ResourceType resourceType() const { return resourceType_; }
    QString name() const;
    QString windowName() const;
    bool isDefault() const;
    // The names of the windows that exist now.
    QStringList availableWindowNames() const;
    BaseContainerModel* containerModel() const;

    // The resources shown in this container (not owned). The container
    // widget adds a resource when it places it here, and takes it out again.
    QList<BaseResourceItem*> resourceItems() const;
    void appendResourceItem(BaseResourceItem* item);
    void removeResourceItem(BaseResourceItem* item);

protected:
    ResourceType resourceType_ = ResourceType::Data;

private:
    Data* containerData_;
    std::function<QStringList()> windowNames_;
    // Guarded pointers: a resource row may go before its container.
    QList<QPointer<BaseResourceItem>> resourceItems_;
    QString pendingWindowName_;
    bool initFinished_ = false;
};
