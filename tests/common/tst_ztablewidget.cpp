// The table with its row menu, the vertical tool bar and the splitter whose
// panes keep their dragged sizes.
#include "common/widgets/fixedsplitter.h"
#include "common/widgets/ztablewidget.h"
#include "common/widgets/zvtoolbarwidget.h"
#include "testenvironment.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QSignalSpy>
#include <QSplitterHandle>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// item() gives null for a cell without an item, so the sum equals rows times columns only if each
// cell is filled.
int itemCount(const QTableWidget& table)
{
    int n = 0;
    for (int row = 0; row < table.rowCount(); ++row)
        for (int column = 0; column < table.columnCount(); ++column)
            n += table.item(row, column) != nullptr;
    return n;
}

// Dereferences the item of each row, so it depends on the table filling new rows by itself.
QStringList column0(const QTableWidget& table)
{
    QStringList texts;
    for (int row = 0; row < table.rowCount(); ++row)
        texts << table.item(row, 0)->text();
    return texts;
}
} // namespace

class TestZTableWidget : public QObject
{
    Q_OBJECT

    // Asks for the row menu at the given row (-1: below the last row).
    static void openMenuAt(ZTableWidget& table, int row)
    {
        // The position is in viewport coordinates. For -1 it lies 3 pixels above the lower edge,
        // which is below the last row only if the table is taller than its rows.
        const QPoint pos = row >= 0 ? table.visualRect(table.model()->index(row, 0)).center()
                                    : QPoint(5, table.viewport()->height() - 3);
        emit table.customContextMenuRequested(pos);
        // The menu is open once emit returns, so it must be shown without waiting for a choice.
        QVERIFY(table.contextMenu()->isVisible());
        QCOMPARE(table.contextRow(), row);
        // The row has to stay remembered after hiding, as the tests trigger the actions
        // afterwards.
        table.contextMenu()->hide();
    }
    static void fillRows(ZTableWidget& table)
    {
        for (int row = 0; row < table.rowCount(); ++row)
            table.item(row, 0)->setText(QString("r%1").arg(row));
    }

private slots:
    void everyCellHoldsAnItem()
    {
        // Columns come before rows: 3 columns and 5 rows make 15 items. Fewer row titles than rows
        // are accepted.
        ZTableWidget table(nullptr, 3, 5, {"x", "y", "z"}, {"A0", "A1"});
        QCOMPARE(itemCount(table), 15);
        QCOMPARE(table.horizontalHeaderItem(2)->text(), QString("z"));
        QCOMPARE(table.verticalHeaderItem(1)->text(), QString("A1"));
        QVERIFY(table.item(4, 2)->text().isEmpty());
        // Growing fills the new cells too: 7 by 3 is 21, then 7 by 4 is 28, and shrinking to 2
        // rows leaves 8.
        table.setRowCount(7);
        QCOMPARE(itemCount(table), 21);
        table.setColumnCount(4);
        QCOMPARE(itemCount(table), 28);
        table.setRowCount(2);
        QCOMPARE(itemCount(table), 8);

        table.item(0, 0)->setText("held");
        // Disabling also empties the cells, while the items themselves stay in place.
        table.setAllItemsEnabled(false);
        QCOMPARE(itemCount(table), 8);
        QVERIFY(table.item(0, 0)->text().isEmpty());
        QVERIFY(!(table.item(1, 3)->flags() & Qt::ItemIsEnabled));
        table.setAllItemsEnabled(true);
        QVERIFY(table.item(1, 3)->flags() & Qt::ItemIsEnabled);

        const QStringList texts = {"Insert new row", "Delete current row", "Delete rows current and later", "Clear"};
        QStringList menu;
        for (QAction* action : table.contextMenu()->actions())
            menu << action->text();
        QCOMPARE(menu, texts);
    }

    void rowMenuActions()
    {
        ZTableWidget table(nullptr, 2, 4, {}, {});
        // Tall enough to leave free space under the rows, which openMenuAt() needs for -1.
        table.resize(300, 300);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        fillRows(table);
        QSignalSpy inserted(&table, &ZTableWidget::newRowInserted);
        QSignalSpy removed(&table, &ZTableWidget::rowRemoved);

        openMenuAt(table, 1);
        // The new row takes the place of the clicked one: r1 moves from row 1 to 2, and the new
        // cells hold items, 5 rows by 2 columns.
        table.actionInsertRow()->trigger();
        QCOMPARE(column0(table), QStringList({"r0", "", "r1", "r2", "r3"}));
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(inserted.at(0).at(0).toInt(), 1);
        QCOMPARE(itemCount(table), 10);

        // Row 3 is now the one labelled r2, because the insertion moved it down.
        openMenuAt(table, 3);
        table.actionDeleteRow()->trigger();
        QCOMPARE(column0(table), QStringList({"r0", "", "r1", "r3"}));
        QCOMPARE(removed.count(), 1);

        openMenuAt(table, 2);
        // Removes rows 2 and 3, yet rowRemoved is emitted once for the whole action.
        table.actionDeleteRowsFrom()->trigger();
        QCOMPARE(column0(table), QStringList({"r0", ""}));
        QCOMPARE(removed.count(), 2);

        // Below the last row only "Clear" does something.
        openMenuAt(table, -1);
        table.actionInsertRow()->trigger();
        table.actionDeleteRow()->trigger();
        table.actionDeleteRowsFrom()->trigger();
        QCOMPARE(table.rowCount(), 2);
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(removed.count(), 2);
        // Clearing drops all rows without emitting rowRemoved, so the count stays at 2.
        table.actionClear()->trigger();
        QCOMPARE(table.rowCount(), 0);
        QCOMPARE(removed.count(), 2);

        // From row 0 every row goes, with one report.
        table.setRowCount(3);
        openMenuAt(table, 0);
        table.actionDeleteRowsFrom()->trigger();
        QCOMPARE(table.rowCount(), 0);
        QCOMPARE(removed.count(), 3);
    }

