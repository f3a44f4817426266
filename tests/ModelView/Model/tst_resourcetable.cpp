// Resource tables: versions, columns, the layout-file text form, activation
// and removal of resource rows.
#include "ModelView/Model/Resource/attituderesourceitemfactory.h"
#include "ModelView/Model/Resource/baseresourcemodel.h"
#include "ModelView/Model/Resource/dataresourceitem.h"
#include "ModelView/Model/Resource/dataresourceitemfactory.h"
#include "ModelView/Model/Resource/datawidgetbasefactory.h"
#include "ModelView/Model/Resource/lineresourceitem.h"
#include "ModelView/Model/Resource/lineresourceitemfactory.h"
#include "ModelView/Model/Resource/scatter3dresourceitem.h"
#include "ModelView/Model/Resource/scatter3dresourceitemfactory.h"
#include "ModelView/Model/Resource/scatterresourceitem.h"
#include "ModelView/Model/Resource/scatterresourceitemfactory.h"
#include "ModelView/Model/resourcetype.h"
#include "testenvironment.h"

#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>

#include <memory>

namespace {
// The result is a new object for the caller to hand to a table. The switch has no default, so
// compilers that check enum switches can point out a kind added later without a case. A number
// outside the enum gives null.
BaseItemFactory* factoryFor(ResourceType type)
{
    switch (type) {
    case ResourceType::Data:
        return new DataResourceItemFactory;
    case ResourceType::Line:
        return new LineResourceItemFactory;
    case ResourceType::Scatter:
        return new ScatterResourceItemFactory;
    case ResourceType::Attitude:
        return new AttitudeResourceItemFactory;
    case ResourceType::Scatter3D:
        return new Scatter3DResourceItemFactory;
    }
    return nullptr;
}

// The record has to match the kind of the table it is appended to. The attitude kind has no record
// type of its own here and uses the common chart record.
BaseResourceItem::Data* newRecord(ResourceType type)
{
    switch (type) {
    case ResourceType::Data:
        return new DataResourceItem::Data;
    case ResourceType::Line:
        return new LineResourceItem::Data;
    case ResourceType::Scatter:
        return new ScatterResourceItem::Data;
    case ResourceType::Attitude:
        return new ChartResourceItem::Data;
    case ResourceType::Scatter3D:
        return new Scatter3DResourceItem::Data;
    }
    return nullptr;
}

// Asks the table's own factory for the kind, so the record fits whatever table is passed in.
// Belong and name are filled in before the append, because the row is filed under the two joined
// together: "P" and "x" are found as "Px".
BaseResourceItem* appendResource(BaseResourceModel& table, const QString& belong, const QString& name)
{
    BaseResourceItem::Data* record = newRecord(table.factory()->resourceType());
    record->belong = belong;
    record->name = name;
    return static_cast<BaseResourceItem*>(table.appendNewItem(record));
}

// The rows come back sorted by their text, so two tables can be compared even though loading puts
// rows in a different order from the one they were appended in.
QList<QStringList> outputs(const BaseModel& table)
{
    QList<QStringList> rows;
    for (BaseItem* item : table.items())
        rows << item->output();
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Counts deletions of the window factories the tests hand out.
int deletedFactories = 0;
// Stands in for a real window factory: only its destructor matters, and createWidget yields no
// widget.
class CountingFactory : public DataWidgetBaseFactory
{
public:
    ~CountingFactory() override { ++deletedFactories; }
    DataWidgetBase* createWidget(DataResourceItem*, QWidget*) override { return nullptr; }
};

// Texts that hold the characters the stored form uses, and others that the
// INI format itself has to protect.
const QStringList kAwkward{
    QStringLiteral("comma,inside"),      QStringLiteral("semi;colon"),    QStringLiteral(";,;,"),
    QStringLiteral("100% sure"),         QStringLiteral("%2C and %3B"),   QStringLiteral("%25"),
    QStringLiteral("quote\" and 'apos'"), QStringLiteral("key=value"),    QStringLiteral("back\\slash"),
    QStringLiteral("line\nbreak"),       QStringLiteral(" padded "),      QStringLiteral("[group]"),
    QStringLiteral("#hash"),             QStringLiteral("ünïcødé 中文"), QString(),
};
} // namespace

// Tables are built from a factory and filled by appendResource or from stored text. Columns 0 to 4
// are common to the five kinds: belong, name, used, container and visible; chart kinds continue
// from 5 with the colour. Items turn into text fields through output and back through input, while
// save and load carry whole tables through QSettings. A container name written before activation
// is only parked, and activation decides where the row really goes. Tests that need a file create
// their own temporary directory.
class TestResourceTable : public QObject
{
    Q_OBJECT
private slots:
    void typeNames()
    {
        const QStringList expected{"Data", "Line", "2D", "Altitude", "3D"};
        QCOMPARE(resourceTypeNames(), expected);
        // Asked twice on purpose: the second call must return the same five names and not a list
        // that has grown.
        QCOMPARE(resourceTypeNames(), expected);
        QCOMPARE(resourceTypeName(ResourceType::Attitude), QStringLiteral("Altitude"));
        // The names are indexed by the enum value, 0 to 4. One past the end and one before the
        // start both give an empty name.
        QVERIFY(resourceTypeName(5).isEmpty());
        QVERIFY(resourceTypeName(-1).isEmpty());
    }

