// Timed refresh: the intervals the rates give, timers handled in the
// manager's own thread, passes that redraw only visible resources marked
// changed, and the common refresh of decoder-owned windows.
#include "ModelView/Model/Resource/dataresourceitem.h"
#include "ModelView/Model/Resource/datawidgetbasefactory.h"
#include "ModelView/Model/Resource/lineresourceitem.h"
#include "ModelView/View/Refresh/chartrefreshmanager.h"
#include "ModelView/View/Refresh/commonrefreshmanager.h"
#include "ModelView/View/Refresh/datarefreshmanager.h"
#include "ModelView/View/Resource/datawidgetbase.h"
#include "ModelView/View/Resource/lineresource.h"
#include "ModelView/View/specialdataresourceitem.h"
#include "common/zcolorschememanager.h"
#include "common/zthreadmanager.h"
#include "layoutfixture.h"
#include "testenvironment.h"

#include <QLoggingCategory>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <memory>

namespace {
QMap<QString, int> updates; // data windows by resource name
class CountingWindow : public DataWidgetBase
{
public:
    CountingWindow(const QString& name, QWidget* parent)
        : DataWidgetBase(parent)
        , name_(name)
    {
    }
    void updateData() override { ++updates[name_]; }

private:
    QString name_;
};
class CountingFactory : public DataWidgetBaseFactory
{
public:
    DataWidgetBase* createWidget(DataResourceItem* item, QWidget* parent) override
    {
        return new CountingWindow(item->name(), parent);
    }
};

class Special : public SpecialDataResourceItem
{
public:
    using SpecialDataResourceItem::SpecialDataResourceItem;
    void handleResourceGenerated() override
    {
        ++generated;
        generatedIn = QThread::currentThread();
    }
    void handleResourceUpdated() override
    {
        ++refreshed;
        // data arriving while the refresh runs
        if (markDuringRefresh)
            isUpdated_ = true;
    }
    int generated = 0;
    int refreshed = 0;
    bool markDuringRefresh = false;
    QThread* generatedIn = nullptr;
};

// Runs fn in the object's thread and waits for it.
template <typename Fn>
void inThreadOf(QObject* object, Fn fn)
{
    QMetaObject::invokeMethod(object, fn,
                              object->thread() == QThread::currentThread() ? Qt::DirectConnection
                                                                           : Qt::BlockingQueuedConnection);
}

void runTimeout(ViewRefreshManager* manager)
{
    inThreadOf(manager, [manager] { QMetaObject::invokeMethod(manager, "handleTimeout", Qt::DirectConnection); });
}
} // namespace

