// One model/view pair per protocol: made when its protocol first becomes
// current, shown in the stacked widget, answering currentModelManager(),
// followed by the refresh, and written to model_data/<protocol>.ini when the
// program ends, from where the next start restores it.
#include "ModelView/Model/Resource/dataresourceitem.h"
#include "ModelView/Model/Resource/datawidgetbasefactory.h"
#include "ModelView/View/Container/volatilecombobox.h"
#include "ModelView/View/Refresh/chartrefreshmanager.h"
#include "ModelView/View/Refresh/commonrefreshmanager.h"
#include "ModelView/View/Refresh/datarefreshmanager.h"
#include "ModelView/View/Resource/datawidgetbase.h"
#include "ModelView/View/currentmodelmanager.h"
#include "ModelView/View/modelviewmanagers.h"
#include "common/zcolorschememanager.h"
#include "common/zthreadmanager.h"
#include "layoutfixture.h"
#include "testenvironment.h"

#include <QAction>
#include <QLoggingCategory>
#include <QMenu>
#include <QSettings>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

namespace {
const QList<ResourceType> kTypes {ResourceType::Data, ResourceType::Line, ResourceType::Scatter};

int updates = 0;
class CountingWindow : public DataWidgetBase
{
public:
    using DataWidgetBase::DataWidgetBase;
    void updateData() override { ++updates; }
};
class CountingFactory : public DataWidgetBaseFactory
{
public:
    DataWidgetBase* createWidget(DataResourceItem*, QWidget* parent) override { return new CountingWindow(parent); }
};

// What the user sees of a layout: the tree, and per window its tabs (in
// name order) and its current tab.
QStringList seen(WindowView* view)
{
    QStringList lines {viewShape(view)};
    for (SplitableWindow* window : view->windows()) {
        QStringList tabs = tabTexts(window);
        tabs.sort();
        auto* current = qobject_cast<BaseContainer*>(window->tabWidget()->currentWidget());
        lines << window->nameLabel()->text() + ": " + tabs.join(", ") + " | " + (current ? current->title() : "");
    }
    return lines;
}

WindowView* currentView(ModelViewManagers* managers)
{
    return managers->currentManager() ? managers->currentManager()->viewManager()->windowView() : nullptr;
}

// The interval and state of a refresh manager's timer, read in its thread.
QPair<int, bool> timerState(ViewRefreshManager* manager)
{
    QPair<int, bool> state;
    QMetaObject::invokeMethod(
        manager, [&] { state = {manager->timer()->interval(), manager->timer()->isActive()}; },
        manager->thread() == QThread::currentThread() ? Qt::DirectConnection : Qt::BlockingQueuedConnection);
    return state;
}
} // namespace

