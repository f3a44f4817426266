// The anchor coordinate item against a scriptable node: its pages per local
// mode, the page each role shows, the cells, what a write sends (only a
// group that was read, unchanged cells exactly as read), refused entries,
// the request to read a group when a tag is on the cable, and the anchor
// markers it publishes into the 2-D and 3-D scatter resources of the
// current model.
#include "settingpagerig.h"
#include "testenvironment.h"

#include "ModelView/Model/Resource/baseresourcemodel.h"
#include "ModelView/Model/Resource/scatter3dresourceitem.h"
#include "ModelView/Model/Resource/scatterresourceitem.h"
#include "ModelView/Model/modelmanager.h"
#include "ModelView/View/currentmodelmanager.h"
#include "common/widgets/zmultipagewidget.h"
#include "common/widgets/ztablewidget.h"
#include "common/zmessagemanager.h"
#include "common/zpathlocal.h"
#include "products/pellaron/config/zcoordinatepagefactory.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

using namespace Pellaron;

namespace {

QList<int> rowCounts(const ZCoordinateItem& item)
{
    QList<int> rows;
    for (QWidget* page : item.pageWidget()->pages())
        rows << qobject_cast<ZTableWidget*>(page)->rowCount();
    return rows;
}

QStringList cellTexts(const ZTableWidget* table, int row)
{
    return {table->item(row, 0)->text(), table->item(row, 1)->text(), table->item(row, 2)->text()};
}

// x, y, z of slot r of a parameter frame, in mm.
QList<qint32> slotOf(const QByteArray& frame, int slot)
{
    return {ScriptableDevice::int24(frame, 37 + 9 * slot), ScriptableDevice::int24(frame, 40 + 9 * slot),
            ScriptableDevice::int24(frame, 43 + 9 * slot)};
}

const QList<qint32> kVacant = {-8388000, -8388000, -8388000};

// A new coordinate item in place of the page's for one test: its pages are
// made by that test's reads alone.
struct FreshItem
{
    explicit FreshItem(SettingPageRig& rig)
        : rig_(rig)
        , item(rig.page())
    {
        rig_.protocol()->configItems_[kItemCoordinate] = &item;
    }
    ~FreshItem() { rig_.protocol()->configItems_[kItemCoordinate] = rig_.coordinate; }
    ZTableWidget* table() const { return item.currentTable(); }

    SettingPageRig& rig_;
    ZCoordinateItem item;
};

} // namespace

class TestCoordinateItem : public QObject
{
    Q_OBJECT

    std::unique_ptr<SettingPageRig> rig_;
    QStringList messages_;
    ModelManager* model_ = nullptr;

    ZTableWidget* table() const { return rig_->coordinate->currentTable(); }
    QStringList notes() const { return rig_->protocol()->keptValueNotes(); }

    ModelManager* makeModel(const QString& name)
    {
        const QString file = TestEnvironment::instance()->root() + "/" + name + ".ini";
        auto* model = new ModelManager(file, {ResourceType::Scatter, ResourceType::Scatter3D}, this);
        for (int i = 0; i < 2; ++i)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("model version is different"));
        model->load();
        return model;
    }

    ScatterResourceItem* marker2D(ModelManager* model, const QString& name) const
    {
        return qobject_cast<ScatterResourceItem*>(
            model->resourceModels().value(ResourceType::Scatter)->findItem("Zolta_Pellaron_Parameter" + name));
    }
    Scatter3DResourceItem* marker3D(ModelManager* model, const QString& name) const
    {
        return qobject_cast<Scatter3DResourceItem*>(
            model->resourceModels().value(ResourceType::Scatter3D)->findItem("Zolta_Pellaron_Parameter" + name));
    }

