/*
 * Keeps the display objects of one layout in step with its model: the model's signals reach
 * handlers that build, place and delete a widget per container item and an object per resource
 * item. A window's wish for a new container goes the other way: it only adds a row to the model,
 * and the widget follows from the model's signal. Two refresh passes hand marked data to the
 * resource objects. They share resources_ with the handlers, so the map is changed under the write
 * side of refreshLock_ and walked under its read side.
 */
#include "ModelView/View/viewmanager.h"

#include "ModelView/Model/Container/attitudecontaineritem.h"
#include "ModelView/Model/Container/basecontainermodel.h"
#include "ModelView/Model/Container/datacontaineritem.h"
#include "ModelView/Model/Container/linecontaineritem.h"
#include "ModelView/Model/Container/scatter3dcontaineritem.h"
#include "ModelView/Model/Container/scattercontaineritem.h"
#include "ModelView/Model/Resource/attituderesourceitem.h"
#include "ModelView/Model/Resource/baseresourcemodel.h"
#include "ModelView/Model/Resource/dataresourceitem.h"
#include "ModelView/Model/Resource/lineresourceitem.h"
#include "ModelView/Model/Resource/scatter3dresourceitem.h"
#include "ModelView/Model/Resource/scatterresourceitem.h"
#include "ModelView/Model/Window/windowmodel.h"
#include "ModelView/Model/modelmanager.h"
#include "ModelView/View/Container/attitudecontainer.h"
#include "ModelView/View/Container/datacontainer.h"
#include "ModelView/View/Container/linecontainer.h"
#include "ModelView/View/Container/scatter3dcontainer.h"
#include "ModelView/View/Container/scattercontainer.h"
#include "ModelView/View/Resource/attituderesource.h"
#include "ModelView/View/Resource/dataresource.h"
#include "ModelView/View/Resource/lineresource.h"
#include "ModelView/View/Resource/scatter3dresource.h"
#include "ModelView/View/Resource/scatterresource.h"
#include "ModelView/View/Window/customtabwidget.h"
#include "ModelView/View/Window/windowview.h"
#include "common/zlog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QReadLocker>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>
#include <QWriteLocker>

// Another name for the resources' own lock, not a second lock: code that locks through either name
// excludes the other.
QReadWriteLock& ViewManager::refreshLock_ = BaseResource::refreshLock();

namespace {

// A tab per kind, each table named by name with the kind's name for %1.
template <typename Table>
QTabWidget* tableTabs(const QMap<ResourceType, Table*>& tables, const QString& name, QWidget* parent)
{
    // The tabs are made once from the map as it is now; a model added to the map later gets no
    // tab.
    auto* tabs = new QTabWidget(parent);
    // QMap keeps its keys in ascending order of the type.
    for (auto it = tables.cbegin(); it != tables.cend(); ++it) {
        auto* view = new QTableView(tabs);
        view->setAccessibleName(name.arg(resourceTypeName(it.key())));
        view->setModel(it.value());
        tabs->addTab(view, resourceTypeName(it.key()));
    }
    return tabs;
}

BaseResource* createResource(ResourceType type, BaseResourceItem* item, QWidget* settingsWindow)
{
    // A failed cast leaves through its break and ends in null, just as an unlisted type does. A
    // mismatch of type and item class therefore shows up as the caller's log line, not as an
    // object of the wrong kind.
    switch (type) {
    case ResourceType::Data:
        if (auto* data = qobject_cast<DataResourceItem*>(item))
            return new DataResource(data, settingsWindow);
        break;
    case ResourceType::Line:
        if (auto* line = qobject_cast<LineResourceItem*>(item))
            return new LineResource(line, nullptr);
        break;
    case ResourceType::Scatter:
        if (auto* scatter = qobject_cast<ScatterResourceItem*>(item))
            return new ScatterResource(scatter, nullptr);
        break;
    case ResourceType::Attitude:
        if (auto* attitude = qobject_cast<AttitudeResourceItem*>(item))
            return new AttitudeResource(attitude, nullptr);
        break;
    case ResourceType::Scatter3D:
        if (auto* scatter3d = qobject_cast<Scatter3DResourceItem*>(item))
            return new Scatter3DResource(scatter3d, nullptr);
        break;
    }
    return nullptr;
}

// Works as createResource does, with the container classes; a new resource type needs a case in
// both.
BaseContainer* createContainer(ResourceType type, BaseContainerItem* item)
{
    switch (type) {
    case ResourceType::Data:
        if (auto* data = qobject_cast<DataContainerItem*>(item))
            return new DataContainer(data, nullptr);
        break;
    case ResourceType::Line:
        if (auto* line = qobject_cast<LineContainerItem*>(item))
            return new LineContainer(line, nullptr);
        break;
    case ResourceType::Scatter:
        if (auto* scatter = qobject_cast<ScatterContainerItem*>(item))
            return new ScatterContainer(scatter, nullptr);
        break;
    case ResourceType::Attitude:
        if (auto* attitude = qobject_cast<AttitudeContainerItem*>(item))
            return new AttitudeContainer(attitude, nullptr);
        break;
    case ResourceType::Scatter3D:
        if (auto* scatter3d = qobject_cast<Scatter3DContainerItem*>(item))
            return new Scatter3DContainer(scatter3d, nullptr);
        break;
    }
    return nullptr;
}

} // namespace