class TestRefresh : public QObject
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

    void init() { updates.clear(); }

    void frequencyGivesTheInterval_data()
    {
        QTest::addColumn<int>("frequency");
        QTest::addColumn<int>("interval");
        QTest::newRow("data default") << 10 << 100;
        QTest::newRow("chart default") << 30 << 33;
        QTest::newRow("120") << 120 << 8;
        QTest::newRow("1") << 1 << 1000;
        QTest::newRow("1000") << 1000 << 1;
        QTest::newRow("0 refused") << 0 << 250;
        QTest::newRow("1001 refused") << 1001 << 250;
        QTest::newRow("negative refused") << -5 << 250;
    }
    // The chart manager lives in the chart refresh thread: the setters only
    // signal, and its timer changes there.
    void frequencyGivesTheInterval()
    {
        QFETCH(int, frequency);
        QFETCH(int, interval);
        DataRefreshManager data;
        auto* chart = new ChartRefreshManager;
        ZThreadManager::moveObjectToThread(chart, ZThreadManager::kThreadChartRefresh);
        std::unique_ptr<ChartRefreshManager, void (*)(ChartRefreshManager*)> guard(
            chart, [](ChartRefreshManager* m) { QMetaObject::invokeMethod(m, "deleteLater"); });
        QVERIFY(!data.timer()->isActive());
        QCOMPARE(data.timer()->timerType(), Qt::PreciseTimer);

        for (ViewRefreshManager* manager : {static_cast<ViewRefreshManager*>(&data),
                                            static_cast<ViewRefreshManager*>(chart)}) {
            manager->setFrequency(4);
            if (interval == 250)
                QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QString("frequency <=0 \\|\\| frequency >1000 %1$")
                                                                          .arg(frequency)));
            manager->setFrequency(frequency);
            manager->setRefreshEnabled(true);
            int seen = -1;
            bool active = false;
            inThreadOf(manager, [&] {
                seen = manager->timer()->interval();
                active = manager->timer()->isActive();
            });
            QCOMPARE(seen, interval);
            QVERIFY(active);
            manager->setRefreshEnabled(false);
            inThreadOf(manager, [&] { active = manager->timer()->isActive(); });
            QVERIFY(!active);
        }
    }

    // A pass redraws the resources of its kinds that are visible and marked
    // changed, clears their marks, and leaves hidden ones marked until they
    // are shown again.
    void passesRedrawVisibleChangedResources()
    {
        LayoutFixture f("Passes");
        auto data = [&](const QString& name) {
            return qobject_cast<DataResourceItem*>(
                f.model()->getResourceItem(ResourceType::Data, "P", name, true, new CountingFactory));
        };
        DataResourceItem* a = data("A");
        DataResourceItem* b = data("B");
        auto* l1 = qobject_cast<LineResourceItem*>(f.model()->getResourceItem(ResourceType::Line, "P", "A"));
        auto* l2 = qobject_cast<LineResourceItem*>(f.model()->getResourceItem(ResourceType::Line, "P", "B"));
        ViewManager* vm = f.viewManager();
        QCOMPARE(vm->resources().value(ResourceType::Data).size(), 2);
        QCOMPARE(vm->resources().value(ResourceType::Line).size(), 2);

        // new items start marked: the first pass draws them before any value
        vm->updateGuiPart();
        QCOMPARE(updates, (QMap<QString, int>{{"A", 1}, {"B", 1}}));
        QVERIFY(!a->isUpdated() && !b->isUpdated());
        QVERIFY(l1->isUpdated() && l2->isUpdated()); // not the data pass's kind
        vm->updateGuiPart();
        QCOMPARE(updates, (QMap<QString, int>{{"A", 1}, {"B", 1}}));

        b->setData(BaseResourceItem::VisibleColumn, false);
        a->setUpdated(true);
        b->setUpdated(true);
        vm->updateGuiPart();
        QCOMPARE(updates, (QMap<QString, int>{{"A", 2}, {"B", 1}}));
        QVERIFY(b->isUpdated());
        b->setData(BaseResourceItem::VisibleColumn, true);
        vm->updateGuiPart();
        QCOMPARE(updates, (QMap<QString, int>{{"A", 2}, {"B", 2}}));

        // the chart pass, in its own thread, under the shared lock
        auto* chart = new ChartRefreshManager;
        ZThreadManager::moveObjectToThread(chart, ZThreadManager::kThreadChartRefresh);
        chart->setCurrentViewManager(vm);
        l2->setData(BaseResourceItem::VisibleColumn, false);
        for (double v : {1.0, 2.0, 3.0}) {
            l1->setData(LineResourceItem::ValueColumn, v);
            l2->setData(LineResourceItem::ValueColumn, v);
        }
        // Its container in a tab behind the data one: nothing is drawn, the
        // marks stay until it is shown.
        BaseContainer* lines = f.container(ResourceType::Line);
        BaseContainer* dataContainer = f.container(ResourceType::Data);
        QVERIFY(lines && dataContainer);
        f.onlyWindow()->tabWidget()->setCurrentWidget(dataContainer);
        QVERIFY(!lines->isVisible());
        runTimeout(chart);
        QVERIFY(l1->isUpdated());
        QCOMPARE(qobject_cast<LineResource*>(vm->resource(ResourceType::Line, "PA"))->lineSeries()->count(), 0);
        f.onlyWindow()->tabWidget()->setCurrentWidget(lines);
        QVERIFY(lines->isVisible());
        runTimeout(chart);
        QVERIFY(!l1->isUpdated());
        QVERIFY(l2->isUpdated());
        auto* series1 = qobject_cast<LineResource*>(vm->resource(ResourceType::Line, "PA"))->lineSeries();
        auto* series2 = qobject_cast<LineResource*>(vm->resource(ResourceType::Line, "PB"))->lineSeries();
        // What the pass drew reaches the GUI thread as one call, applied in
        // one turn of it, so that the chart is repainted once for the pass.
        QCoreApplication::sendPostedEvents(qApp, QEvent::MetaCall);
        QCOMPARE(series1->count(), 3);
        QCOMPARE(series1->at(2), QPointF(2, 3.0));
        QCOMPARE(series2->count(), 0);
        QCOMPARE(updates, (QMap<QString, int>{{"A", 2}, {"B", 2}})); // not the chart pass's kind

        // without a view manager a tick does nothing
        chart->setCurrentViewManager(nullptr);
        l1->setData(LineResourceItem::ValueColumn, 4.0);
        runTimeout(chart);
        QVERIFY(l1->isUpdated());
        QMetaObject::invokeMethod(chart, "deleteLater");
    }

    // The data refresh runs the current view manager's pass on its ticks;
    // a view manager set meanwhile is used from the next tick on.
    void timedPassesFollowTheViewManager()
    {
        LayoutFixture f("Timed");
        LayoutFixture other("TimedOther");
        auto* item = qobject_cast<DataResourceItem*>(
            f.model()->getResourceItem(ResourceType::Data, "P", "T", true, new CountingFactory));
        DataRefreshManager manager;
        manager.setFrequency(200);
        manager.setRefreshEnabled(true);
        QTest::qWait(30);
        QCOMPARE(updates.value("T"), 0); // no view manager yet
        manager.setCurrentViewManager(f.viewManager());
        QTRY_COMPARE(updates.value("T"), 1);
        item->setUpdated(true);
        QTRY_COMPARE(updates.value("T"), 2);
        manager.setCurrentViewManager(other.viewManager());
        item->setUpdated(true);
        QTest::qWait(30);
        QCOMPARE(updates.value("T"), 2);
        QVERIFY(item->isUpdated());
    }

    // A producer publishes new resources and writes them while the chart
    // refresh runs in its thread as fast as it can: every resource is
    // filed, drawn, and no pass trips over the maps changing.
    void chartRefreshWhileResourcesArrive()
    {
        LayoutFixture f("Arrive", {ResourceType::Line});
        auto* chart = new ChartRefreshManager;
        ZThreadManager::moveObjectToThread(chart, ZThreadManager::kThreadChartRefresh);
        chart->setCurrentViewManager(f.viewManager());
        chart->setFrequency(1000);
        chart->setRefreshEnabled(true);
        constexpr int kCount = 150;
        QList<LineResourceItem*> items;
        std::unique_ptr<QThread> producer(QThread::create([&] {
            for (int i = 0; i < kCount; ++i) {
                items << qobject_cast<LineResourceItem*>(
                    f.model()->getResourceItem(ResourceType::Line, "P", QString::number(i)));
                for (LineResourceItem* item : qAsConst(items))
                    item->setData(LineResourceItem::ValueColumn, double(i));
                QThread::usleep(200);
            }
        }));
        producer->start();
        while (!producer->isFinished())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QTRY_COMPARE(f.viewManager()->resources().value(ResourceType::Line).size(), kCount);
        for (LineResourceItem* item : qAsConst(items))
            QTRY_VERIFY(!item->isUpdated());
        auto* last = qobject_cast<LineResource*>(
            f.viewManager()->resource(ResourceType::Line, "P" + QString::number(kCount - 1)));
        QTRY_COMPARE(last->lineSeries()->count(), 1);
        QCOMPARE(f.container(ResourceType::Line)->resources().size(), kCount);
        chart->setCurrentViewManager(nullptr);
        QMetaObject::invokeMethod(chart, "deleteLater");
    }

    // Special items: made in any thread, built in the GUI thread, refreshed
    // once per tick while marked.
    void specialItems()
    {
        QObject owner;
        CommonRefreshManager* manager = CommonRefreshManager::createInstance(&owner);
        QCOMPARE(CommonRefreshManager::createInstance(nullptr), manager);
        Special first;
        std::unique_ptr<Special> second;
        std::unique_ptr<QThread> worker(QThread::create([&] {
            second = std::make_unique<Special>();
            second->moveToThread(nullptr);
            second->generateResource();
        }));
        worker->start();
        worker->wait();
        second->moveToThread(QThread::currentThread());
        QCOMPARE(manager->itemCount(), 2);
        QTRY_COMPARE(second->generated, 1);
        QCOMPARE(second->generatedIn, QThread::currentThread());
        first.generateResource();
        QCOMPARE(first.generated, 1); // at once in the GUI thread

        QVERIFY(!first.isUpdated_ && !second->isUpdated_);
        first.isUpdated_ = true;
        first.isUpdated_ = true;
        runTimeout(manager);
        runTimeout(manager);
        QCOMPARE(first.refreshed, 1);
        QCOMPARE(second->refreshed, 0);
        QVERIFY(!first.isUpdated_);

        // the timer drives the same pass
        manager->setFrequency(500);
        manager->setRefreshEnabled(true);
        second->setUpdated(true);
        QTRY_COMPARE(second->refreshed, 1);
        QVERIFY(!second->isUpdated());

        // data marked during a refresh is not lost: the next pass takes it
        manager->setRefreshEnabled(false);
        second->markDuringRefresh = true;
        second->isUpdated_ = true;
        runTimeout(manager);
        QCOMPARE(second->refreshed, 2);
        QVERIFY(second->isUpdated());
        second->markDuringRefresh = false;
        runTimeout(manager);
        QCOMPARE(second->refreshed, 3);
        QVERIFY(!second->isUpdated());

        second.reset();
        QCOMPARE(manager->itemCount(), 1);
        delete manager;
        QVERIFY(!CommonRefreshManager::me);
        // an item that outlives the manager leaves it alone
        first.isUpdated_ = true;
    }
};

ZTEST_MAIN(TestRefresh)
#include "tst_refresh.moc"
