#pragma once

#include "ModelView/Model/resourcetype.h"
#include "ModelView/View/Refresh/chartrefreshmanager.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>

class DataRefreshManager;
class ModelManager;
class ModelViewManager;
class QAction;
class QMenu;
class QStackedWidget;

// One model/view pair per protocol name. A pair is made the first time its
// protocol becomes current and lives until the end; the current pair's
// window view is shown in the stacked widget (the main window's model/view
// area), the data and chart refresh follow it, and its model is the one
// every producer publishes into (currentModelManager()). Each pair writes
// its layout file when this object is deleted.
//
// The map and the current name change only in the GUI thread; the current
// model and name are read from any thread through the providers of
// currentmodelmanager.h, which this object installs.
class ModelViewManagers : public QObject
{
    Q_OBJECT
public:
    static ModelViewManagers* me;
    static ModelViewManagers* createInstance(QObject* parent = nullptr);
    // Stops the data and common refresh, detaches the chart refresh and
    // deletes every pair (each saves its layout file).
    ~ModelViewManagers() override;

    QStackedWidget* stackedWidget() const { return stackedWidget_; }
    QMenu* menu() const { return menu_; }
    QAction* settingsAction() const { return settingsAction_; }
    QAction* newWindowAction() const { return newWindowAction_; }
    DataRefreshManager* dataRefreshManager() const { return dataRefreshManager_; }
    // Null once the chart refresh thread has ended (it is deleted there).
    ChartRefreshManager* chartRefreshManager() const { return chartRefreshManager_.data(); }

    // The name of the current pair, empty until the first protocol is set.
    QString currentName() const;
    // The current pair, or null.
    ModelViewManager* currentManager() const;
    ModelViewManager* manager(const QString& name) const { return managers_.value(name, nullptr); }
    QStringList managerNames() const { return managers_.keys(); }
    // Writes every pair's layout file now (the pairs stay).
    void saveLayouts() const;

public slots:
    // Makes the protocol's pair current, making it (and loading its layout
    // file with the given resource types) the first time; nothing when it
    // is current already.
    void setCurrentManager(QString managerName, QList<ResourceType> neededTypes);

private:
    explicit ModelViewManagers(QObject* parent);

    QMap<QString, ModelViewManager*> managers_;
    QStackedWidget* stackedWidget_;
    QMenu* menu_;
    QString currentName_; // guarded by nameMutex_ for readers in other threads
    DataRefreshManager* dataRefreshManager_;
    QPointer<ChartRefreshManager> chartRefreshManager_;

    QAction* settingsAction_ = nullptr;
    QAction* newWindowAction_ = nullptr;
    mutable QMutex nameMutex_;
    std::atomic<ModelManager*> currentModel_{nullptr};
};