    void editability()
    {
        ZTableWidget table(nullptr, 1, 1, {}, {});
        // One switch governs both the editing of cells and the row menu, since the menu changes
        // the table as well.
        table.setEditable(false);
        QCOMPARE(table.editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(table.contextMenuPolicy(), Qt::NoContextMenu);
        table.setEditable(true);
        QCOMPARE(table.editTriggers(), QAbstractItemView::DoubleClicked);
        QCOMPARE(table.contextMenuPolicy(), Qt::CustomContextMenu);
    }

    void verticalToolBar()
    {
        ZVToolBarWidget bar;
        QCOMPARE(bar.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
        QToolButton* uwb = bar.addToolButton(QIcon(), "UWB");
        // A button made by the caller is accepted too and treated like those the bar makes itself.
        auto* imu = new QToolButton;
        imu->setText("IMU");
        bar.addToolButton(imu);
        auto* extra = new QWidget;
        bar.addWidget(extra);
        QToolButton* late = bar.addToolButton(QIcon(), "Late");
        // In the order of adding; the plain widget has a place in the layout but is not listed as
        // a button.
        QCOMPARE(bar.toolButtons(), QList<QToolButton*>({uwb, imu, late}));
        auto* layout = qobject_cast<QVBoxLayout*>(bar.layout());
        QCOMPARE(layout->indexOf(uwb), 0);
        QCOMPARE(layout->indexOf(imu), 1);
        QCOMPARE(layout->indexOf(extra), 2);
        QCOMPARE(layout->indexOf(late), 3);
        // Four added entries and the filler make 5, so each addition has to go in before the
        // filler.
        QCOMPARE(layout->count(), 5); // the filler stays last
        QVERIFY(uwb->autoRaise());
        QCOMPARE(uwb->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
        // Applies to the buttons already present and is remembered for those added later.
        bar.setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        QToolButton* after = bar.addToolButton(QIcon(), "After");
        for (QToolButton* button : {uwb, imu, late, after})
            QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    }

    void splitterPanesKeepTheirDraggedSize()
    {
        FixedSplitter splitter(Qt::Horizontal);
        QWidget* panes[3];
        for (auto& pane : panes) {
            pane = new QWidget;
            splitter.addWidget(pane);
        }
        splitter.resize(600, 200);
        splitter.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splitter));
        // Handle i sits between panes i - 1 and i, so handle 2 moves the border of panes 1 and 2.
        // Positions are relative to the handle.
        const auto drag = [&](int handleIndex, int dx) {
            QSplitterHandle* handle = splitter.handle(handleIndex);
            QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(0, 10));
            QTest::mouseMove(handle, QPoint(dx, 10));
            QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(dx, 10));
        };
        // After the drag the pane before the handle is pinned by equal minimum and maximum widths.
        drag(2, -40);
        QCOMPARE(panes[1]->minimumWidth(), panes[1]->maximumWidth());
        QCOMPARE(panes[1]->minimumWidth(), panes[1]->width());
        // The last pane stays free within a wide range, or nothing could take up a change of the
        // total width.
        QCOMPARE(panes[2]->minimumWidth(), 0);
        QCOMPARE(panes[2]->maximumWidth(), 19200);
        // Pane 0 doesn't touch the dragged handle and keeps Qt's default limit.
        QCOMPARE(panes[0]->maximumWidth(), QWIDGETSIZE_MAX);

        drag(1, 30);
        QCOMPARE(panes[0]->minimumWidth(), panes[0]->width());
        QCOMPARE(panes[0]->maximumWidth(), panes[0]->width());
        // Pane 1 borders on this handle too, so its limit must match the width it has now and not
        // the one from the first drag.
        QCOMPARE(panes[1]->maximumWidth(), panes[1]->width());

        // The free last pane takes up a change of the splitter's size.
        const int first = panes[0]->width(), second = panes[1]->width();
        splitter.resize(800, 200);
        // Three panes have two handles between them, which count towards the 800. The check is
        // repeated until the new layout has settled.
        QTRY_COMPARE(panes[0]->width() + panes[1]->width() + panes[2]->width() + 2 * splitter.handleWidth(), 800);
        QCOMPARE(panes[0]->width(), first);
        QCOMPARE(panes[1]->width(), second);

        // A right press changes nothing.
        QTest::mousePress(splitter.handle(1), Qt::RightButton);
        // Still the width pinned by the left drag.
        QCOMPARE(panes[0]->maximumWidth(), first);
    }
};

ZTEST_MAIN(TestZTableWidget)
#include "tst_ztablewidget.moc"
