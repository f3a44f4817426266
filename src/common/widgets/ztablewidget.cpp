/*
 * Puts an empty item into each cell that its own setColumnCount(), setRowCount() and insertRow()
 * create, so callers can use item() there without a null check. A context menu edits the rows:
 * openContextMenu() notes the row under the mouse in contextRow_, and the row actions work on that
 * one, not on the table's current row.
 */
#include "common/widgets/ztablewidget.h"

#include "common/widgets/zscreenfit.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

ZTableWidget::ZTableWidget(QWidget* parent, int columns, int rows, const QStringList& horizontalLabels,
                           const QStringList& verticalLabels)
    : QTableWidget(parent)
{
    // The counts come before the labels, because QTableWidget labels only the columns and rows
    // that exist.
    setColumnCount(columns);
    if (!horizontalLabels.isEmpty())
        setHorizontalHeaderLabels(horizontalLabels);
    setRowCount(rows);
    if (!verticalLabels.isEmpty())
        setVerticalHeaderLabels(verticalLabels);

    menu_ = new QMenu(this);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &ZTableWidget::openContextMenu);
    insertRow_ = menu_->addAction(tr("Insert new row"));
    deleteRow_ = menu_->addAction(tr("Delete current row"));
    deleteRowsFrom_ = menu_->addAction(tr("Delete rows current and later"));
    clear_ = menu_->addAction(tr("Clear"));

    connect(insertRow_, &QAction::triggered, this, [this] {
        // Calls this class's insertRow(), which fills the row and emits newRowInserted().
        if (contextRowValid())
            insertRow(contextRow_);
    });
    connect(deleteRow_, &QAction::triggered, this, [this] {
        if (!contextRowValid())
            return;
        removeRow(contextRow_);
        emit rowRemoved();
    });
    connect(deleteRowsFrom_, &QAction::triggered, this, [this] {
        if (!contextRowValid())
            return;
        // Goes from the bottom up, since each removal shifts the rows below it: with 5 rows and
        // row 2 clicked it removes 4, 3 and 2. One rowRemoved() follows for all of them.
        for (int row = rowCount() - 1; row >= contextRow_; --row)
            removeRow(row);
        emit rowRemoved();
    });
    // Drops all rows but keeps the columns and their labels.
    connect(clear_, &QAction::triggered, this, [this] { setRowCount(0); });
}

void ZTableWidget::fillRow(int row)
{
    for (int column = 0; column < columnCount(); ++column)
        setItem(row, column, new QTableWidgetItem);
}

void ZTableWidget::setColumnCount(int count)
{
    const int before = columnCount();
    QTableWidget::setColumnCount(count);
    // Fills just the added columns: going from 3 to 5 fills 3 and 4, and shrinking skips the loop.
    for (int column = before; column < columnCount(); ++column)
        for (int row = 0; row < rowCount(); ++row)
            setItem(row, column, new QTableWidgetItem);
}

// Hides the base function, which is not virtual, so a call through a QTableWidget pointer would
// leave the new cells without items.
void ZTableWidget::setRowCount(int count)
{
    const int before = rowCount();
    QTableWidget::setRowCount(count);
    for (int row = before; row < rowCount(); ++row)
        fillRow(row);
}

void ZTableWidget::insertRow(int row)
{
    QTableWidget::insertRow(row);
    fillRow(row);
    // Emitted after the filling, so a receiver finds the items in place.
    emit newRowInserted(row);
}

void ZTableWidget::setEditable(bool editable)
{
    setEditTriggers(editable ? QAbstractItemView::DoubleClicked : QAbstractItemView::NoEditTriggers);
    // Without the menu the user has no way to insert or delete rows here.
    setContextMenuPolicy(editable ? Qt::CustomContextMenu : Qt::NoContextMenu);
}

void ZTableWidget::setAllItemsEnabled(bool enabled)
{
    for (int row = 0; row < rowCount(); ++row)
        for (int column = 0; column < columnCount(); ++column) {
            auto* item = new QTableWidgetItem;
            item->setFlags(enabled ? item->flags() | Qt::ItemIsEnabled : item->flags() & ~Qt::ItemIsEnabled);
            setItem(row, column, item);
        }
}

bool ZTableWidget::contextRowValid() const
{
    // Tested when an action is triggered, as the row count may have changed since the menu opened.
    return contextRow_ >= 0 && contextRow_ < rowCount();
}

void ZTableWidget::openContextMenu(const QPoint& pos)
{
    ZScreenFit::placeAt(menu_, QCursor::pos());
    menu_->show();
    // show() returns at once, unlike exec(), so the row is set before an action can be triggered.
    // A click below the last row gives -1, which the row actions ignore.
    contextRow_ = indexAt(pos).row();
}
