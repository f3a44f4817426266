#pragma once

#include "ModelView/Model/Container/basecontaineritem.h"
#include "ModelView/Model/basemodel.h"

#include <QMap>
#include <QMutex>

#include <functional>

// The container table of one kind: unique names (generated when none is
// given), a window for every container, one default container, and at most
// 100 containers.
//
// The table lives in the GUI thread. Producers on other threads read only
// containerNames() and defaultContainerName(), which are guarded.
class BaseContainerModel : public BaseModel
{
    Q_OBJECT
public:
    static constexpr int kMaximumContainers = 100;

    explicit BaseContainerModel(BaseItemFactory* factory);
    ~BaseContainerModel() override;

    // The names of the windows that exist now; set before any row exists.
    void setAvailableWindowNames(std::function<QStringList()> provider);
    std::function<QStringList()> availableWindowNamesProvider() const { return availableWindowNames_; }

    QStringList containerNames() const;
    QString defaultContainerName() const;
    BaseContainerItem* containerItem(const QString& name) const;
    void setDefaultContainerName(const QString& name);
    // Makes the first other container (by name) the default; false when there
    // is at most one container.
    bool tryChangeCurrentDefaultContainer();

    // Registers a new row; throws the plain text "container count > 100" or
    // "name already existed" when it refuses the row.
    void handleItemCreated(BaseItem* item) override;
    void removeItem(BaseItem* item) override;
    // Loads the kind's group when it is there; a missing or unusable table
    // gives one default container. Always true.
    bool load(QSettings& settings) override;

signals:
    void itemCreated(BaseContainerItem* item);
    void itemMoved(QString containerName, QString oldWindowName, QString newWindowName);
    void itemDeleted(QString uniqueName);

protected:
    void handleItemsCleared() override;

private:
    std::function<QStringList()> availableWindowNames_;
    mutable QMutex indexMutex_;
    QMap<QString, BaseContainerItem*> containerItems_;
    QString defaultContainerName_;
};
