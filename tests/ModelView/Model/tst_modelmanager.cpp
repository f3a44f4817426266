// The model manager: publishing resources (also from a worker thread), the
// colour palette, and the protocol's layout file.
#include "ModelView/Model/Container/basecontainermodel.h"
#include "ModelView/Model/Container/linecontaineritem.h"
#include "ModelView/Model/Resource/baseresourcemodel.h"
#include "ModelView/Model/Resource/dataresourceitem.h"
#include "ModelView/Model/Resource/datawidgetbasefactory.h"
#include "ModelView/Model/Resource/lineresourceitem.h"
#include "ModelView/Model/Resource/scattervalue.h"
#include "ModelView/Model/Window/windowmodel.h"
#include "ModelView/Model/modelmanager.h"
#include "common/zpathlocal.h"
#include "testenvironment.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTextCodec>
#include <QSemaphore>
#include <QThread>

#include <atomic>
#include <memory>

namespace {
// The order counts: tests compare this list element by element with resourceTypes(), so a new kind
// has to go where the manager reports it.
const QList<ResourceType> kAllTypes{ResourceType::Data, ResourceType::Line, ResourceType::Scatter,
                                    ResourceType::Attitude, ResourceType::Scatter3D};

// Reads kModels at the time of the call, so it gives a usable path only after initTestCase() has
// run ZPathLocal::init().
QString layoutFile(const QString& protocol)
{
    return ZPathLocal::kModels + "/" + protocol + ".ini";
}

// Builds a layout file holding exactly the given keys. The QSettings object writes its data out at
// the latest when it is destroyed on return, so a manager created afterwards finds the complete
// file.
void writeLayout(const QString& protocol, const QMap<QString, QVariant>& values)
{
    // Without the removal, keys from an earlier run or an earlier data row would survive next to
    // the new ones, since setValue() only replaces the keys it is given.
    QFile::remove(layoutFile(protocol));
    QSettings settings(layoutFile(protocol), QSettings::IniFormat);
    settings.setIniCodec(QTextCodec::codecForName("UTF-8"));
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        settings.setValue(it.key(), it.value());
}

// Renders the window tree as indented text, one line per item, in child order. The default depth
// of -1 marks the root, which gets no line itself; its children arrive with depth 0 and no indent,
// their children with depth 1 and two spaces.
QString describeTree(const WindowItem* item, int depth = -1)
{
    QString text;
    if (depth >= 0)
        text = QString(depth * 2, ' ')
            + QStringLiteral("%1 %2 %3 %4\n").arg(item->type()).arg(item->name()).arg(item->orientation()).arg(item->currentContainer());
    for (const WindowItem* child : item->childItems())
        text += describeTree(child, depth + 1);
    return text;
}

// Sorted, so that two tables with the same rows compare equal even if the rows were added in a
// different order.
QList<QStringList> rowsOf(const BaseModel* table)
{
    QList<QStringList> rows;
    for (BaseItem* item : table->items())
        rows << item->output();
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Everything a layout holds, as texts.
QString describeLayout(const ModelManager& manager)
{
    // The window tree keeps its order while the table rows are sorted, so a changed window order
    // counts as a difference and a changed row order does not.
    QString text = describeTree(manager.windowModel()->root());
    for (BaseContainerModel* table : manager.containerModels()) {
        // The default container is part of the text, so a reload that picks another default shows
        // up in the comparison.
        text += "containers " + table->typeName() + " default " + table->defaultContainerName() + "\n";
        for (const QStringList& row : rowsOf(table))
            text += "  " + row.join('|') + "\n";
    }
    for (BaseResourceModel* table : manager.resourceModels()) {
        text += "resources " + table->typeName() + "\n";
        for (const QStringList& row : rowsOf(table))
            text += "  " + row.join('|') + "\n";
    }
    return text;
}

// Shared by all tests that pass a CountingFactory; each one sets it to 0 just before the calls it
// measures.
int deletedFactories = 0;
// Makes the ownership of a factory visible by counting destructor runs. createWidget() can return
// null because these tests never need a widget.
class CountingFactory : public DataWidgetBaseFactory
{
public:
    ~CountingFactory() override { ++deletedFactories; }
    DataWidgetBase* createWidget(DataResourceItem*, QWidget*) override { return nullptr; }
};

// Must be called before load(). Each ignoreMessage() swallows one matching warning, and a test
// fails if an expected warning does not arrive, so the count has to match the resource tables
// whose version is absent from the file: one per kind the manager handles.
void expectMissingResourceTables(int count)
{
    for (int i = 0; i < count; ++i)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("model version is different"));
}
} // namespace