class TestModelViewManagers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false\ndefault.info=false"));
        ZPathLocal::init();
        ZColorSchemeManager::createInstance(ZPathLocal::kColorScheme, this)->applyColorScheme(QString());
        ZThreadManager::createInstance(this)->startAll();
    }

    void cleanup() { delete ModelViewManagers::me; }

    // Before a protocol is set there is no pair: no model to publish into,
    // and the menu's actions do nothing.
    void nothingIsCurrentAtFirst()
    {
        ModelViewManagers* managers = createManagers();
        QCOMPARE(ModelViewManagers::createInstance(nullptr), managers);
        QVERIFY(CommonRefreshManager::me);
        QCOMPARE(CommonRefreshManager::me->parent(), managers);
        QCOMPARE(managers->dataRefreshManager()->parent(), managers);
        QCOMPARE(managers->chartRefreshManager()->thread(),
                 ZThreadManager::me->threadOf(ZThreadManager::kThreadChartRefresh));
        QCOMPARE(managers->menu()->title(), QString("ModelView"));
        QCOMPARE(managers->menu()->actions(),
                 QList<QAction*>({managers->settingsAction(), managers->newWindowAction()}));
        QCOMPARE(managers->settingsAction()->text(), QString("Settings"));
        QCOMPARE(managers->newWindowAction()->text(), QString("New Window"));
        QVERIFY(!timerState(managers->dataRefreshManager()).second);
        QVERIFY(!timerState(managers->chartRefreshManager()).second);

        managers->settingsAction()->trigger();
        managers->newWindowAction()->trigger();
        QVERIFY(!managers->currentManager());
        QVERIFY(!currentModelManager());
        QVERIFY(currentProtocolName().isEmpty());
        QCOMPARE(managers->stackedWidget()->count(), 0);

        delete managers;
        QVERIFY(!ModelViewManagers::me);
        QVERIFY(!CommonRefreshManager::me);
    }

    // A layout built by the user is written at exit and is what the next
    // start shows, down to each window's current tab.
    void layoutComesBackAtTheNextStart()
    {
        QFile::remove(layoutFile("Zolta_Persist"));
        ModelViewManagers* managers = createManagers();
        expectMissingTables(kTypes.size());
        managers->setCurrentManager("Zolta_Persist", kTypes);
        QCOMPARE(currentProtocolName(), QString("Zolta_Persist"));
        QCOMPARE(currentModelManager(), managers->currentManager()->modelManager());
        WindowView* view = currentView(managers);
        QCOMPARE(managers->stackedWidget()->currentWidget(), view);
        QVERIFY(timerState(managers->dataRefreshManager()).second);
        QVERIFY(timerState(managers->chartRefreshManager()).second);

        // a second window beside the first, a split of it, a container
        // moved over and a new one, a tab clicked
        managers->newWindowAction()->trigger();
        QCOMPARE(anonymous(viewShape(view)), QString("W,W"));
        auto* first = qobject_cast<SplitableWindow*>(view->rootLayout()->itemAt(0)->widget());
        auto* second = qobject_cast<SplitableWindow*>(view->rootLayout()->itemAt(1)->widget());
        second->verticalSplitAction()->trigger();
        QCOMPARE(anonymous(viewShape(view)), QString("W,V(W,W)"));
        ViewManager* settings = managers->currentManager()->viewManager();
        BaseContainer* line = settings->containers().value(ResourceType::Line).first();
        emit line->windowBox()->textActivated(second->nameLabel()->text());
        second->newContainerMenu()->actions().at(2)->trigger(); // "2D"
        QTabBar* bar = first->tabWidget()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
        QTabBar* secondBar = second->tabWidget()->tabBar();
        QTest::mouseClick(secondBar, Qt::LeftButton, {}, secondBar->tabRect(0).center());
        const QStringList before = seen(view);

        managers->settingsAction()->trigger();
        QVERIFY(settings->isVisible());
        QVERIFY(settings->isWindow());

        delete managers;
        QVERIFY(QFile::exists(layoutFile("Zolta_Persist")));
        QVERIFY(!currentModelManager());

        managers = createManagers();
        managers->setCurrentManager("Zolta_Persist", kTypes);
        view = currentView(managers);
        view->show();
        QCOMPARE(seen(view), before);
        QVERIFY(!managers->currentManager()->viewManager()->isVisible());
    }

    // Switching protocol shows the other pair's layout; switching back shows
    // the first one as it was, without reading its file again; the refresh
    // follows the current pair; every file is written at exit.
    void switchingShowsTheOtherLayout()
    {
        QFile::remove(layoutFile("Zolta_A"));
        QFile::remove(layoutFile("Zolta_B"));
        ModelViewManagers* managers = createManagers();
        expectMissingTables(kTypes.size());
        managers->setCurrentManager("Zolta_A", kTypes);
        // On screen, as in the program: a pass draws only shown containers.
        managers->stackedWidget()->show();
        ModelViewManager* a = managers->currentManager();
        WindowView* viewA = currentView(managers);
        managers->newWindowAction()->trigger();
        const QStringList layoutA = seen(viewA);
        updates = 0;
        auto* dataA = qobject_cast<DataResourceItem*>(
            currentModelManager()->getResourceItem(ResourceType::Data, "A", "window", true, new CountingFactory));
        QVERIFY(dataA);
        managers->dataRefreshManager()->setFrequency(1000);
        QTRY_VERIFY(updates > 0); // new items start marked
        QTRY_VERIFY(!dataA->isUpdated());

        // the same protocol again: nothing, whatever the kinds
        managers->setCurrentManager("Zolta_A", {ResourceType::Data});
        QCOMPARE(managers->managerNames(), QStringList({"Zolta_A"}));
        QCOMPARE(managers->currentManager(), a);

        expectMissingTables(2);
        managers->setCurrentManager("Zolta_B", {ResourceType::Data, ResourceType::Line});
        ModelViewManager* b = managers->currentManager();
        QVERIFY(b != a);
        QCOMPARE(currentProtocolName(), QString("Zolta_B"));
        QCOMPARE(currentModelManager(), b->modelManager());
        QCOMPARE(managers->stackedWidget()->count(), 2);
        QCOMPARE(managers->stackedWidget()->currentWidget(), b->viewManager()->windowView());
        QCOMPARE(managers->dataRefreshManager()->currentViewManager(), b->viewManager());
        QCOMPARE(managers->chartRefreshManager()->currentViewManager(), b->viewManager());
        QCOMPARE(anonymous(seen(currentView(managers)).first()), QString("W"));
        QCOMPARE(actionTexts(currentView(managers)->windows().first()), QStringList({"Data", "Line"}));
        // the former pair is no longer refreshed
        const int before = updates;
        dataA->setUpdated(true);
        QTest::qWait(50);
        QCOMPARE(updates, before);
        QVERIFY(dataA->isUpdated());

        // back to A: not read again, shown as it was
        QFile file(layoutFile("Zolta_A"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Window]\nWindow=garbage\n");
        file.close();
        managers->setCurrentManager("Zolta_A", kTypes);
        QCOMPARE(managers->currentManager(), a);
        QCOMPARE(currentView(managers), viewA);
        QCOMPARE(managers->stackedWidget()->currentWidget(), viewA);
        QCOMPARE(seen(viewA), layoutA);
        QCOMPARE(managers->dataRefreshManager()->currentViewManager(), a->viewManager());
        QTRY_VERIFY(!dataA->isUpdated());

        delete managers;
        for (const QString& name : {QString("Zolta_A"), QString("Zolta_B")}) {
            QSettings layout(layoutFile(name), QSettings::IniFormat);
            QVERIFY2(layout.value("Window/Window").toString().contains("WindowModel"), qPrintable(name));
        }
    }

private:
    // As at start-up, where the settings page gives the rates.
    static ModelViewManagers* createManagers()
    {
        ModelViewManagers* managers = ModelViewManagers::createInstance(nullptr);
        managers->dataRefreshManager()->setFrequency(10);
        managers->chartRefreshManager()->setFrequency(30);
        return managers;
    }

    static QStringList actionTexts(SplitableWindow* window)
    {
        QStringList texts;
        for (QAction* action : window->newContainerMenu()->actions())
            texts << action->text();
        return texts;
    }
};

ZTEST_MAIN(TestModelViewManagers)
#include "tst_modelviewmanagers.moc"