private slots:
    void initTestCase()
    {
        rig_.reset(new SettingPageRig);
        QVERIFY(rig_->open());
        QVERIFY(rig_->readSystem());
        ZMessageManager::showOnMessageBox_ = [this](const QString& text) { messages_ << text; };
        model_ = makeModel("parameter_markers");
        setCurrentModelManagerProvider([this] { return model_; });
    }

    void cleanupTestCase()
    {
        setCurrentModelManagerProvider(nullptr);
        ZMessageManager::showOnMessageBox_ = nullptr;
        rig_.reset();
    }

    void init() { messages_.clear(); }

    // Pages 0 to N / 10 for the anchor limit N of the local mode read, ten
    // rows each but the last (N mod 10); a mode without a limit changes
    // nothing.
    void pagesFollowTheAnchorLimit_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QList<int>>("rows");
        QTest::newRow("LP_MODE0") << 0 << QList<int>{8};
        QTest::newRow("LP_MODE1") << 1 << QList<int>{10, 10, 10, 0};
        QTest::newRow("LP_MODE2") << 2 << QList<int>{10, 4};
        QTest::newRow("LP_MODE3") << 11 << QList<int>{10, 4};
        QTest::newRow("LP_MODE4") << 12 << (QVector<int>(12, 10).toList() << 0);
        QTest::newRow("LP_MODE5") << 13 << QList<int>{4};
        QTest::newRow("LP_MODE6") << 14 << QList<int>{6};
        QTest::newRow("CM_MODE") << 8 << QList<int>{};
        QTest::newRow("DT_MODE0") << 3 << QList<int>{};
    }
    void pagesFollowTheAnchorLimit()
    {
        QFETCH(int, mode);
        QFETCH(QList<int>, rows);
        rig_->resetNode(kRoleConsole, 0, mode, mode);
        QVERIFY(rig_->read());
        ZCoordinateItem item(rig_->page());
        QCOMPARE(item.currentTable(), nullptr);
        item.updateUI();
        QCOMPARE(rowCounts(item), rows);
        QStringList names;
        for (int i = 0; i < rows.size(); ++i)
            names << QString("Group %1").arg(i);
        QCOMPARE(SettingPageRig::entries(item.pageWidget()->cmbPage()), names);
        QVERIFY(!item.pageWidget()->addButton()->isVisibleTo(&item));
        QVERIFY(!item.pageWidget()->deleteButton()->isVisibleTo(&item));
        QVERIFY(!item.pageWidget()->cmbPage()->isEditable());
    }

    // A node of another mode on the cable: every page gets that mode's rows
    // (a page left at 8 rows would write anchors 8 and 9 as vacant slots).
    void pagesFollowTheModeOfEachReply()
    {
        ZCoordinateItem item(rig_->page());
        rig_->resetNode(kRoleConsole, 0, 0, 0);
        QVERIFY(rig_->read());
        item.updateUI();
        rig_->resetNode(kRoleConsole, 0, 2, 2);
        QVERIFY(rig_->read());
        item.updateUI();
        QCOMPARE(rowCounts(item), (QList<int>{10, 4}));
        ZTableWidget* first = qobject_cast<ZTableWidget*>(item.pageWidget()->pages().at(0));
        QCOMPARE(first->verticalHeaderItem(9)->text(), QStringLiteral("A9"));
        QVERIFY(first->item(9, 2));
        rig_->resetNode(kRoleConsole, 0, 1, 1);
        QVERIFY(rig_->read());
        item.updateUI();
        QCOMPARE(rowCounts(item), (QList<int>{10, 10, 10, 0}));
        QCOMPARE(qobject_cast<ZTableWidget*>(item.pageWidget()->pages().at(1))->verticalHeaderItem(9)->text(),
                 QStringLiteral("A19"));

        ZCoordinateItem other(rig_->page());
        rig_->resetNode(kRoleConsole, 0, 12, 12);
        QVERIFY(rig_->read());
        other.updateUI();
        rig_->resetNode(kRoleConsole, 0, 0, 0);
        QVERIFY(rig_->read());
        other.updateUI();
        QCOMPARE(rowCounts(other), QList<int>{8});
    }

    void pageLayout()
    {
        ZCoordinatePageFactory factory;
        factory.setIndexAndRow(2, 4);
        std::unique_ptr<QWidget> page(factory.createPage(nullptr));
        auto* table = qobject_cast<ZTableWidget*>(page.get());
        QVERIFY(table);
        QCOMPARE(table->columnCount(), 3);
        QStringList columns, rows;
        for (int c = 0; c < 3; ++c) {
            columns << table->horizontalHeaderItem(c)->text();
            // the farthest coordinate fits its cell
            QVERIFY(table->columnWidth(c) > table->fontMetrics().horizontalAdvance("-8388.61"));
        }
        for (int r = 0; r < table->rowCount(); ++r)
            rows << table->verticalHeaderItem(r)->text();
        QCOMPARE(columns, (QStringList{"X/m", "Y/m", "Z/m"}));
        QCOMPARE(rows, (QStringList{"A20", "A21", "A22", "A23"}));
        // A group has ten slots: no more rows, and none inserted or deleted.
        QCOMPARE(table->contextMenuPolicy(), Qt::NoContextMenu);
        factory.setIndexAndRow(0, 12);
        std::unique_ptr<QWidget> big(factory.createPage(nullptr));
        QCOMPARE(qobject_cast<ZTableWidget*>(big.get())->rowCount(), 10);
    }

    // Each role shows its page, filled from the reply in metres.
    void pageOfEachRole()
    {
        FreshItem fresh(*rig_);
        ZCoordinateItem& item = fresh.item;
        ScriptableDevice::Node& anchor = rig_->resetNode(kRoleAnchor, 12, 2, 2);
        anchor.anchors.insert(10, {1500, -250, 0});
        anchor.anchors.insert(13, {-2250, 12345678 / 1000, 1});
        QVERIFY(rig_->read(1));
        QCOMPARE(rowCounts(item), (QList<int>{10, 4}));
        QCOMPARE(item.pageWidget()->currentIndex(), 1);
        QCOMPARE(cellTexts(fresh.table(), 0), (QStringList{"1.5", "-0.25", "0"}));
        QCOMPARE(cellTexts(fresh.table(), 1), (QStringList{"-8388", "-8388", "-8388"}));
        QCOMPARE(cellTexts(fresh.table(), 3), (QStringList{"-2.25", "12.345", "0.001"}));
        QVERIFY(fresh.table()->item(0, 0)->flags() & Qt::ItemIsEnabled);

        rig_->resetNode(kRoleConsole, 0, 1, 1);
        QVERIFY(rig_->read());
        QCOMPARE(rowCounts(item), (QList<int>{10, 10, 10, 0}));
        QCOMPARE(item.pageWidget()->currentIndex(), 0);

        // A tag keeps the page shown; its cells can be read, not edited.
        item.pageWidget()->setCurrentPage(2);
        ScriptableDevice::Node& tag = rig_->resetNode(kRoleTag, 4, 1, 1);
        tag.anchors.insert(21, {7000, 8000, 9000});
        QVERIFY(rig_->read(2));
        QCOMPARE(item.pageWidget()->currentIndex(), 2);
        QCOMPARE(cellTexts(fresh.table(), 1), (QStringList{"7", "8", "9"}));
        QVERIFY(!(fresh.table()->item(1, 0)->flags() & Qt::ItemIsEnabled));

        // No role with coordinates: every cell emptied, the page stays.
        rig_->protocol()->displayedFrame_.role = kRoleMaster;
        item.updateUI();
        QCOMPARE(item.pageWidget()->currentIndex(), 2);
        QCOMPARE(cellTexts(fresh.table(), 1), (QStringList{"", "", ""}));
    }

    // With a tag on the cable, picking a page asks for its group; with any
    // other node nothing happens.
    void pickingAPageAsksATagForItsGroup()
    {
        QSignalSpy requests(rig_->coordinate, &ZCoordinateItem::readCoordinatesRequired);
        ZMultiPageWidget* pages = rig_->coordinate->pageWidget();

        rig_->resetNode(kRoleAnchor, 0, 1, 1);
        QVERIFY(rig_->read());
        pages->nextButton()->click();
        emit pages->cmbPage()->activated(2);
        QCOMPARE(requests.count(), 0);

        rig_->resetNode(kRoleTag, 0, 1, 1);
        QVERIFY(rig_->read());
        pages->setCurrentPage(0);
        pages->nextButton()->click();
        QCOMPARE(requests.count(), 1);
        QCOMPARE(requests.takeFirst().first().toInt(), 1);
        pages->previousButton()->click();
        pages->previousButton()->click(); // wraps to the last page
        QCOMPARE(requests.count(), 2);
        QCOMPARE(requests.at(1).first().toInt(), 3);
    }

    // Typed cells reach the node in mm; an emptied cell and a cell still
    // showing the (rounded) value read write the value read exactly; the
    // slots beyond the page's rows are marked empty.
    void writeOfAGroupThatWasRead()
    {
        FreshItem fresh(*rig_);
        const auto table = [&fresh] { return fresh.table(); };
        ScriptableDevice::Node& node = rig_->resetNode(kRoleAnchor, 12, 2, 2);
        node.anchors.insert(10, {100, 200, 300});
        node.anchors.insert(11, {1234567, -7654321, 8});
        node.anchors.insert(13, {1, 2, 3});
        QVERIFY(rig_->read(1));
        QCOMPARE(cellTexts(table(), 1), (QStringList{"1234.57", "-7654.32", "0.008"}));

        table()->item(0, 0)->setText("1.234");
        table()->item(0, 1)->setText("-0.001");
        table()->item(0, 2)->setText("");
        table()->item(2, 0)->setText("4");
        table()->item(2, 1)->setText("5");
        table()->item(2, 2)->setText("6");
        const QByteArray written = rig_->write();
        QCOMPARE(int(quint8(written.at(36))), 1);
        QCOMPARE(written.mid(37, 6).toHex(' '), QString("d2 04 00 ff ff ff"));
        QCOMPARE(slotOf(written, 0), (QList<qint32>{1234, -1, 300}));
        QCOMPARE(slotOf(written, 1), (QList<qint32>{1234567, -7654321, 8}));
        QCOMPARE(slotOf(written, 2), (QList<qint32>{4000, 5000, 6000}));
        QCOMPARE(slotOf(written, 3), (QList<qint32>{1, 2, 3}));
        for (int slot = 4; slot < 10; ++slot)
            QCOMPARE(written.mid(37 + 9 * slot, 9).toHex(), QString("600280600280600280"));
        QVERIFY(notes().isEmpty());
        QCOMPARE(node.anchors.value(10).x, 1234);
        QCOMPARE(node.anchors.value(12).z, 6000);

        // A page of ten rows leaves no slot marked empty by itself.
        ScriptableDevice::Node& console = rig_->resetNode(kRoleConsole, 0, 1, 1);
        for (int n = 0; n < 10; ++n)
            console.anchors.insert(n, {n, 10 * n, 100 * n});
        QVERIFY(rig_->read());
        const QByteArray full = rig_->write();
        for (int slot = 0; slot < 10; ++slot)
            QCOMPARE(slotOf(full, slot), (QList<qint32>{slot, 10 * slot, 100 * slot}));
    }

    // A page made for LP_MODE0 (8 anchors) shows all ten of group 0 once a
    // LP_MODE2 node is read, and a write keeps anchors 8 and 9.
    void pageMadeForFewerAnchorsGrowsToTheMode()
    {
        FreshItem fresh(*rig_);
        rig_->resetNode(kRoleConsole, 0, 0, 0);
        QVERIFY(rig_->read());
        ScriptableDevice::Node& node = rig_->resetNode(kRoleConsole, 0, 2, 2);
        node.anchors.insert(8, {800, 800, 0});
        node.anchors.insert(9, {900, 900, 0});
        QVERIFY(rig_->read());
        QCOMPARE(rowCounts(fresh.item), (QList<int>{10, 4}));
        QCOMPARE(cellTexts(fresh.table(), 9), (QStringList{"0.9", "0.9", "0"}));
        const QByteArray written = rig_->write();
        QCOMPARE(slotOf(written, 8), (QList<qint32>{800, 800, 0}));
        QCOMPARE(slotOf(written, 9), (QList<qint32>{900, 900, 0}));
        QVERIFY(node.anchors.contains(8) && node.anchors.contains(9));
    }

    // A page that was not read is not written: switching an anchor's page
    // reads nothing, so without a read of its group first (the settings
    // page reads it) the group read goes back with its edits, and the user
    // is told.
    void pageThatWasNotReadIsNotWritten()
    {
        ScriptableDevice::Node& node = rig_->resetNode(kRoleAnchor, 3, 2, 2);
        node.anchors.insert(3, {3000, 3000, 0});
        node.anchors.insert(11, {1100, 1100, 0});
        QVERIFY(rig_->read());
        table()->item(3, 2)->setText("2");
        ZMultiPageWidget* pages = rig_->coordinate->pageWidget();
        pages->nextButton()->click();
        QCOMPARE(pages->currentIndex(), 1);
        QCOMPARE(cellTexts(table(), 1), (QStringList{"", "", ""}));
        table()->item(0, 0)->setText("2.5");
        QCOMPARE(rig_->coordinate->groupToWrite(), 1);
        QVERIFY(!rig_->coordinate->isGroupRead(1));

        const QByteArray written = rig_->write();
        QCOMPARE(int(quint8(written.at(36))), 0);
        QCOMPARE(slotOf(written, 3), (QList<qint32>{3000, 3000, 2000}));
        QCOMPARE(slotOf(written, 0), kVacant);
        QCOMPARE(node.anchors.value(11).x, 1100);
        QVERIFY(!node.anchors.contains(10));
        const QString noted = notes().join('\n');
        QVERIFY2(noted == "Coordinates: the entries of group 1 are not written, the group was not read from the node",
                 qPrintable(noted));
    }

    // A reply fills the page of the group it carries, whatever page is
    // shown: an anchor with id 12 shows page 1, and a reply of group 0 fills
    // page 0 and moves the markers of anchors 0 to 9 only. A reply of the
    // same node keeps the groups read before; one of another node does not.
    void replyFillsThePageOfItsGroup()
    {
        FreshItem fresh(*rig_);
        ZCoordinateItem& item = fresh.item;
        ScriptableDevice::Node& node = rig_->resetNode(kRoleAnchor, 12, 2, 2);
        node.anchors.insert(0, {500, 500, 0});
        node.anchors.insert(10, {1000, 1000, 0});
        QVERIFY(rig_->read(0));
        QCOMPARE(item.pageWidget()->currentIndex(), 1);
        QCOMPARE(cellTexts(fresh.table(), 0), (QStringList{"", "", ""}));
        auto* first = qobject_cast<ZTableWidget*>(item.pageWidget()->pages().at(0));
        QCOMPARE(cellTexts(first, 0), (QStringList{"0.5", "0.5", "0"}));
        QVERIFY(item.isGroupRead(0) && !item.isGroupRead(1));
        QCOMPARE(item.unreadShownGroup(), 1);
        QCOMPARE(marker2D(model_, "A0")->value().px, 0.5f);
        QVERIFY(!item.markers(model_, 10).first);

        // Its own group read: page 1 shows anchor 10, page 0 stays as read.
        QCOMPARE(item.groupShownFor(kRoleAnchor, 12), 1);
        QVERIFY(rig_->read(1));
        QCOMPARE(cellTexts(fresh.table(), 0), (QStringList{"1", "1", "0"}));
        QCOMPARE(cellTexts(first, 0), (QStringList{"0.5", "0.5", "0"}));
        QVERIFY(item.isGroupRead(0) && item.isGroupRead(1));
        QCOMPARE(item.unreadShownGroup(), -1);
        QCOMPARE(marker2D(model_, "A10")->value().px, 1.0f);
        QCOMPARE(marker2D(model_, "A0")->value().px, 0.5f);

        // A reply of a group the mode has no page for fills nothing and
        // takes nothing away.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("group 5 received: the local mode has 2 groups"));
        QVERIFY(rig_->read(5));
        QCOMPARE(cellTexts(fresh.table(), 0), (QStringList{"1", "1", "0"}));
        QVERIFY(item.isGroupRead(0) && item.isGroupRead(1));

        // Another node: the pages hold its groups alone.
        ScriptableDevice::Node& other = rig_->resetNode(kRoleAnchor, 13, 2, 2);
        other.anchors.insert(11, {1100, 1100, 0});
        QVERIFY(rig_->read(1));
        QCOMPARE(cellTexts(fresh.table(), 1), (QStringList{"1.1", "1.1", "0"}));
        QCOMPARE(cellTexts(first, 0), (QStringList{"", "", ""}));
        QVERIFY(!item.isGroupRead(0) && item.isGroupRead(1));
    }

    // Coordinates typed on a page that was not read reach the node once its
    // group is read for the write: the entries stay, the empty cells show
    // the values read, and the write carries that group with both.
    void groupReadForTheWriteKeepsTheEntries()
    {
        FreshItem fresh(*rig_);
        ZCoordinateItem& item = fresh.item;
        ScriptableDevice::Node& node = rig_->resetNode(kRoleConsole, 0, 1, 1);
        node.anchors.insert(0, {100, 100, 0});
        node.anchors.insert(21, {2100, 2100, 0});
        node.anchors.insert(22, {2200, 2200, 0});
        QVERIFY(rig_->read());
        item.pageWidget()->setCurrentPage(2);
        fresh.table()->item(1, 0)->setText("7.5");
        for (int axis = 0; axis < 3; ++axis)
            fresh.table()->item(4, axis)->setText(QString::number(axis + 4));
        QCOMPARE(item.groupToWrite(), 2);

        // What the settings page does before it writes.
        QVERIFY(rig_->readGroupFor(item, 2));
        QVERIFY(item.isGroupRead(2));
        QCOMPARE(item.pageWidget()->currentIndex(), 2);
        QCOMPARE(cellTexts(fresh.table(), 1), (QStringList{"7.5", "2.1", "0"}));
        QCOMPARE(cellTexts(fresh.table(), 2), (QStringList{"2.2", "2.2", "0"}));
        QCOMPARE(cellTexts(fresh.table(), 4), (QStringList{"4", "5", "6"}));
        QCOMPARE(cellTexts(fresh.table(), 5), (QStringList{"-8388", "-8388", "-8388"}));

        // An entry on page 0, read as well, waits for a write of its own.
        qobject_cast<ZTableWidget*>(item.pageWidget()->pages().at(0))->item(0, 0)->setText("9");

        const QByteArray written = rig_->write();
        QCOMPARE(int(quint8(written.at(36))), 2);
        QCOMPARE(slotOf(written, 1), (QList<qint32>{7500, 2100, 0}));
        QCOMPARE(slotOf(written, 2), (QList<qint32>{2200, 2200, 0}));
        QCOMPARE(slotOf(written, 4), (QList<qint32>{4000, 5000, 6000}));
        QCOMPARE(slotOf(written, 0), kVacant);
        QCOMPARE(notes(), QStringList{"Coordinates: the entries of group 0 are not written, a write carries one "
                                      "group: write each group on its own"});
        QCOMPARE(node.anchors.value(21).x, 7500);
        QCOMPARE(node.anchors.value(22).x, 2200);
        QCOMPARE(node.anchors.value(24).z, 6000);
        QCOMPARE(node.anchors.value(0).x, 100);
    }

    // Entries that are not coordinates of the 24-bit field are refused with
    // a message, and the cell shows the value read again.
    void entriesOutsideTheFieldAreRefused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("9000 m") << "9000" << false;
        QTest::newRow("-8388.608 m") << "-8388.608" << false;
        QTest::newRow("not a number") << "abc" << false;
        QTest::newRow("infinity") << "inf" << false;
        QTest::newRow("8388.607 m") << "8388.607" << true;
        QTest::newRow("-8388 m, the empty-slot mark") << "-8388" << true;
        QTest::newRow("exponent") << "1.5e3" << true;
    }
    void entriesOutsideTheFieldAreRefused()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        rig_->resetNode(kRoleAnchor, 0, 0, 0).anchors.insert(0, {1500, 0, 0});
        QVERIFY(rig_->read());
        table()->item(0, 0)->setText(text);
        if (accepted) {
            QCOMPARE(table()->item(0, 0)->text(), text);
            QTest::qWait(20);
            QVERIFY(messages_.isEmpty());
            qint32 mm = 0;
            QVERIFY(ZCoordinateItem::parseCoordinate(text, &mm));
            QCOMPARE(slotOf(rig_->write(), 0).first(), mm);
            return;
        }
        QCOMPARE(table()->item(0, 0)->text(), QString("1.5"));
        QTRY_COMPARE(messages_.size(), 1);
        QVERIFY2(messages_.first().contains(text) && messages_.first().contains("A0"), qPrintable(messages_.first()));
        QCOMPARE(slotOf(rig_->write(), 0).first(), 1500);
    }

    // The anchors of the page read appear as fixed markers "A<n>" of the
    // parameter protocol in the 2-D and 3-D scatter resources; an empty slot
    // clears its markers.
    void markersFollowTheAnchors()
    {
        ScriptableDevice::Node& node = rig_->resetNode(kRoleAnchor, 0, 0, 0);
        node.anchors.insert(1, {1500, -250, 0});
        node.anchors.insert(3, {4200, 3100, 1800});
        QVERIFY(rig_->read());

        for (int n = 0; n < 8; ++n) {
            const QString name = QString("A%1").arg(n);
            ScatterResourceItem* flat = marker2D(model_, name);
            Scatter3DResourceItem* solid = marker3D(model_, name);
            QVERIFY2(flat && solid, qPrintable(name));
            QVERIFY(flat->isFixed() && solid->isFixed());
            QCOMPARE(flat->belong(), QString("Zolta_Pellaron_Parameter"));
            QCOMPARE(flat->data(ScatterResourceItem::MarkerTypeColumn, Qt::DisplayRole).toInt(), 2);
            QCOMPARE(flat->data(ScatterResourceItem::MarkerFilePathColumn, Qt::DisplayRole).toString(),
                     QString(":/images/anchorBlue.png"));
            QVERIFY(!flat->data(ScatterResourceItem::ShowLineTrackColumn, Qt::DisplayRole).toBool());
            QVERIFY(!flat->data(ScatterResourceItem::ShowScatterTrackColumn, Qt::DisplayRole).toBool());
            QCOMPARE(solid->data(Scatter3DResourceItem::MarkerTypeColumn, Qt::DisplayRole).toInt(), 1);
            QVERIFY(!solid->data(Scatter3DResourceItem::ShowScatterTrackColumn, Qt::DisplayRole).toBool());
            QCOMPARE(solid->color(), QColor(Qt::blue));
            QVERIFY(flat->isVisible() && solid->isVisible());
            QCOMPARE(rig_->coordinate->markers(model_, quint64(n)).first.data(), flat);
        }
        QVERIFY(QFile::exists(":/images/anchorBlue.png"));
        QCOMPARE(marker2D(model_, "A1")->value().px, 1.5f);
        QCOMPARE(marker2D(model_, "A1")->value().py, -0.25f);
        QCOMPARE(marker3D(model_, "A3")->value().pz, 1.8f);
        QVERIFY(marker2D(model_, "A0")->track().isEmpty());
        QVERIFY(marker3D(model_, "A0")->track().isEmpty());
        QVERIFY(!marker2D(model_, "A1")->track().isEmpty());

        // Moved and removed anchors.
        node.anchors.insert(1, {2000, 1000, 0});
        node.anchors.remove(3);
        QVERIFY(rig_->read());
        QCOMPARE(marker2D(model_, "A1")->value().px, 2.0f);
        QCOMPARE(marker3D(model_, "A1")->value().py, 1.0f);
        QVERIFY(marker2D(model_, "A3")->track().isEmpty());
        QVERIFY(marker3D(model_, "A3")->track().isEmpty());
        QVERIFY(marker2D(model_, "A3")->isUpdated());
    }

    // Without a current model the markers come once one exists; the waiting
    // does not fill the cells again over the user's entries. A model that
    // goes away takes its markers with it.
    void markersWaitForAModel()
    {
        ModelManager* current = nullptr;
        setCurrentModelManagerProvider([&current] { return current; });
        ScriptableDevice::Node& node = rig_->resetNode(kRoleAnchor, 10, 1, 1);
        node.anchors.insert(12, {1200, 1200, 0});
        QVERIFY(rig_->read(1));
        table()->item(2, 2)->setText("3");
        QTest::qWait(400);

        current = makeModel("parameter_markers_late");
        QTRY_VERIFY_WITH_TIMEOUT(marker2D(current, "A12") != nullptr, 2000);
        QCOMPARE(marker2D(current, "A12")->value().px, 1.2f);
        QCOMPARE(table()->item(2, 2)->text(), QString("3"));
        QVERIFY(rig_->coordinate->markers(current, 12).first);

        delete current;
        current = makeModel("parameter_markers_after");
        QVERIFY(rig_->read(1));
        QVERIFY(marker2D(current, "A12"));
        QCOMPARE(rig_->coordinate->markers(current, 12).first.data(), marker2D(current, "A12"));
        delete current;
        current = nullptr;
        setCurrentModelManagerProvider([this] { return model_; });
    }

    void vacancyAndTexts()
    {
        QVERIFY(ZCoordinateItem::isVacant(-8388.0f));
        QVERIFY(!ZCoordinateItem::isVacant(-8387.9f));
        QVERIFY(!ZCoordinateItem::isVacant(0.0f));
        QCOMPARE(ZCoordinateItem::coordinateText(-8388000), QString("-8388"));
        QCOMPARE(ZCoordinateItem::coordinateText(1500), QString("1.5"));
        qint32 mm = 0;
        QVERIFY(ZCoordinateItem::parseCoordinate(" -0.001 ", &mm));
        QCOMPARE(mm, -1);
        QVERIFY(ZCoordinateItem::parseCoordinate("1.234", &mm));
        QCOMPARE(mm, 1234);
        QVERIFY(!ZCoordinateItem::parseCoordinate("1,5", &mm));
    }
};

ZTEST_MAIN(TestCoordinateItem)
#include "tst_coordinateitem.moc"
