#pragma once

#include "ModelView/Model/Resource/baseresourceitem.h"
#include "ModelView/Model/basemodel.h"

#include <QMap>
#include <QMutex>

#include <functional>

// The table of the resource rows of one ResourceType, keyed by unique name.
// Rows are added by producers on their own thread (through the model
// manager) while the GUI thread reads; the key map is guarded by a lock.
class BaseResourceModel : public BaseModel
{
    Q_OBJECT
public:
    explicit BaseResourceModel(BaseItemFactory* factory);
    ~BaseResourceModel() override;

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void removeItem(BaseItem* item) override;
    // Files the row under its unique name (replacing an entry of that name).
    void handleItemCreated(BaseItem* item) override;

    // The names of the containers of the same type, in ascending order, and
    // the name of its default container; installed by the model manager.
    void setContainerNamesProvider(std::function<QStringList()> provider);
    void setDefaultContainerNameProvider(std::function<QString()> provider);
    QStringList containerNames() const;
    QString defaultContainerName() const;

    // The row filed under a unique name, or null.
    BaseResourceItem* findItem(const QString& uniqueName) const;
    // A copy of the key map.
    QMap<QString, BaseResourceItem*> uniqueNameMap() const;

signals:
    void itemCreated(BaseResourceItem* item);
    void itemDeleted(QString uniqueName);
    void itemMoved(QString resourceName, QString oldContainerName, QString newContainerName);

protected:
    void handleItemsCleared() override;

private:
    std::function<QStringList()> getContainerNames_;
    std::function<QString()> getDefaultContainerName_;
    mutable QMutex mapMutex_;
    QMap<QString, BaseResourceItem*> uniqueNameMap_;
};
