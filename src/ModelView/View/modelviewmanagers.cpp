/*
 * Keeps one model/view pair per protocol name and switches the program between them. A switch
 * makes the pair on first use, then hands its model to the provider callbacks, its window view to
 * the stacked widget and its view manager to the data and chart refresh managers. Pairs outlive a
 * switch away, so coming back to a protocol reuses them. The name is behind a mutex and the model
 * pointer is atomic, because other threads may ask for both; the map of pairs has no lock.
 */
#include "ModelView/View/modelviewmanagers.h"

#include "ModelView/Model/modelmanager.h"
#include "ModelView/View/Refresh/chartrefreshmanager.h"
#include "ModelView/View/Refresh/commonrefreshmanager.h"
#include "ModelView/View/Refresh/datarefreshmanager.h"
#include "ModelView/View/Window/windowview.h"
#include "ModelView/View/currentmodelmanager.h"
#include "ModelView/View/modelviewmanager.h"
#include "ModelView/View/viewmanager.h"
#include "common/zpathlocal.h"
#include "common/zthreadmanager.h"

#include <QAction>
#include <QLayout>
#include <QMenu>
#include <QStackedWidget>
#include <QThread>

ModelViewManagers* ModelViewManagers::me = nullptr;

ModelViewManagers* ModelViewManagers::createInstance(QObject* parent)
{
    // Once an instance exists, later calls return it and ignore their parent.
    if (!me)
        me = new ModelViewManagers(parent);
    return me;
}

ModelViewManagers::ModelViewManagers(QObject* parent)
    : QObject(parent)
    , stackedWidget_(new QStackedWidget(nullptr))
    , menu_(new QMenu(tr("ModelView")))
{
    stackedWidget_->layout()->setContentsMargins(0, 0, 0, 0);
    CommonRefreshManager::createInstance(this);
    dataRefreshManager_ = new DataRefreshManager(this);
    // Made without a parent, because a QObject that has one cannot be moved to another thread.
    chartRefreshManager_ = new ChartRefreshManager(nullptr);
    ZThreadManager::moveObjectToThread(chartRefreshManager_, ZThreadManager::kThreadChartRefresh);

    settingsAction_ = menu_->addAction(tr("Settings"));
    newWindowAction_ = menu_->addAction(tr("New Window"));
    connect(settingsAction_, &QAction::triggered, this,
            [this] {
                if (ModelViewManager* current = currentManager())
                    current->viewManager()->setVisible(true);
            },
            Qt::DirectConnection);
    connect(newWindowAction_, &QAction::triggered, this,
            [this] {
                if (ModelViewManager* current = currentManager())
                    current->viewManager()->createFirstWindow();
            },
            Qt::DirectConnection);

    // Runs on the asking thread, hence an atomic load and no access to managers_. The acquire
    // pairs with the release stores in setCurrentManager().
    setCurrentModelManagerProvider([this] { return currentModel_.load(std::memory_order_acquire); });
    setCurrentProtocolNameProvider([this] { return currentName(); });
}

ModelViewManagers::~ModelViewManagers()
{
    // No producer reaches a model from here on.
    setCurrentModelManagerProvider(nullptr);
    setCurrentProtocolNameProvider(nullptr);

    if (CommonRefreshManager::me)
        CommonRefreshManager::me->setRefreshEnabled(false);
    dataRefreshManager_->setRefreshEnabled(false);
    dataRefreshManager_->setCurrentViewManager(nullptr);
    if (chartRefreshManager_) {
        // Normally its thread has ended and took it along. A chart refresh
        // that still runs finishes its pass before this returns and never
        // starts one on a view manager that is about to go.
        chartRefreshManager_->setCurrentViewManager(nullptr);
        if (chartRefreshManager_->thread() == QThread::currentThread())
            delete chartRefreshManager_.data(); // never moved: no thread manager
    }

    // Each pair saves its layout as it is deleted. This comes before the stacked widget goes,
    // which would delete the window views it took as children.
    for (ModelViewManager* manager : qAsConst(managers_))
        delete manager;
    managers_.clear();
    delete stackedWidget_;
    stackedWidget_ = nullptr;
    delete menu_;
    menu_ = nullptr;
    if (me == this)
        me = nullptr;
}

QString ModelViewManagers::currentName() const
{
    QMutexLocker locker(&nameMutex_);
    return currentName_;
}

ModelViewManager* ModelViewManagers::currentManager() const
{
    // Null when no pair is stored under the current name, so the menu handlers check it. managers_
    // is read unlocked: call this only on the thread that switches protocols.
    return managers_.value(currentName(), nullptr);
}

void ModelViewManagers::setCurrentManager(QString managerName, QList<ResourceType> neededTypes)
{
    if (managerName == currentName())
        return;
    {
        // Held for the assignment only, so a thread asking for the name does not wait while a
        // layout loads.
        QMutexLocker locker(&nameMutex_);
        currentName_ = managerName;
    }
    ModelViewManager* manager = managers_.value(managerName, nullptr);
    if (!manager) {
        // Until its layout is loaded the new protocol has no model to
        // publish into.
        currentModel_.store(nullptr, std::memory_order_release);
        // The name "abc" gives the file "abc.ini" under kModels. The constructor loads the layout,
        // so currentManager() finds this pair only after loading. neededTypes counts only here,
        // not for a pair that already exists.
        manager = new ModelViewManager(ZPathLocal::kModels + QStringLiteral("/") + managerName + QStringLiteral(".ini"),
                                       neededTypes, this);
        managers_.insert(managerName, manager);
        stackedWidget_->addWidget(manager->viewManager()->windowView());
    }
    currentModel_.store(manager->modelManager(), std::memory_order_release);
    stackedWidget_->setCurrentWidget(manager->viewManager()->windowView());

    // The view manager is set before refreshing is enabled, so refreshing starts on the views of
    // this protocol.
    dataRefreshManager_->setCurrentViewManager(manager->viewManager());
    dataRefreshManager_->setRefreshEnabled(true);
    if (chartRefreshManager_) {
        chartRefreshManager_->setCurrentViewManager(manager->viewManager());
        chartRefreshManager_->setRefreshEnabled(true);
    }
}

void ModelViewManagers::saveLayouts() const
{
    // Saves every pair made so far, not just the current one.
    for (ModelViewManager* manager : managers_)
        manager->modelManager()->save();
}
