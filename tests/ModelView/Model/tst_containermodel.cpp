// Container tables and the container kinds: names, windows, the default
// container, the limit of 100, setting columns and the lengths pushed into
// resources.
#include "ModelView/Model/Container/attitudecontaineritemfactory.h"
#include "ModelView/Model/Container/basecontainermodel.h"
#include "ModelView/Model/Container/datacontaineritemfactory.h"
#include "ModelView/Model/Container/linecontaineritemfactory.h"
#include "ModelView/Model/Container/scatter3dcontaineritemfactory.h"
#include "ModelView/Model/Container/scattercontaineritemfactory.h"
#include "ModelView/Model/Resource/baseresourcemodel.h"
#include "ModelView/Model/Resource/lineresourceitemfactory.h"
#include "ModelView/Model/Resource/scatterresourceitemfactory.h"
#include "ModelView/Model/modelmanager.h"
#include "common/zmessagemanager.h"
#include "testenvironment.h"

#include <QAbstractItemModelTester>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The numbers are those that resourceType() returns, which kindsAndTheirDefaults checks. Whatever
// is not 0 to 3 gives the 3D kind.
BaseItemFactory* factoryFor(int type)
{
    switch (type) {
    case 0:
        return new DataContainerItemFactory;
    case 1:
        return new LineContainerItemFactory;
    case 2:
        return new ScatterContainerItemFactory;
    case 3:
        return new AttitudeContainerItemFactory;
    default:
        return new Scatter3DContainerItemFactory;
    }
}

// Columns 3 to 8 of a stored Line row with the kind's default values; column 4 is the length, 500.
// A full row is name, window and default flag followed by this text.
const QString kLineTail = QStringLiteral(",300,500,-1,11,10,10");

// A container table beside a list of windows, with an event log.
struct Table
{
    explicit Table(int type = 1, QStringList windowList = {"W1", "W2"})
        : windows(std::move(windowList))
        , model(factoryFor(type))
    {
        // The lambda reads the member at the time of the call, so the model sees the list as it is
        // then.
        model.setAvailableWindowNames([this] { return windows; });
        QObject::connect(&model, &BaseContainerModel::itemCreated, &model,
                         [this](BaseContainerItem* item) { events << "created " + item->name(); });
        QObject::connect(&model, &BaseContainerModel::itemMoved, &model,
                         [this](const QString& name, const QString& from, const QString& to) {
                             events << QStringLiteral("moved %1 %2>%3").arg(name, from, to);
                         });
        QObject::connect(&model, &BaseContainerModel::itemDeleted, &model,
                         [this](const QString& name) { events << "deleted " + name; });
    }
    // The log's connections have the model as their context, so this cuts them all and nothing is
    // logged while the members are destroyed.
    ~Table() { QObject::disconnect(&model, nullptr, &model, nullptr); }

    // Loads rows given as their stored texts ("Name,Window,AsDefault,...").
    bool load(const QStringList& rows, const QString& version = QString())
    {
        // A Table may load more than once from the same path; clearing leaves nothing of the
        // earlier rows or version in the file.
        QSettings settings(dir.filePath("layout.ini"), QSettings::IniFormat);
        settings.clear();
        // Falls back to the factory's own version, because a differing one makes the model discard
        // the stored rows, as loadingChoosesTheDefault shows.
        settings.setValue(model.typeName() + "/Version",
                          version.isEmpty() ? model.factory()->version().toString() : version);
        // The last row ends with a semicolon too, so an empty list is stored as a lone ";".
        settings.setValue(model.typeName() + "/Items", rows.join(';') + ';');
        return model.load(settings);
    }
    BaseContainerItem* item(const QString& name) const { return model.containerItem(name); }

    // The order of the members counts: windows and events stand before model, so they exist when
    // it is built and outlive it, while the tester needs a finished model and goes first.
    QTemporaryDir dir;
    QStringList windows;
    QStringList events;
    BaseContainerModel model;
    // Watches the model's indexes and signals through the whole test and reports a broken rule as
    // a test failure.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::QtTest};
};