// Each test uses a layout file name of its own, so no test depends on what another one saved. The
// data rows of the corrupt-file test share a name, but writeLayout() recreates that file for every
// row.
class TestModelManager : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the other slots. The path has to be set up here because every test builds
    // its file name from it.
    void initTestCase()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
        ZPathLocal::init();
        QVERIFY(!ZPathLocal::kModels.isEmpty());
    }

    void missingFileGivesOneWindowAndOneContainerPerKind()
    {
        ModelManager manager(layoutFile("Missing"), kAllTypes);
        // Attached before load(), because the default containers are created and announced during
        // the load.
        QSignalSpy created(&manager, &ModelManager::containerCreated);
        expectMissingResourceTables(5);
        manager.load();
        QCOMPARE(manager.resourceTypes(), kAllTypes);
        const QStringList windows = manager.windowModel()->windowNames();
        QCOMPARE(windows.size(), 1);
        QCOMPARE(created.count(), 5);
        for (BaseContainerModel* table : manager.containerModels()) {
            QCOMPARE(table->rowCount(), 1);
            BaseContainerItem* container = table->containerItem(table->defaultContainerName());
            QVERIFY(container);
            QVERIFY(container->isDefault());
            // With a single window present, every default container has to refer to it; a
            // container naming another window would belong nowhere.
            QCOMPARE(container->windowName(), windows.first());
        }
        for (BaseResourceModel* table : manager.resourceModels())
            QCOMPARE(table->rowCount(), 0);
    }

    void threeDimensionalKindsFollowTheSetting()
    {
        // These keys belong to the kinds that are about to be switched off. Their values are
        // deliberately recognisable, so that the check after save() can tell untouched entries
        // from rewritten ones.
        writeLayout("Flat", {{"Container/Altitude/Version", "9"}, {"Container/3D/Items", "kept;"}});
        // Has to be stored before the manager is constructed: resourceTypes() is checked ahead of
        // load() and must already lack the two switched-off kinds.
        QSettings().setValue("Is3DEnabled", false);
        {
            ModelManager manager(layoutFile("Flat"), kAllTypes);
            QCOMPARE(manager.resourceTypes(), (QList<ResourceType>{ResourceType::Data, ResourceType::Line, ResourceType::Scatter}));
            QCOMPARE(manager.containerModels().keys(), manager.resourceTypes());
            // Asking for a kind the manager does not handle yields null instead of an item, so
            // callers have to check the result.
            QVERIFY(!manager.getResourceItem(ResourceType::Attitude, "P", "a"));
            QVERIFY(!manager.getResourceItem(ResourceType::Scatter3D, "P", "b"));
            deletedFactories = 0;
            // A second manager on the same file that knows lines only. It is neither loaded nor
            // saved, and so cannot disturb the file being tested.
            ModelManager dataless(layoutFile("Flat"), {ResourceType::Line});
            QVERIFY(!dataless.getResourceItem(ResourceType::Data, "P", "d", true, new CountingFactory));
            QCOMPARE(deletedFactories, 1); // a factory without an item is not lost
            // Three rather than five, because only the three remaining kinds have a resource table
            // to warn about.
            expectMissingResourceTables(3);
            manager.load();
            manager.save();
        }
        // The setting lives outside the layout file and would otherwise carry over into the tests
        // that expect all five kinds.
        QSettings().remove("Is3DEnabled");
        QSettings file(layoutFile("Flat"), QSettings::IniFormat);
        QCOMPARE(file.value("Container/Altitude/Version").toString(), QStringLiteral("9"));
        QCOMPARE(file.value("Container/3D/Items").toString(), QStringLiteral("kept;"));
        // Saving writes the tables of the enabled kinds only: no resource version appears for the
        // switched-off kind, while the 2D one below is written.
        QVERIFY(!file.contains("Resource/3D/Version"));
        QCOMPARE(file.value("Resource/2D/Version").toString(), QStringLiteral("1.1.1.2"));
    }

    void publishing()
    {
        ModelManager manager(layoutFile("Publish"), kAllTypes);
        expectMissingResourceTables(5);
        manager.load();
        // The spies start after load(), so their counts cover only the calls made below.
        QSignalSpy created(&manager, &ModelManager::resourceCreated);
        QSignalSpy moved(&manager, &ModelManager::resourceMoved);
        const QString lineDefault = manager.containerModels().value(ResourceType::Line)->defaultContainerName();

        BaseResourceItem* item = manager.getResourceItem(ResourceType::Line, "A", "BC", false);
        QVERIFY(item);
        QVERIFY(!item->isUsed());
        QCOMPARE(created.count(), 0); // not in use: not announced
        // An item is found by its two names joined together: "A" + "BC" and "AB" + "C" both give
        // "ABC", so this call returns the existing item instead of creating a second one.
        QCOMPARE(manager.getResourceItem(ResourceType::Line, "AB", "C", true, nullptr, true), item);
        QVERIFY(!item->isUsed()); // a later call's flag changes nothing
        QVERIFY(item->isFixed());
        // Unlike the used flag, the fixed flag follows the latest call: set by the call above, it
        // is cleared again by this one, which leaves the argument at its default.
        QVERIFY(!manager.getResourceItem(ResourceType::Line, "A", "BC")->isFixed());

        BaseResourceItem* used = manager.getResourceItem(ResourceType::Line, "P", "x");
        // Still one signal in total: the unused item above stayed unannounced even when it was
        // requested again with the flag set.
        QCOMPARE(created.count(), 1);
        QCOMPARE(created.at(0).at(0).value<ResourceType>(), ResourceType::Line);
        QCOMPARE(created.at(0).at(1).value<BaseResourceItem*>(), used);
        QCOMPARE(moved.count(), 1);
        // The fourth signal argument is the container the resource ends up in, here the default
        // one, since a newly published resource has no place of its own yet.
        QCOMPARE(moved.at(0).at(3).toString(), lineDefault);
        QCOMPARE(used->containerName(), lineDefault);

        // Each new chart resource draws the next palette colour; data
        // resources draw none.
        const QList<QColor> palette{QColor(109, 95, 213), QColor(191, 89, 62), QColor(32, 159, 223),
                                    QColor(153, 202, 83), QColor(246, 166, 37), QColor(255, 85, 0)};
        // Resources published earlier in this test have already drawn colours, so the test takes
        // the first scatter colour as its starting point instead of assuming a fixed index.
        const int start = palette.indexOf(manager.getResourceItem(ResourceType::Scatter, "P", "c0")->data(5, Qt::DisplayRole).value<QColor>());
        QVERIFY(start >= 0);
        // Seven steps through six colours force a wrap: with start 2, step 3 gives index 5, step 4
        // gives (2 + 4) % 6 = 0 and step 6 is back at 2. The data resource published in each step
        // would shift the sequence if it drew a colour too.
        for (int i = 1; i <= 7; ++i) {
            manager.getResourceItem(ResourceType::Data, "P", QString("d%1").arg(i));
            const QColor color(manager.getResourceItem(ResourceType::Attitude, "P", QString("c%1").arg(i))->data(5, Qt::DisplayRole).toString());
            QCOMPARE(color, palette.at((start + i) % 6));
        }

        // The window factory of a data resource is replaced, the old deleted.
        deletedFactories = 0;
        auto* data = static_cast<DataResourceItem*>(manager.getResourceItem(ResourceType::Data, "P", "w", true, new CountingFactory));
        auto* second = new CountingFactory;
        manager.getResourceItem(ResourceType::Data, "P", "w", true, second);
        // Exactly one deletion: the first factory is gone, while the second is still alive and
        // held by the item.
        QCOMPARE(deletedFactories, 1);
        QCOMPARE(data->widgetFactory(), second);

        // Activated again after the user moved it: back to the default.
        manager.containerModels().value(ResourceType::Line)->appendNewItem();
        // Picks a container that is not the default one: index 1 if the default is at 0, otherwise
        // index 0. The append above guarantees that there is a second one.
        const QString other = manager.containerModels().value(ResourceType::Line)->containerNames().value(
            manager.containerModels().value(ResourceType::Line)->containerNames().indexOf(lineDefault) == 0 ? 1 : 0);
        used->setData(3, other);
        QCOMPARE(used->containerName(), other);
        manager.getResourceItem(ResourceType::Line, "P", "x");
        QCOMPARE(used->containerName(), lineDefault);
    }

    void tryActivateResourceFillsEmptyPlaces()
    {
        // A matching version with an empty item list counts as a valid table without containers,
        // so load() adds no default container here, unlike with a missing file.
        writeLayout("Empty", {{"Container/Line/Version", "1.2.2.1"}, {"Container/Line/Items", ""}});
        ModelManager manager(layoutFile("Empty"), {ResourceType::Line});
        expectMissingResourceTables(1);
        manager.load();
        QVERIFY(manager.containerModels().value(ResourceType::Line)->containerNames().isEmpty());
        // Registered before the publishing call that triggers it. The item is still created; it
        // just has no container to go to.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("defaultContainerName is empty,Line$"));
        BaseResourceItem* item = manager.getResourceItem(ResourceType::Line, "P", "x");
        QVERIFY(item->containerName().isEmpty());
        // With no container available, the attempt has to leave the resource unplaced rather than
        // fail.
        manager.tryActivateResource();
        QVERIFY(item->containerName().isEmpty());
        auto* container = static_cast<BaseContainerItem*>(manager.containerModels().value(ResourceType::Line)->appendNewItem());
        // Now a container exists, so the same call places the waiting resource without it being
        // published again.
        manager.tryActivateResource();
        QCOMPARE(item->containerName(), container->name());
    }

    // A producer publishes and writes from a worker thread while the GUI
    // thread reads the tables and publishes the same names itself.
    void publishingFromAWorkerThread()
    {
        ModelManager manager(layoutFile("Threads"), {ResourceType::Line, ResourceType::Scatter});
        expectMissingResourceTables(2);
        manager.load();
        BaseResourceModel* lines = manager.resourceModels().value(ResourceType::Line);
        // Checks the model's consistency whenever it signals a change and reports violations as
        // test failures, for instance row counts that do not fit an announced insertion.
        QAbstractItemModelTester tester(lines, QAbstractItemModelTester::FailureReportingMode::QtTest);

        QThread* gui = QThread::currentThread();
        int offThread = 0;
        int createdSignals = 0;
        // The test object lives in the GUI thread, so a default connection would queue a signal
        // emitted by the worker and run the slot here, hiding the wrong thread. A direct
        // connection runs in the emitting thread and lets this check see it.
        const auto onGui = [&] {
            if (QThread::currentThread() != gui)
                ++offThread;
        };
        // Direct connections: the slots run in the emitting thread.
        connect(&manager, &ModelManager::resourceCreated, this, [&] { onGui(); ++createdSignals; }, Qt::DirectConnection);
        connect(&manager, &ModelManager::resourceMoved, this, onGui, Qt::DirectConnection);
        connect(lines, &QAbstractItemModel::rowsAboutToBeInserted, this, onGui, Qt::DirectConnection);
        connect(lines, &QAbstractItemModel::rowsInserted, this, onGui, Qt::DirectConnection);
        connect(lines, &QAbstractItemModel::dataChanged, this, onGui, Qt::DirectConnection);

        // The worker takes one step per round of the GUI thread, so that the
        // two really run side by side for the whole test.
        constexpr int kCount = 200;
        // The GUI thread releases one permit per round and the worker takes one per step, so the
        // worker can wait for the GUI thread but never run ahead of it.
        QSemaphore rounds;
        std::atomic<bool> done{false};
        std::atomic<int> failures{0};
        std::unique_ptr<QThread> worker(QThread::create([&] {
            QList<BaseResourceItem*> published;
            for (int i = 0; i < kCount; ++i) {
                // Waits up to 100 ms per attempt and tries again until a permit arrives, so a slow
                // GUI round only delays the step and never skips it.
                while (!rounds.tryAcquire(1, 100)) {
                }
                BaseResourceItem* item = manager.getResourceItem(ResourceType::Line, "Worker", QString::number(i));
                // Checks that the worker gets the right item back, even when the GUI thread asks
                // for the same name at the same moment.
                if (!item || item->uniqueName() != "Worker" + QString::number(i))
                    ++failures;
                else
                    published << item;
                if (auto* scatter = manager.getResourceItem(ResourceType::Scatter, "Worker", QString::number(i)))
                    scatter->setData(6, QVariant::fromValue(ScatterValue{float(i), 0.f, 0.f}));
                // Spreads five writes over the items published so far. At i = 10 with 11 items the
                // indexes are (70 + k) % 11, that is 4 to 8, and the values 100 to 104; at i = 0
                // all five writes hit the only item.
                for (int k = 0; k < 5 && !published.isEmpty(); ++k)
                    published.at((i * 7 + k) % published.size())->setData(6, double(i * 10 + k));
            }
            // Set after the last step, because it ends the GUI loop that hands out the permits the
            // worker waits for.
            done = true;
        }));
        worker->start();
        // After r rounds r permits have been released, so the worker has reached step r - 1 at
        // most. That is the name the GUI thread requests in round r, which makes both threads
        // compete for the same new item; round 0 has no such name yet.
        int round = 0;
        while (!done) {
            // Table signals are expected in this thread only, so work the worker hands over to it
            // needs the event loop to run while the worker is still busy.
            QCoreApplication::processEvents();
            // Reads the same column the worker is writing to, so that reads and writes overlap
            // throughout the test.
            for (int row = 0; row < lines->rowCount(); ++row)
                lines->data(lines->index(row, 6));
            // The name the worker may be publishing right now.
            if (round > 0)
                manager.getResourceItem(ResourceType::Line, "Worker", QString::number(round - 1));
            ++round;
            rounds.release();
        }
        // The flag is set inside the thread function, before the thread has ended. The QThread
        // object must not be destroyed while it is still running.
        worker->wait();
        // Keeps processing events while it waits, because insertions may still be pending in this
        // thread after the worker has ended.
        QTRY_COMPARE(lines->rowCount(), kCount);
        QCOMPARE(failures.load(), 0);
        // One name per step although both threads asked for it: a lost race would show up as a
        // duplicate row or a missing name.
        QCOMPARE(lines->uniqueNameMap().size(), kCount);
        QCOMPARE(manager.resourceModels().value(ResourceType::Scatter)->uniqueNameMap().size(), kCount);
        // Two tables with 200 new resources each give at least 400 announcements.
        QTRY_VERIFY(createdSignals >= 2 * kCount);
        QCOMPARE(offThread, 0);
        // Items created on the worker's request must still belong to the GUI thread, or their
        // events would depend on a thread that has ended.
        for (BaseItem* item : lines->items())
            QCOMPARE(item->thread(), gui);
    }

    void savedLayoutLoadsBackTheSame()
    {
        // Contains the characters that separate fields and rows in the item lists, both kinds of
        // quotes and a percent sign, so any missing escaping breaks the round trip.
        const QString awkward = QStringLiteral("Chart, 'one'; \"A\" 100%");
        QString before;
        {
            ModelManager manager(layoutFile("Round"), kAllTypes);
            expectMissingResourceTables(5);
            manager.load();
            WindowModel* windows = manager.windowModel();
            // Adds a second window next to an existing one, so the saved tree has more than one
            // entry and the chart can be placed outside the first window.
            windows->addNew(windows->item(windows->windowNames().first()));
            const QString second = windows->windowNames().last();
            BaseContainerModel* lineTable = manager.containerModels().value(ResourceType::Line);
            auto* record = new LineContainerItem::Data;
            record->name = awkward;
            auto* chart = static_cast<BaseContainerItem*>(lineTable->appendNewItem(record));
            chart->setData(1, second);
            chart->setData(4, 800);
            // Puts the awkward name into the window tree as well, so it has to survive the XML
            // text and not just the item list.
            windows->item(second)->setData(WindowItem::CurrentContainerColumn, awkward);

            BaseResourceItem* distance = manager.getResourceItem(ResourceType::Line, "Zolta_Pellaron_Node_Frame1", "dis,0;'x'");
            // Moves the resource out of the default container; otherwise the last check could not
            // tell a restored place from a default one.
            distance->setData(3, awkward);
            distance->setData(6, 2.5);
            distance->setData(7, 4);
            manager.getResourceItem(ResourceType::Scatter, "Zolta", "tag \"7\"")->setData(11, "C:/maps/a,b;c.png");
            manager.getResourceItem(ResourceType::Data, "Zolta", "data");
            // Taken before save(), so it describes the live state and not something read back from
            // the file.
            before = describeLayout(manager);
            manager.save();
        }

        // Reads the raw file without the manager, after the saving manager has been destroyed.
        // This catches a format change that saving and loading would agree on between themselves.
        QSettings file(layoutFile("Round"), QSettings::IniFormat);
        file.setIniCodec(QTextCodec::codecForName("UTF-8"));
        const QString windowText = file.value("Window/Window").toString();
        QVERIFY(windowText.startsWith("<?xml version='1.0'?>"));
        // The tree uses single quotes around attributes, and the double quotes in the container
        // name must appear in escaped form only.
        QVERIFY(!windowText.contains('"'));
        // Each table has a version of its own, and load() warns about a table whose version
        // differs. Changing a number here therefore affects layout files that already exist.
        const QMap<QString, QString> versions{{"Container/Data/Version", "1.2.1"},     {"Container/Line/Version", "1.2.2.1"},
                                              {"Container/2D/Version", "1.2.2.1"},     {"Container/Altitude/Version", "1.2.2.1"},
                                              {"Container/3D/Version", "1.2.2.1"},     {"Resource/Data/Version", "1.1.1"},
                                              {"Resource/Line/Version", "1.1.1.1"},    {"Resource/2D/Version", "1.1.1.2"},
                                              {"Resource/Altitude/Version", "1.1.1.1"}, {"Resource/3D/Version", "1.1.1.2"}};
        for (auto it = versions.cbegin(); it != versions.cend(); ++it)
            QCOMPARE(file.value(it.key()).toString(), it.value());
        // childGroups() returns the groups sorted, so this also proves that nothing else was
        // written at the top level.
        QCOMPARE(file.childGroups(), (QStringList{"Container", "Resource", "Window"}));

        ModelManager loaded(layoutFile("Round"), kAllTypes);
        loaded.load();
        QCOMPARE(describeLayout(loaded), before);

        // Published again, a resource returns to the container it was saved in.
        BaseResourceItem* distance = loaded.getResourceItem(ResourceType::Line, "Zolta_Pellaron_Node_Frame1", "dis,0;'x'");
        QCOMPARE(distance->containerName(), awkward);
        QCOMPARE(static_cast<LineResourceItem*>(distance)->values(), QList<double>{2.5});
    }

    void unpublishedResourcesKeepTheirPlace()
    {
        // The resource is stored in B, the second container, so a fallback to the first one would
        // be noticed.
        writeLayout("Keep", {{"Container/Line/Version", "1.2.2.1"},
                             {"Container/Line/Items", "A,W,true,300,500,-1,11,10,10;B,W,false,300,500,-1,11,10,10;"},
                             {"Resource/Line/Version", "1.1.1.1"},
                             {"Resource/Line/Items", "P,x,true,B,true,#ff0000,1,2,200;"},
                             {"Window/Window", "<?xml version='1.0'?><WindowModel Version='1.2'><Item Type='2' Name='W'/></WindowModel>"}});
        {
            ModelManager manager(layoutFile("Keep"), {ResourceType::Line});
            manager.load();
            manager.save(); // the resource was never published in this session
        }
        // A fresh manager reads what the first one saved. Publishing the loaded resource for the
        // first time has to use the stored place, whereas publishing() shows that a repeated call
        // moves a resource to the default.
        ModelManager manager(layoutFile("Keep"), {ResourceType::Line});
        manager.load();
        QCOMPARE(manager.getResourceItem(ResourceType::Line, "P", "x")->containerName(), QStringLiteral("B"));
    }

    // Each row gives the window tree, the container rows, the messages to expect, and the windows
    // and container count that must remain. The window list "*" stands for exactly one window of
    // any name.
    void corruptFilesLoadWhatCanBeKept_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("items");
        QTest::addColumn<QStringList>("warnings");
        QTest::addColumn<QStringList>("windows");
        QTest::addColumn<int>("containers");
        // Starts with the comma so that a name can be put in front: "A" + row is one complete
        // container row in window W.
        const QString row = QStringLiteral(",W,false,300,500,-1,11,10,10;");
        const QString goodTree = "<?xml version='1.0'?><WindowModel Version='1.2'><Item Type='2' Name='W'/></WindowModel>";
        QString crowd;
        for (int i = 0; i < 101; ++i)
            crowd += QString("C%1").arg(i) + row;
        // The text breaks off inside the third item. The two items completed before that point are
        // kept, so W and X both remain.
        QTest::newRow("malformed window tree")
            << "<?xml version='1.0'?><WindowModel Version='1.2'><Item Type='2' Name='W'/><Item Type='2' Name='X'><Item"
            << "A" + row << QStringList{"the window tree could not be read"} << QStringList{"W", "X"} << 1;
        // Nothing can be read here, so one new window takes the place of the tree. The container
        // row still names W, which need not exist any more.
        QTest::newRow("not a window tree at all") << "garbage, not XML" << "A" + row
                                                  << QStringList{"the window tree could not be read"} << QStringList{"*"} << 1;
        // The second A is refused and reported twice, once for the name and once for the row; the
        // first A and B remain, which makes two.
        QTest::newRow("doubled container name") << goodTree << "A" + row + "A" + row + "B" + row
                                                << QStringList{"name already existed", "row refused while loading"}
                                                << QStringList{"W"} << 2;
        // C0 to C100 are 101 rows, one more than the table accepts, so only the last is refused
        // and 100 remain.
        QTest::newRow("101 containers") << goodTree << crowd
                                        << QStringList{"container count > 100", "row refused while loading"}
                                        << QStringList{"W"} << 100;
    }
    void corruptFilesLoadWhatCanBeKept()
    {
        QFETCH(QString, window);
        QFETCH(QString, items);
        QFETCH(QStringList, warnings);
        QFETCH(QStringList, windows);
        QFETCH(int, containers);
        writeLayout("Corrupt", {{"Window/Window", window},
                                {"Container/Line/Version", "1.2.2.1"},
                                {"Container/Line/Items", items},
                                {"Resource/Line/Version", "1.1.1.1"},
                                {"Resource/Line/Items", "P,x,true,A,true,#ff0000,1,2,200;"}});
        // Only the message about an existing name is critical, the others are warnings, and
        // ignoreMessage() has to be given the matching type. The texts are escaped so that they
        // are matched literally.
        for (const QString& warning : warnings)
            QTest::ignoreMessage(warning.startsWith("name") ? QtCriticalMsg : QtWarningMsg,
                                 QRegularExpression(QRegularExpression::escape(warning)));
        ModelManager manager(layoutFile("Corrupt"), {ResourceType::Line});
        manager.load();
        const QStringList names = manager.windowModel()->windowNames();
        if (windows == QStringList{"*"})
            QCOMPARE(names.size(), 1);
        else
            QCOMPARE(names, windows);
        BaseContainerModel* table = manager.containerModels().value(ResourceType::Line);
        QCOMPARE(table->rowCount(), containers);
        // Every container row in the test data has false in its third field, yet the table must
        // still end up with a default container for newly published resources.
        QVERIFY(!table->defaultContainerName().isEmpty());
        // A container naming a window that was not loaded must have been moved to an existing one,
        // as in the row without a readable tree.
        for (const QString& name : table->containerNames())
            QVERIFY(names.contains(table->containerItem(name)->windowName()));
        // Damage to the window tree or the container list must not cost the resource table its
        // intact row.
        QCOMPARE(manager.resourceModels().value(ResourceType::Line)->rowCount(), 1);
        QVERIFY(manager.getResourceItem(ResourceType::Line, "P", "x"));
    }
};

ZTEST_GUILESS_MAIN(TestModelManager)
#include "tst_modelmanager.moc"