// The window view is made without a parent, so the destructor has to delete it by hand. The models
// must exist already, since the tree and the tables are set on them here.
ViewManager::ViewManager(ModelManager* modelManager, QWidget* parent)
    : QWidget(parent)
    , modelManager_(modelManager)
    , windowView_(new WindowView(modelManager->windowModel(), nullptr))
{
    auto* layout = new QHBoxLayout(this);
    tabWidget_ = new CustomTabWidget(this);
    layout->addWidget(tabWidget_);
    activateButton_ = new QPushButton(tr("Activate"), tabWidget_);
    tabWidget_->cornerLayout()->addWidget(activateButton_);

    windowTree_ = new QTreeView(tabWidget_);
    windowTree_->setAccessibleName(tr("Window"));
    windowTree_->setModel(modelManager_->windowModel());
    tabWidget_->insertTab(windowTree_, tr("Window"));
    containerTabs_ = tableTabs(modelManager_->containerModels(), tr("%1 containers"), tabWidget_);
    tabWidget_->insertTab(containerTabs_, tr("Container"));
    resourceTabs_ = tableTabs(modelManager_->resourceModels(), tr("%1 resources"), tabWidget_);
    tabWidget_->insertTab(resourceTabs_, tr("Resource"));

    connect(activateButton_, &QPushButton::clicked, modelManager_, &ModelManager::tryActivateResource);
    // Direct, so the new container's row has been added and given its window before the window
    // view's emit returns.
    connect(windowView_, &WindowView::newContainerNeeded, this, &ViewManager::handleNewContainerNeeded,
            Qt::DirectConnection);
    // Items announced before these connections are made get no display object, because rows
    // already in the model are not gone through here.
    connect(modelManager_, &ModelManager::resourceCreated, this, &ViewManager::handleResourceCreated);
    connect(modelManager_, &ModelManager::resourceDeleted, this, &ViewManager::handleResourceDeleted);
    connect(modelManager_, &ModelManager::resourceMoved, this, &ViewManager::handleResourceMoved);
    connect(modelManager_, &ModelManager::containerCreated, this, &ViewManager::handleContainerCreated);
    connect(modelManager_, &ModelManager::containerDeleted, this, &ViewManager::handleContainerDeleted);
    connect(modelManager_, &ModelManager::containerMoved, this, &ViewManager::handleContainerMoved);
}