// A line or 2-D resource table whose rows can be placed in containers.
struct Resources
{
    explicit Resources(BaseItemFactory* factory)
        : model(factory)
    {
        // Fixed names that know nothing of a Table beside them. removalSendsResourcesToTheDefault
        // therefore loads rows called A and B, with A as the default on both sides.
        model.setContainerNamesProvider([] { return QStringList{"A", "B", "C"}; });
        model.setDefaultContainerNameProvider([] { return QStringLiteral("A"); });
    }
    // Names the items 1, 2, 3 and so on, which keeps them unique within the table. The record is
    // made for the factory's own resource type, so the helper serves line and 2D tables alike.
    BaseResourceItem* add()
    {
        BaseResourceItem::Data* record = ModelManager::createRecord(model.factory()->resourceType());
        record->name = QString::number(++count);
        auto* item = static_cast<BaseResourceItem*>(model.appendNewItem(record));
        item->setIsActivated(true);
        return item;
    }
    int count = 0;
    BaseResourceModel model;
};
} // namespace

class TestContainerModel : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        refusals_.clear();
        // The hook is static and captures this object, so cleanup has to reset it. While it is
        // set, texts meant for the message box end up in refusals_, which starts empty for each
        // test.
        ZMessageManager::showOnMessageBox_ = [this](const QString& text) { refusals_ << text; };
    }
    void cleanup() { ZMessageManager::showOnMessageBox_ = nullptr; }

    void kindsAndTheirDefaults_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("defaults");
        QTest::newRow("Data") << 0 << "1.2.1" << "W1,false";
        QTest::newRow("Line") << 1 << "1.2.2.1" << "W1,false,300,500,-1,11,10,10";
        QTest::newRow("2D") << 2 << "1.2.2.1" << "W1,false,100,-1,11,-1,11,10,10,false,false,-1,11,-1,11,,500";
        QTest::newRow("Altitude") << 3 << "1.2.2.1" << "W1,false,100";
        QTest::newRow("3D") << 4 << "1.2.2.1" << "W1,false,100,-1,11,-1,11,-3,3,5,5,5,500";
    }
    void kindsAndTheirDefaults()
    {
        QFETCH(int, type);
        QFETCH(QString, version);
        QFETCH(QString, defaults);
        Table table(type);
        QCOMPARE(table.model.factory()->version().toString(), version);
        auto* item = static_cast<BaseContainerItem*>(table.model.appendNewItem());
        QVERIFY(item);
        const QStringList fields = item->output();
        QCOMPARE(fields.size(), table.model.columnCount());
        QCOMPARE(item->columns(), table.model.columnCount());
        QCOMPARE(int(item->resourceType()), type);
        // Column 0 is skipped because the name is given automatically. The flag reads false even
        // for the only container: appending does not choose a default, while loading does.
        QCOMPARE(fields.mid(1).join(','), defaults);
        // columns() is one past the last valid column, so reading gives an invalid value and
        // writing is turned down.
        QVERIFY(!item->data(item->columns(), Qt::DisplayRole).isValid());
        QVERIFY(!item->updateData(item->columns(), 1));
        QVERIFY(table.model.flags(table.model.index(0, 0)) & Qt::ItemIsEditable);

        // A row stored and read back gives the same texts.
        QStringList stored = fields;
        stored[0] = "copy";
        stored[2] = "true"; // the only container becomes the default anyway
        QVERIFY(table.load({stored.join(',')}));
        QCOMPARE(table.item("copy")->output(), stored);
    }

    void registrationNamesAndPlacesTheRow()
    {
        Table table;
        BaseContainerItem* item = static_cast<BaseContainerItem*>(table.model.appendNewItem());
        const QString name = item->name();
        // Two digits, as in "Line [07]", allow just the 100 names that hundredContainersAtMost
        // uses up.
        QVERIFY2(QRegularExpression(R"(^Line \[\d\d\]$)").match(name).hasMatch(), qPrintable(name));
        // The container is announced before it is placed. The empty text before ">" means that it
        // had no window, and W1 is the first of the list.
        QCOMPARE(table.events, (QStringList{"created " + name, "moved " + name + " >W1"}));
        QCOMPARE(table.model.containerItem(name), item);

        // The views then write the window they want.
        table.events.clear();
        item->setData(1, "W2");
        // The repeated value must not log a second move.
        item->setData(1, "W2");
        QCOMPARE(table.events, QStringList{"moved " + name + " W1>W2"});

        // A registered container keeps its name: renaming is refused.
        QSignalSpy changed(item, &BaseItem::dataChanged);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("The container cannot be renamed: Line \\[\\d\\d\\]$"));
        // setData returns true although the name is refused, so the refusal shows in other ways:
        // the old name, no dataChanged and one message that contains the name.
        QVERIFY(table.model.setData(table.model.index(0, 0), "Other", Qt::EditRole));
        QCOMPARE(item->name(), name);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(refusals_.size(), 1);
        QVERIFY(refusals_.first().contains(name));
    }

    void hundredContainersAtMost()
    {
        Table table;
        QSet<QString> names;
        for (int i = 0; i < 100; ++i) {
            auto* item = static_cast<BaseContainerItem*>(table.model.appendNewItem());
            QVERIFY(item);
            names << item->name();
        }
        QCOMPARE(names.size(), 100); // every automatic name is used once
        // QTest uses up one expectation per message and fails the test when one does not arrive,
        // so the refused append must log both warnings.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("container count > 100$"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Line: container count > 100$"));
        // The 101st append gives null and leaves the 100 rows alone.
        QVERIFY(!table.model.appendNewItem());
        QCOMPARE(table.model.rowCount(), 100);
        QCOMPARE(table.model.containerNames().size(), 100);
        // A refused append also reaches the message box, unlike a row refused while loading.
        QCOMPARE(refusals_, QStringList{"Line: container count > 100"});
    }

    void storedWindowsAreSettled()
    {
        Table table;
        // W2 is in the window list and stays, whereas "gone" is not and gives way to the first
        // window, W1.
        QVERIFY(table.load({"A,W2,false" + kLineTail, "B,gone,false" + kLineTail}));
        QCOMPARE(table.item("A")->windowName(), QStringLiteral("W2"));
        QCOMPARE(table.item("B")->windowName(), QStringLiteral("W1"));

        // With no window to fall back on, the stored W2 is kept and the empty list is logged as
        // critical.
        Table windowless(1, {});
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("availableWindowNames is empty,Line$"));
        QVERIFY(windowless.load({"A,W2,false" + kLineTail}));
        QCOMPARE(windowless.item("A")->windowName(), QStringLiteral("W2"));
    }

    void loadingChoosesTheDefault_data()
    {
        // An empty version stands for the factory's own, and "*" for whatever automatic name the
        // new container gets.
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("defaultName");
        // B is stored before A, so a choice by position would give another result than the choice
        // by name.
        QTest::newRow("none marked: first name") << QStringList{"B,W1,false" + kLineTail, "A,W1,false" + kLineTail}
                                                 << QString() << 2 << "A";
        QTest::newRow("two marked: the later") << QStringList{"A,W1,true" + kLineTail, "B,W1,true" + kLineTail}
                                               << QString() << 2 << "B";
        QTest::newRow("no rows: no container") << QStringList{} << QString() << 0 << "";
        QTest::newRow("other version: one new") << QStringList{"A,W1,true" + kLineTail} << "1.2.2.0" << 1 << "*";
    }
    void loadingChoosesTheDefault()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, version);
        QFETCH(int, count);
        QFETCH(QString, defaultName);
        Table table;
        if (!version.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("model version is different"));
        QVERIFY(table.load(rows, version));
        QCOMPARE(table.model.containerNames().size(), count);
        // With no containers at all, defaultName is empty too, and the flag check below is
        // skipped.
        const QString name = defaultName == "*" ? table.model.containerNames().value(0) : defaultName;
        QCOMPARE(table.model.defaultContainerName(), name);
        if (!name.isEmpty())
            QVERIFY(table.item(name)->isDefault());
        // Holds for the "two marked" case alone. Both items then carry the flag, and
        // defaultContainerName() settles which one counts.
        if (rows.size() == 2 && defaultName == "B")
            QVERIFY(table.item("A")->isDefault()); // keeps its flag
    }

    void missingGroupGivesOneDefaultContainer()
    {
        Table table(2);
        QSettings settings(table.dir.filePath("empty.ini"), QSettings::IniFormat);
        // A file without the group for this kind is no failure: load returns true and leaves one
        // container that is both named as the default and flagged.
        QVERIFY(table.model.load(settings));
        QCOMPARE(table.model.rowCount(), 1);
        const QString name = table.model.containerNames().value(0);
        QVERIFY(name.startsWith("2D ["));
        QCOMPARE(table.model.defaultContainerName(), name);
        QVERIFY(table.item(name)->isDefault());
    }

    void badRowsInAFileAreLeftOut()
    {
        Table doubled;
        // One doubled name gives two messages, a critical one about the name and a warning that
        // the row was refused.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("name already existed A$"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("row refused while loading: name already existed"));
        // The second A differs in window and default flag, so the W1 expected below shows that the
        // first row was kept and not overwritten.
        QVERIFY(doubled.load({"A,W1,false" + kLineTail, "A,W2,true" + kLineTail, "B,W2,false" + kLineTail}));
        QCOMPARE(doubled.model.containerNames(), (QStringList{"A", "B"}));
        QCOMPARE(doubled.model.rowCount(), 2);
        QCOMPARE(doubled.item("A")->windowName(), QStringLiteral("W1"));

        Table crowded;
        QStringList rows;
        // Gives C000 to C100, 101 rows with three-digit names. The limit is reached after C099, so
        // C100 is the one refused.
        for (int i = 0; i < 101; ++i)
            rows << QStringLiteral("C%1,W1,false").arg(i, 3, 10, QLatin1Char('0')) + kLineTail;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("container count > 100$"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("row refused while loading: container count > 100"));
        QVERIFY(crowded.load(rows));
        QCOMPARE(crowded.model.rowCount(), 100);
        QVERIFY(!crowded.item("C100"));
        QVERIFY(refusals_.isEmpty()); // a file is reported in the log only
    }

    void changingTheDefault()
    {
        Table table;
        QVERIFY(table.load({"A,W1,true" + kLineTail}));
        // A single container leaves no other to pass the default to.
        QVERIFY(!table.model.tryChangeCurrentDefaultContainer());
        QVERIFY(table.load({"A,W1,true" + kLineTail, "B,W1,false" + kLineTail, "C,W1,false" + kLineTail}));
        QSignalSpy oldFlag(table.item("A"), &BaseItem::dataChanged);
        QSignalSpy newFlag(table.item("B"), &BaseItem::dataChanged);
        // Naming the present default again must not touch a flag, so both spies stay at 0.
        table.model.setDefaultContainerName("A");
        QCOMPARE(oldFlag.count() + newFlag.count(), 0);
        // Moves the default from A to B, the next name, with C left out of it. The old and the new
        // default report one change each.
        QVERIFY(table.model.tryChangeCurrentDefaultContainer());
        QCOMPARE(table.model.defaultContainerName(), QStringLiteral("B"));
        QCOMPARE(oldFlag.count(), 1);
        QCOMPARE(newFlag.count(), 1);
        QVERIFY(!table.item("A")->isDefault());
        QVERIFY(table.item("B")->isDefault());
    }

    void removalSendsResourcesToTheDefault()
    {
        // Declared before the table and so destroyed after it. The connection below has
        // table.model as its context and ends with it, so no later move can reach a table that is
        // gone.
        Resources resources(new LineResourceItemFactory);
        Table table;
        QVERIFY(table.load({"A,W1,true" + kLineTail, "B,W2,false" + kLineTail}));
        BaseContainerItem* b = table.item("B");
        BaseResourceItem* r1 = resources.add();
        BaseResourceItem* r2 = resources.add();
        // Column 3 of a line resource is the name of its container. The container's own list is
        // filled separately, by appendResourceItem below.
        r1->setData(3, "B");
        r2->setData(3, "B");
        b->appendResourceItem(r1);
        b->appendResourceItem(r2);
        // As the views do: a resource that moves leaves its container's list.
        connect(&resources.model, &BaseResourceModel::itemMoved, &table.model,
                [&](const QString& name, const QString& from, const QString& to) {
                    table.events << QStringLiteral("resource %1>%2").arg(from, to);
                    if (BaseContainerItem* old = table.item(from))
                        old->removeResourceItem(resources.model.findItem(name));
                });
        // Loading has logged events of its own, which would spoil the exact comparison.
        table.events.clear();
        table.model.removeItem(b);
        // The order is the point: both resources go to the default first, then B leaves its
        // window, seen by the empty text after ">", and its deletion comes last.
        QCOMPARE(table.events, (QStringList{"resource B>A", "resource B>A", "moved B W2>", "deleted B"}));
        QCOMPARE(table.model.containerNames(), QStringList{"A"});
        QCOMPARE(table.model.rowCount(), 1);
    }

    void lengthsArePushedIntoResources()
    {
        Resources lines(new LineResourceItemFactory);
        Table table;
        auto* chart = static_cast<BaseContainerItem*>(table.model.appendNewItem());
        QList<BaseResourceItem*> shown{lines.add(), lines.add(), lines.add()};
        for (BaseResourceItem* line : shown)
            chart->appendResourceItem(line);
        // Column 8 of a line resource holds the length. Being appended is enough to receive the
        // container's default of 500.
        QCOMPARE(shown.first()->data(8, Qt::DisplayRole).toInt(), 500);

        // Collects the resources' lengths at the moment the chart reports its change. Three times
        // 200 proves that they were updated before the signal, and that the second, equal write
        // sent none; otherwise there would be six values.
        QList<int> seenByTheChart;
        connect(chart, &BaseItem::dataChanged, this, [&](int column) {
            if (column == 4)
                for (BaseResourceItem* line : shown)
                    seenByTheChart << line->data(8, Qt::DisplayRole).toInt();
        });
        chart->setData(4, 200);
        chart->setData(4, 200);
        QCOMPARE(seenByTheChart, (QList<int>{200, 200, 200}));

        // A resource that arrives after the change must get the present 800, not the default 500.
        chart->setData(4, 800);
        BaseResourceItem* late = lines.add();
        chart->appendResourceItem(late);
        QCOMPARE(late->data(8, Qt::DisplayRole).toInt(), 800);

        Resources scatters(new ScatterResourceItemFactory);
        Table scatterTable(2);
        auto* scatterChart = static_cast<BaseContainerItem*>(scatterTable.model.appendNewItem());
        BaseResourceItem* position = scatters.add();
        scatterChart->appendResourceItem(position);
        // For the 2D kind the length sits in column 17 of the container and column 16 of the
        // resource.
        scatterChart->setData(17, 42);
        QCOMPARE(position->data(16, Qt::DisplayRole).toInt(), 42);

        // A resource that is gone no longer counts for its container.
        scatters.model.removeItem(position);
        QVERIFY(scatterChart->resourceItems().isEmpty());
        // No value is compared here: the write just has to run through without reaching for the
        // removed resource.
        scatterChart->setData(17, 43);
    }

    void settingColumnsCompareByTheirType()
    {
        Table line;
        auto* chart = static_cast<BaseContainerItem*>(line.model.appendNewItem());
        QSignalSpy changed(chart, &BaseItem::dataChanged);
        chart->setData(5, 1.0);
        // Differs from 1.0 by one part in 10^13, so it counts as equal and the first write, from
        // the default -1, remains the one change.
        chart->setData(5, 1.0000000000001); // within a part in 10^12
        QCOMPARE(changed.count(), 1);
        chart->setData(5, 0.0);
        // The tolerance is relative and leaves no room next to 0, so even a millionth is a change.
        // Together with the step from 1.0 to 0.0 this makes three.
        chart->setData(5, 0.000001);
        QCOMPARE(changed.count(), 3);
        // Text that is no number is not turned down but reads back as 0 in place of the default
        // 10.
        chart->setData(7, "not a number");
        QCOMPARE(chart->data(7, Qt::DisplayRole).toInt(), 0);

        Table scatter(2);
        auto* map = static_cast<BaseContainerItem*>(scatter.model.appendNewItem());
        QSignalSpy mapChanged(map, &BaseItem::dataChanged);
        // The path contains a comma and a semicolon, the characters that separate fields and rows
        // in the stored text. Writing it twice must signal once.
        map->setData(16, "/maps/floor, level 2; east.png");
        map->setData(16, "/maps/floor, level 2; east.png");
        // A 2D row ends at column 17, so this write has no column to change and the count stays at
        // 1.
        map->setData(18, 5);
        QCOMPARE(mapChanged.count(), 1);

        Table scatter3D(4);
        auto* cube = static_cast<BaseContainerItem*>(scatter3D.model.appendNewItem());
        QSignalSpy cubeChanged(cube, &BaseItem::dataChanged);
        // Column 8 starts at -3. The difference is about three parts in a million, too much for
        // the comparison of doubles above but within that of floats.
        cube->setData(8, -3.00001f); // float tolerance
        QCOMPARE(cubeChanged.count(), 0);
        QCOMPARE(cube->data(8, Qt::DisplayRole).userType(), int(QMetaType::Float));

        Table attitude(3);
        auto* view = static_cast<BaseContainerItem*>(attitude.model.appendNewItem());
        QSignalSpy viewChanged(view, &BaseItem::dataChanged);
        // An attitude row ends at column 3, so column 4 does not exist and nothing may be
        // signalled.
        view->setData(4, 1);
        QCOMPARE(viewChanged.count(), 0);
    }

private:
    QStringList refusals_;
};

ZTEST_GUILESS_MAIN(TestContainerModel)
#include "tst_containermodel.moc"