    void kindsDescribeTheirTables_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("lastColumn");
        // The number in the first column is the enum value, which the test casts back to a
        // ResourceType.
        QTest::newRow("Data") << 0 << "1.1.1" << 5 << "visible";
        QTest::newRow("Line") << 1 << "1.1.1.1" << 9 << "Length";
        QTest::newRow("2D") << 2 << "1.1.1.2" << 17 << "TrackLength";
        QTest::newRow("Altitude") << 3 << "1.1.1.1" << 7 << "Value";
        QTest::newRow("3D") << 4 << "1.1.1.2" << 13 << "TrackLength";
    }
    void kindsDescribeTheirTables()
    {
        QFETCH(int, type);
        QFETCH(QString, version);
        QFETCH(int, columns);
        QFETCH(QString, lastColumn);
        BaseResourceModel table(factoryFor(ResourceType(type)));
        QCOMPARE(table.factory()->version().toString(), version);
        QCOMPARE(table.columnCount(), columns);
        QCOMPARE(table.factory()->columnNameList().last(), lastColumn);
        QCOMPARE(table.typeName(), resourceTypeName(type));
        // The names are joined by tabs, with one after the last name too, so this prefix matches
        // the Data kind, which has nothing beyond visible.
        QVERIFY(table.factory()->columnNames().startsWith("Belong\tName\tIsUsed\tContainerName\tvisible\t"));

        auto* item = static_cast<BaseResourceItem*>(table.appendNewItem());
        QCOMPARE(item->columns(), columns);
        QCOMPARE(int(item->resourceType()), type);
        QCOMPARE(item->output().size(), columns);
        QVERIFY(item->isUpdated()); // born updated
        QVERIFY(item->isUsed());
        QVERIFY(item->isVisible());
        QVERIFY(!item->isActivated());
        // Columns count from 0, so the column count itself is the first index out of range and
        // must give an invalid value.
        QVERIFY(!item->data(columns, Qt::DisplayRole).isValid());
        QVERIFY(!item->data(0, Qt::ToolTipRole).isValid());
        // Cells are not open to editing by a view, although setData from code does change them.
        QVERIFY(!(table.flags(table.index(0, 0)) & Qt::ItemIsEditable));
    }