ViewManager::~ViewManager()
{
    // Containers leave the map as they go with their windows.
    for (const QMap<QString, BaseContainer*>& map : qAsConst(containers_)) {
        // Cuts the handlers made in handleContainerCreated, so that deleting the window view does
        // not edit containers_ entry by entry; the map is emptied at once below.
        for (BaseContainer* container : map)
            disconnect(container, &QObject::destroyed, this, nullptr);
    }
    // The windows and the containers they show go first, while the resource objects still exist.
    delete windowView_;
    windowView_ = nullptr;
    QMap<ResourceType, QMap<QString, BaseResource*>> resources;
    {
        // Once the map is swapped out under the write lock, no later pass can find a resource in
        // it. The deletions run after the lock is released, since deleteResource waits for a
        // running pass itself.
        QWriteLocker locker(&refreshLock_);
        resources.swap(resources_);
        containers_.clear();
    }
    // The resources still here are this manager's: they go with it, even
    // where the model that made their items outlives it.
    for (const QMap<QString, BaseResource*>& map : qAsConst(resources)) {
        for (BaseResource* resource : map)
            BaseResource::deleteResource(resource);
    }
}

BaseResource* ViewManager::resource(ResourceType type, const QString& uniqueName) const
{
    // Needs no lock in the GUI thread, where the maps are changed; reading beside a pass that also
    // only reads is fine. An unknown type gives an empty inner map and so null.
    return resources_.value(type).value(uniqueName, nullptr);
}

BaseContainer* ViewManager::container(ResourceType type, const QString& name) const
{
    return containers_.value(type).value(name, nullptr);
}

void ViewManager::createFirstWindow()
{
    modelManager_->windowModel()->addNew(nullptr, WindowItem::Window);
}

void ViewManager::handleNewContainerNeeded(ResourceType type, const QString& windowName)
{
    BaseContainerModel* table = modelManager_->containerModels().value(type, nullptr);
    if (!table)
        return;
    // A refused row (the table is full) has been reported to the user.
    auto* item = qobject_cast<BaseContainerItem*>(table->appendNewItem(nullptr));
    if (!item)
        return;
    // Only the item is told its window. The widget is placed by handleContainerMoved, when the
    // model announces the move.
    item->setData(BaseContainerItem::WindowColumn, windowName);
    // Counted after the append: 1 means the table was empty before, so this container becomes the
    // default. With 2 or more rows the default is left alone.
    if (table->rowCount() == 1)
        table->setDefaultContainerName(item->name());
}

void ViewManager::handleResourceCreated(ResourceType type, BaseResourceItem* item)
{
    if (!item)
        return;
    // An item "Speed" that belongs to "Nav" gets the key "NavSpeed". The deleted and moved signals
    // must carry this same string, or their lookups find nothing.
    const QString key = item->belong() + item->name();
    // A producer that asks for its resource again announces it again: the
    // object shown for that very item stays (a second one would be placed
    // while the first went on showing, never refreshed again).
    if (BaseResource* shown = resource(type, key)) {
        if (shown->item() == item)
            return;
    }
    BaseResource* object = createResource(type, item, this);
    if (!object) {
        zCritical().noquote() << "no resource object for type" << int(type) << key;
        return;
    }
    // Done before the object enters the map, so the chart refresh thread cannot meet one that is
    // half set up.
    object->initSettings();
    QWriteLocker locker(&refreshLock_);
    resources_[type].insert(key, object);
}

void ViewManager::handleResourceDeleted(ResourceType type, QString uniqueName)
{
    BaseResource* resource = nullptr;
    {
        // Waits until running passes have ended. After the take no new pass can find the resource,
        // so it can be deleted outside this lock.
        QWriteLocker locker(&refreshLock_);
        auto typeIt = resources_.find(type);
        if (typeIt == resources_.end())
            return;
        resource = typeIt->take(uniqueName);
    }
    // Waits for a pass that still uses it.
    BaseResource::deleteResource(resource);
}

