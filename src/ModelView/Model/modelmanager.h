#pragma once

#include "ModelView/Model/Resource/baseresourceitem.h"
#include "ModelView/Model/resourcetype.h"

#include <QColor>
#include <QList>
#include <QMap>
#include <QObject>
#include <QRecursiveMutex>

class BaseContainerItem;
class BaseContainerModel;
class BaseResourceModel;
class DataWidgetBaseFactory;
class WindowModel;

// The model of one protocol's display layout: its window tree and, for every
// enabled ResourceType, one container table and one resource table, loaded
// from and saved to the protocol's layout file. It is the single entry
// through which every producer publishes values (getResourceItem), and it
// repeats the tables' item signals, with their type, on the GUI thread.
class ModelManager : public QObject
{
    Q_OBJECT
public:
    // Types 3 and 4 are left out while the setting "Is3DEnabled" is false.
    ModelManager(const QString& fileName, QList<ResourceType> types, QObject* parent = nullptr);
    ~ModelManager() override;

    // The resource keyed by belong followed directly by name, created with the
    // kind's defaults on first use and activated with its own "IsUsed" value;
    // null when the type is not enabled here. For type Data the window factory
    // passes to the model (it is stored in the item, or deleted when there is
    // no item); other types ignore it. Callable from any thread.
    BaseResourceItem* getResourceItem(ResourceType type, const QString& belong, const QString& name,
                                      bool isUsed = true, DataWidgetBaseFactory* factory = nullptr,
                                      bool fixed = false);

    // The next colour of the process-wide palette of new chart resources.
    static QColor generateColor();
    // A record of the kind holding its defaults (no colour drawn); null for a
    // type outside 0 to 4.
    static BaseResourceItem::Data* createRecord(ResourceType type);

    QString fileName() const { return fileName_; }
    WindowModel* windowModel() const { return windowModel_; }
    QMap<ResourceType, BaseContainerModel*> containerModels() const { return containerModels_; }
    QMap<ResourceType, BaseResourceModel*> resourceModels() const { return resourceModels_; }
    QList<ResourceType> resourceTypes() const { return types_; }

public slots:
    // Puts every activated resource without a container into the first
    // container of its type.
    void tryActivateResource();
    // Reads the layout file; bad content is reported and what can be kept is
    // kept (a missing file gives one window and one container of each kind).
    void load();
    void save();

signals:
    void resourceCreated(ResourceType type, BaseResourceItem* item);
    void resourceDeleted(ResourceType type, QString uniqueName);
    void resourceMoved(ResourceType type, QString resourceName, QString oldContainerName, QString newContainerName);
    void containerCreated(ResourceType type, BaseContainerItem* item);
    void containerDeleted(ResourceType type, QString uniqueName);
    void containerMoved(ResourceType type, QString containerName, QString oldWindowName, QString newWindowName);

private:
    QString fileName_;
    QList<ResourceType> types_;
    WindowModel* windowModel_ = nullptr;
    QMap<ResourceType, BaseContainerModel*> containerModels_;
    QMap<ResourceType, BaseResourceModel*> resourceModels_;
    // Serialises the look-up and creation of resources between threads.
    QRecursiveMutex publishMutex_;
};