    void writesAnnounceOnlyChanges()
    {
        BaseResourceModel table(new LineResourceItemFactory);
        BaseItem* item = table.appendNewItem();
        QSignalSpy itemSpy(item, &BaseItem::dataChanged);
        QSignalSpy cellSpy(&table, &QAbstractItemModel::dataChanged);
        item->setData(7, 4);
        item->setData(7, 4);
        item->setData(7, "4"); // the text form counts as the same value
        // Of three writes only the first is told, because the text "4" is compared as the number
        // it stands for.
        QCOMPARE(itemSpy.count(), 1);
        QCOMPARE(itemSpy.at(0).at(0).toInt(), 7);
        QCOMPARE(cellSpy.count(), 1);
        // The item only knows its column; the table adds the row when it passes the change on to
        // the views.
        QCOMPARE(cellSpy.at(0).at(0).toModelIndex(), table.index(0, 7));

        // Qt's interface: edit role answers true even without a change; other
        // roles and invalid cells are refused.
        QVERIFY(table.setData(table.index(0, 7), 4, Qt::EditRole));
        QVERIFY(!table.setData(table.index(0, 7), 9, Qt::DisplayRole));
        QVERIFY(!table.setData(QModelIndex(), 9, Qt::EditRole));
        QCOMPARE(item->data(7, Qt::DisplayRole).toInt(), 4);
        QCOMPARE(table.headerData(8, Qt::Horizontal).toString(), QStringLiteral("Length"));
        // Row headers count from 1, while the row index starts at 0.
        QCOMPARE(table.headerData(0, Qt::Vertical).toInt(), 1);
        QVERIFY(!table.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
        // The generic Qt calls for adding and removing rows are refused; these tests go through
        // appendNewItem and removeItem.
        QVERIFY(!table.insertRows(0, 1));
        QVERIFY(!table.removeRows(0, 1));

        // input: extra fields ignored, unchanged columns silent
        itemSpy.clear();
        // The fields are the item's own output with one replaced, so eight of the nine columns
        // come back unchanged. The single signal for column 8 shows that input compares before it
        // tells.
        QStringList fields = item->output();
        fields[8] = "300";
        item->input(fields + QStringList{"extra", "fields"});
        QCOMPARE(itemSpy.count(), 1);
        QCOMPARE(itemSpy.at(0).at(0).toInt(), 8);
        QCOMPARE(item->data(8, Qt::DisplayRole).toInt(), 300);
    }

    void fieldEscapingRoundTrips()
    {
        // The added texts end in or contain broken escapes. They have to survive as they are, and
        // so does "%2C and %3B", which must not come back as a comma and a semicolon; that
        // requires the percent sign itself to be escaped.
        for (const QString& text : kAwkward + QStringList{"%", "%2", "%zz", "50%2"}) {
            const QString stored = BaseModel::escapeField(text);
            // Commas separate the fields of a row and semicolons the rows, so either one left in a
            // stored field would split it on loading.
            QVERIFY2(!stored.contains(',') && !stored.contains(';'), qPrintable(stored));
            QCOMPARE(BaseModel::unescapeField(stored), text);
        }
        // Texts of earlier files, which never held an escape, read unchanged.
        QCOMPARE(BaseModel::unescapeField("plain %zz 100%"), QStringLiteral("plain %zz 100%"));
    }

    void savedTableLoadsBackEqual_data()
    {
        QTest::addColumn<int>("type");
        for (int type = 0; type < 5; ++type)
            QTest::newRow(qPrintable(resourceTypeName(type))) << type;
    }
    void savedTableLoadsBackEqual()
    {
        QFETCH(int, type);
        QTemporaryDir dir;
        const QString file = dir.filePath("layout.ini");

        BaseResourceModel original(factoryFor(ResourceType(type)));
        for (int i = 0; i < kAwkward.size(); ++i) {
            // The running number serves as the name, so rows stay distinct even where the belong
            // text is empty.
            BaseResourceItem* item = appendResource(original, kAwkward.at(i), QString::number(i));
            item->setData(2, i % 2 == 0);
            // Takes the texts from the far end of the list, so a row combines two different
            // awkward texts. Row 0 gets the empty one as its container.
            item->setData(3, kAwkward.at(kAwkward.size() - 1 - i)); // parked: not activated
            item->setData(4, i % 3 != 0);
            // The Data kind ends at column 4 and has no colour. With 15 rows the index goes up to
            // 14, so both computed colour parts stay within 0 to 255.
            if (type != 0)
                item->setData(5, QColor(i * 10, 255 - i * 10, 7).name());
            if (type == 1)
                item->setData(8, 100 + i);
            if (type == 2)
                item->setData(11, kAwkward.at(i)); // MarkerFilePath
        }
        {
            // The inner block matters: the destructor of QSettings writes pending changes to the
            // file, so everything is on disk before the second object reads it.
            QSettings settings(file, QSettings::IniFormat);
            settings.setIniCodec(QTextCodec::codecForName("UTF-8"));
            settings.beginGroup("Resource");
            original.save(settings);
        }

        BaseResourceModel loaded(factoryFor(ResourceType(type)));
        QSettings settings(file, QSettings::IniFormat);
        // The codec has to be the same as on the writing side and be set before any value is read,
        // or the text with accents and Chinese characters would not come back equal.
        settings.setIniCodec(QTextCodec::codecForName("UTF-8"));
        settings.beginGroup("Resource");
        QVERIFY(loaded.load(settings));
        QCOMPARE(loaded.rowCount(), kAwkward.size());
        // Compares every field of every row as text, which covers all columns at once, whatever
        // the kind.
        QCOMPARE(outputs(loaded), outputs(original));
        // Every row is filed under its unique name.
        for (int i = 0; i < kAwkward.size(); ++i)
            QVERIFY(loaded.findItem(kAwkward.at(i) + QString::number(i)));
        // Sorted by Belong after loading.
        const QList<BaseItem*> rows = loaded.items();
        for (int i = 1; i < rows.size(); ++i)
            QVERIFY(!rows.at(i)->isLessThan(rows.at(i - 1)));
    }

    void versionMismatchLeavesTheTableEmpty_data()
    {
        QTest::addColumn<QString>("storedVersion");
        QTest::newRow("other version") << "1.1.1.9";
        // A null string means that no version is written at all. The warning is still expected,
        // ending with an empty version.
        QTest::newRow("missing key") << QString();
    }
    void versionMismatchLeavesTheTableEmpty()
    {
        QFETCH(QString, storedVersion);
        QTemporaryDir dir;
        QSettings settings(dir.filePath("layout.ini"), QSettings::IniFormat);
        if (!storedVersion.isNull())
            settings.setValue("Line/Version", storedVersion);
        settings.setValue("Line/Items", "p,a,true,,true,#ff0000,1,2,200;");

        BaseResourceModel table(new LineResourceItemFactory);
        // The row is there before loading, so the test also shows that a refused load drops the
        // old contents and does not keep them.
        appendResource(table, "old", "row");
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("Line model version is different,settings won't be "
                                                               "used,required version: 1\\.1\\.1\\.1 ,settings version ")
                                                + QRegularExpression::escape(storedVersion) + "$"));
        QVERIFY(!table.load(settings));
        QCOMPARE(table.rowCount(), 0);
        // The name index has to be emptied along with the rows, since an entry left behind would
        // refer to a row that is no longer in the table.
        QVERIFY(table.uniqueNameMap().isEmpty());
    }

    void shortRowsAreSkipped()
    {
        QTemporaryDir dir;
        QSettings settings(dir.filePath("layout.ini"), QSettings::IniFormat);
        settings.setValue("Data/Version", "1.1.1");
        // a short row, an empty middle field, extra fields, doubled and
        // trailing separators
        settings.setValue("Data/Items", "a,b;;p,,true,,false;q,r,false,box,true,more,fields;;");
        BaseResourceModel table(new DataResourceItemFactory);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("load need:Belong\tName\tIsUsed\tContainerName\tvisible\t,but get a,b$"));
        QVERIFY(table.load(settings));
        QCOMPARE(table.rowCount(), 2);
        auto* p = table.findItem("p");
        auto* q = table.findItem("qr");
        QVERIFY(p && q);
        QCOMPARE(p->name(), QString());
        QVERIFY(!p->isVisible());
        QVERIFY(!q->isUsed());
        QCOMPARE(q->containerName(), QString()); // parked until activation
        // The output already gives the parked name although containerName is still empty, so a row
        // saved before activation does not lose its place.
        QCOMPARE(q->output().at(3), QStringLiteral("box"));
    }

    void activationPlacesTheRow()
    {
        // Declared before the table: its destruction still announces moves.
        QStringList containers{"A", "B"};
        QString defaultName = "B";
        QStringList events;
        BaseResourceModel table(new LineResourceItemFactory);
        // Both providers capture by reference, so the test can change the answers later, as it
        // does when it clears the default name.
        table.setContainerNamesProvider([&] { return containers; });
        table.setDefaultContainerNameProvider([&] { return defaultName; });
        connect(&table, &BaseResourceModel::itemCreated, this, [&](BaseResourceItem* item) { events << "created " + item->uniqueName(); });
        connect(&table, &BaseResourceModel::itemMoved, this,
                [&](const QString& name, const QString& from, const QString& to) { events << QString("moved %1 %2>%3").arg(name, from, to); });

        // A name parked before activation is used when that container exists.
        BaseResourceItem* item = appendResource(table, "P", "x");
        QSignalSpy changed(item, &BaseItem::dataChanged);
        // Parking is silent: the container stays empty, no change is told and the table announces
        // no move.
        item->setData(3, "A");
        QCOMPARE(item->containerName(), QString());
        QCOMPARE(changed.count(), 0);
        QVERIFY(events.isEmpty());
        item->setIsActivated(true);
        // Creation is announced before the move, so a listener knows the row by the time it is
        // placed. The empty text before the arrow means that it comes from no container.
        QCOMPARE(events, (QStringList{"created Px", "moved Px >A"}));
        QCOMPARE(item->containerName(), QStringLiteral("A"));

        // Activated again: announced again and sent to the default container.
        events.clear();
        item->setIsActivated(true);
        // The parked name was used up by the first activation, so this time the default decides
        // and the row moves from A to B.
        QCOMPARE(events, (QStringList{"created Px", "moved Px A>B"}));

        // A parked name that names no container gives the default.
        BaseResourceItem* other = appendResource(table, "P", "y");
        // The provider lists only A and B, so "gone" is passed over in favour of the default B.
        other->setData(3, "gone");
        other->setIsActivated(true);
        QCOMPARE(other->containerName(), QStringLiteral("B"));

        // Without a default container the row keeps its parked name.
        defaultName.clear();
        BaseResourceItem* third = appendResource(table, "P", "z");
        third->setData(3, "gone");
        // With no default to fall back on, the row takes the parked name although no such
        // container exists, and the critical message reports it.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("defaultContainerName is empty,Line$"));
        third->setIsActivated(true);
        QCOMPARE(third->containerName(), QStringLiteral("gone"));

        // Deactivation only clears the flag; later names are parked again.
        third->setIsActivated(false);
        // Once deactivated, the row parks a new name instead of moving, so containerName keeps its
        // old answer even though A exists.
        third->setData(3, "A");
        QCOMPARE(third->containerName(), QStringLiteral("gone"));
    }

    void unpublishedRowKeepsItsContainerWhenSaved()
    {
        QTemporaryDir dir;
        QSettings settings(dir.filePath("layout.ini"), QSettings::IniFormat);
        settings.setValue("Line/Version", "1.1.1.1");
        settings.setValue("Line/Items", "P,x,true,Chart 1,true,#ff0000,0,2,200;");
        BaseResourceModel table(new LineResourceItemFactory);
        // The row is loaded but never activated, so "Chart 1" is only parked when the table is
        // saved. Writing containerName instead would store an empty field and lose the assignment;
        // the text must come back character for character.
        QVERIFY(table.load(settings));
        table.save(settings);
        QCOMPARE(settings.value("Line/Items").toString(), QStringLiteral("P,x,true,Chart 1,true,#ff0000,0,2,200;"));
    }

    void fixedRowsAndRemoval()
    {
        BaseResourceModel table(new LineResourceItemFactory);
        table.setContainerNamesProvider([] { return QStringList{"A"}; });
        table.setDefaultContainerNameProvider([] { return QStringLiteral("A"); });
        BaseResourceItem* item = appendResource(table, "P", "x");
        // A fixed row drops writes to its visibility without telling anyone. Activation still
        // works and puts it into the default container A, as there is no parked name.
        item->setFixed(true);
        item->setIsActivated(true);
        QSignalSpy changed(item, &BaseItem::dataChanged);
        item->setData(4, false);
        QVERIFY(item->isVisible());
        QCOMPARE(changed.count(), 0);

        // The spies are set up after activation, so the single move they count is the one caused
        // by the removal: from A to an empty name.
        QSignalSpy moved(&table, &BaseResourceModel::itemMoved);
        QSignalSpy deleted(&table, &BaseResourceModel::itemDeleted);
        table.removeItem(item);
        QCOMPARE(moved.count(), 1);
        QCOMPARE(moved.at(0), (QVariantList{"Px", "A", ""}));
        QCOMPARE(deleted.count(), 1);
        // The deletion is announced with the unique name as text, so a listener needs no access to
        // the item that is going away.
        QCOMPARE(deleted.at(0).at(0).toString(), QStringLiteral("Px"));
        QCOMPARE(table.rowCount(), 0);
        QVERIFY(!table.findItem("Px"));

        // A row of a doubled unique name is not filed: removing it is refused.
        BaseResourceItem* first = appendResource(table, "P", "y");
        BaseResourceItem* second = appendResource(table, "P", "y");
        // Both rows are in the table, but the index holds one entry per unique name and the later
        // row has taken it over.
        QCOMPARE(table.findItem("Py"), second);
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("item: Py not existed in current resourceModel$"));
        // The lookup by name leads to the second row, not to the one passed in. The call is
        // refused with a message, and both the rows and the index stay as they were.
        table.removeItem(first);
        QCOMPARE(table.rowCount(), 2);
        QCOMPARE(table.findItem("Py"), second);
    }

    void dataItemOwnsItsWindowFactory()
    {
        deletedFactories = 0;
        // Held by a pointer so that the table can be destroyed in the middle of the test and the
        // count read afterwards.
        auto table = std::make_unique<BaseResourceModel>(new DataResourceItemFactory);
        auto* item = static_cast<DataResourceItem*>(table->appendNewItem());
        QCOMPARE(item->columns(), 5);
        QVERIFY(!item->data(5, Qt::DisplayRole).isValid());
        auto* first = new CountingFactory;
        item->setWidgetFactory(first);
        // Passing the factory already in place must not delete it, or the item would be left
        // holding a dangling pointer.
        item->setWidgetFactory(first); // the same factory again is kept
        QCOMPARE(deletedFactories, 0);
        // Replacing the factory deletes the first one, so the item owns what it is given and a
        // caller must not delete it as well.
        item->setWidgetFactory(new CountingFactory);
        QCOMPARE(deletedFactories, 1);

        QVERIFY(!item->isDataCleared());
        // For this kind, clearing raises a flag that stays up until someone lowers it with
        // setDataCleared.
        item->handleDataCleared();
        QVERIFY(item->isDataCleared());
        item->setDataCleared(false);
        QVERIFY(!item->isDataCleared());

        // Destroying the table takes the item with it, and the item deletes the factory it holds,
        // which brings the count to 2.
        table.reset();
        QCOMPARE(deletedFactories, 2);
    }
};

ZTEST_GUILESS_MAIN(TestResourceTable)
#include "tst_resourcetable.moc"
