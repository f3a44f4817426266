#pragma once

#include "ModelView/Model/resourcetype.h"

#include <QMap>
#include <QReadWriteLock>
#include <QString>
#include <QWidget>

class BaseContainer;
class BaseContainerItem;
class BaseResource;
class BaseResourceItem;
class CustomTabWidget;
class ModelManager;
class QPushButton;
class QTabWidget;
class QTreeView;
class WindowView;

// The view side of one protocol's layout. As a window it is the layout
// settings window: the window tree and the container and resource tables of
// the model, and "Activate". As an owner it turns every container item the
// model announces into a container widget and every resource item into a
// resource object, keeps them by type and name, owns the window view that
// shows the containers, and runs the two refresh passes.
//
// It creates, moves and deletes display objects only when the model tells
// it to. Everything but updateNonGuiPart runs in the GUI thread.
class ViewManager : public QWidget
{
    Q_OBJECT
public:
    explicit ViewManager(ModelManager* modelManager, QWidget* parent = nullptr);
    // Deletes the window view (with it the windows and the containers they
    // show); the objects in the maps are not deleted here.
    ~ViewManager() override;

    // The one lock of the refresh passes, shared with the resources: a pass
    // holds it for reading while it uses resources; the resource maps are
    // changed, and resources deleted, under its write side.
    static QReadWriteLock& refreshLock_;

    // Refresh pass of the data resources (GUI thread).
    void updateGuiPart();
    // Refresh pass of the chart resources (chart refresh thread).
    void updateNonGuiPart();
    // A new window directly under the root.
    void createFirstWindow();

    ModelManager* modelManager() const { return modelManager_; }
    WindowView* windowView() const { return windowView_; }
    // Copies of the maps (GUI thread).
    QMap<ResourceType, QMap<QString, BaseResource*>> resources() const { return resources_; }
    QMap<ResourceType, QMap<QString, BaseContainer*>> containers() const { return containers_; }
    BaseResource* resource(ResourceType type, const QString& uniqueName) const;
    BaseContainer* container(ResourceType type, const QString& name) const;

    CustomTabWidget* tabWidget() const { return tabWidget_; }
    QPushButton* activateButton() const { return activateButton_; }
    QTreeView* windowTree() const { return windowTree_; }
    QTabWidget* containerTabs() const { return containerTabs_; }
    QTabWidget* resourceTabs() const { return resourceTabs_; }

public slots:
    void handleResourceCreated(ResourceType type, BaseResourceItem* item);
    void handleResourceDeleted(ResourceType type, QString uniqueName);
    void handleResourceMoved(ResourceType type, QString resourceName, QString oldContainerName,
                             QString newContainerName);
    void handleContainerCreated(ResourceType type, BaseContainerItem* item);
    void handleContainerDeleted(ResourceType type, QString containerName);
    void handleContainerMoved(ResourceType type, QString containerName, QString oldWindowName,
                              QString newWindowName);

private:
    void handleNewContainerNeeded(ResourceType type, const QString& windowName);
    // One pass over the resources of the types, under the read lock.
    void refreshPass(std::initializer_list<ResourceType> types);

    ModelManager* modelManager_;
    QMap<ResourceType, QMap<QString, BaseResource*>> resources_;
    QMap<ResourceType, QMap<QString, BaseContainer*>> containers_;
    WindowView* windowView_;

    CustomTabWidget* tabWidget_ = nullptr;
    QPushButton* activateButton_ = nullptr;
    QTreeView* windowTree_ = nullptr;
    QTabWidget* containerTabs_ = nullptr;
    QTabWidget* resourceTabs_ = nullptr;
};