void ViewManager::handleResourceMoved(ResourceType type, QString resourceName, QString oldContainerName,
                                      QString newContainerName)
{
    BaseResource* object = resource(type, resourceName);
    if (!object)
        return;
    // An empty name stands for no container: from "" to "C1" only adds, from "C1" to "" only
    // removes. Removing comes first, so the old container has let go before the new one takes the
    // object.
    if (BaseContainer* from = oldContainerName.isEmpty() ? nullptr : container(type, oldContainerName))
        from->removeResource(object);
    if (BaseContainer* to = newContainerName.isEmpty() ? nullptr : container(type, newContainerName))
        to->addResource(object);
}

void ViewManager::handleContainerCreated(ResourceType type, BaseContainerItem* item)
{
    if (!item)
        return;
    BaseContainer* widget = createContainer(type, item);
    if (!widget) {
        zCritical().noquote() << "no container widget for type" << int(type) << item->name();
        return;
    }
    const QString name = item->name();
    // No write lock here, unlike for resources_: refreshPass never walks this map.
    containers_[type].insert(name, widget);
    // A container that goes with its window (one deleted while still
    // holding it) must not stay in the map.
    connect(widget, &QObject::destroyed, this, [this, type, name, widget] {
        // By the time destroyed is emitted the widget is no more than a QObject, so the handler
        // works with the captured type, name and address. The address check spares another
        // container that has since taken the same name.
        auto typeIt = containers_.find(type);
        if (typeIt != containers_.end() && typeIt->value(name) == widget)
            typeIt->remove(name);
    });
    // Comes last, so a move announced while the settings are applied already finds the widget by
    // its name.
    widget->initSettings();
}

void ViewManager::handleContainerDeleted(ResourceType type, QString containerName)
{
    auto typeIt = containers_.find(type);
    // A container that went with its window was taken out by the destroyed handler, so a deletion
    // announced afterwards ends here and nothing is deleted twice.
    if (typeIt == containers_.end() || !typeIt->contains(containerName)) {
        zCritical().noquote() << "try to delete container not existed:" << int(type) << containerName;
        return;
    }
    BaseContainer* widget = typeIt->take(containerName);
    disconnect(widget, &QObject::destroyed, this, nullptr);
    delete widget;
}

void ViewManager::handleContainerMoved(ResourceType type, QString containerName, QString oldWindowName,
                                       QString newWindowName)
{
    BaseContainer* widget = container(type, containerName);
    if (!widget)
        return;
    windowView_->handleContainerMoved(widget, oldWindowName, newWindowName);
}

void ViewManager::updateGuiPart()
{
    refreshPass({ResourceType::Data});
}

void ViewManager::updateNonGuiPart()
{
    // Each type createResource knows is in just one of the two passes, so two threads do not
    // refresh the same resource. A new type must join one of the lists, or its marks are never
    // looked at.
    refreshPass({ResourceType::Line, ResourceType::Scatter, ResourceType::Attitude, ResourceType::Scatter3D});
}

void ViewManager::refreshPass(std::initializer_list<ResourceType> types)
{
    // Held for the whole pass. Both passes can read side by side, but handleDataChanged must not
    // lead to a resource being created or deleted in this same thread: the write lock would wait
    // for this read lock for ever.
    QReadLocker locker(&refreshLock_);
    // Declared after the locker, so it is destroyed before the read lock is released.
    const BaseResource::HandOverBatch batch;
    for (ResourceType type : types) {
        const QMap<QString, BaseResource*> map = resources_.value(type);
        for (BaseResource* resource : map) {
            BaseResourceItem* item = resource->item();
            // An invisible resource, or one whose container is hidden, keeps
            // its mark until it is shown again.
            if (!item->isUpdated() || !item->isVisible() || !resource->isContainerShown())
                continue;
            // Cleared before the data is handled: a mark the producer sets during
            // handleDataChanged then survives and brings another refresh. Cleared afterwards, that
            // mark would be lost and the newest data would stay undrawn.
            item->setUpdated(false);
            resource->handleDataChanged();
        }
    }
}
