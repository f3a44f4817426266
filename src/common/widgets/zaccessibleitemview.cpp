#include "common/widgets/zaccessibleitemview.h"

#include <QListView>
#include <QRect>
#include <QTableView>
#include <QTreeView>

namespace {

// What is told for a cell outside a view: an object no longer valid, with
// nothing in it (not a cell: the bridge then tells the reader no cell, no
// header, no row and no column).
class NoCell : public QAccessibleInterface
{
public:
    bool isValid() const override { return false; }
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text) const override { return QString(); }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return QRect(); }
    QAccessible::Role role() const override { return QAccessible::NoRole; }
    // Says the same as isValid(), for callers that look at the state flags instead.
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invalid = true;
        return state;
    }
};

// The one such object, kept in Qt's cache of interfaces (which deletes it
// as the program ends).
QAccessibleInterface* noCell()
{
    // No interface is registered under id 0, so the first call makes the object and later calls
    // find it by its id. Keeping the id rather than a pointer means that a lookup after the cache
    // has let the object go gives null, not a dangling pointer.
    static QAccessible::Id id = 0;
    if (QAccessibleInterface* cell = QAccessible::accessibleInterface(id))
        return cell;
    auto* cell = new NoCell;
    // Registering hands ownership to the cache, so callers must not delete what they get.
    id = QAccessible::registerAccessibleInterface(cell);
    return cell;
}

} // namespace

ZAccessibleItemView::ZAccessibleItemView(QAccessibleInterface* qtInterface)
    : ZAccessibleWrapper(qtInterface)
{
}

QAccessibleInterface* ZAccessibleItemView::create(const QString&, QObject* object)
{
    // Subclasses such as QTableWidget pass as well. A QHeaderView does not: it is an item view,
    // but none of these three.
    if (!qobject_cast<QListView*>(object) && !qobject_cast<QTableView*>(object) && !qobject_cast<QTreeView*>(object))
        return nullptr;
    return wrap<ZAccessibleItemView>(object);
}

void* ZAccessibleItemView::interface_cast(QAccessible::InterfaceType type)
{
    // The cast matters because the class has two bases: the caller turns the void pointer straight
    // back into a QAccessibleTableInterface, so it must point at that part of the object and not
    // at its start.
    return castAnswering(type, QAccessible::TableInterface, static_cast<QAccessibleTableInterface*>(this));
}

// Not checked for null by the methods below. They rely on interface_cast() giving out this table
// only where Qt's interface has one.
QAccessibleTableInterface* ZAccessibleItemView::qtTable() const
{
    return qtInterface()->tableInterface();
}

// A reader may bring back the NoCell that cellAt() gave it, so it is sorted out before Qt's method
// sees it.
int ZAccessibleItemView::indexOfChild(const QAccessibleInterface* child) const
{
    // (Qt's takes any cell for one of its own)
    if (!child || dynamic_cast<const NoCell*>(child))
        return -1;
    return ZAccessibleWrapper::indexOfChild(child);
}

QAccessibleInterface* ZAccessibleItemView::cellAt(int row, int column) const
{
    // In a view of three rows the valid rows are 0 to 2; for row 3 Qt's null is replaced here.
    QAccessibleInterface* cell = qtTable()->cellAt(row, column);
    return cell ? cell : noCell();
}

// From here on arguments and answers pass unchanged. Indexes are not checked on the way, and a
// null from Qt's stays null, unlike in cellAt().
QAccessibleInterface* ZAccessibleItemView::caption() const
{
    return qtTable()->caption();
}

QAccessibleInterface* ZAccessibleItemView::summary() const
{
    return qtTable()->summary();
}

int ZAccessibleItemView::selectedCellCount() const
{
    return qtTable()->selectedCellCount();
}

QList<QAccessibleInterface*> ZAccessibleItemView::selectedCells() const
{
    return qtTable()->selectedCells();
}

QString ZAccessibleItemView::columnDescription(int column) const
{
    return qtTable()->columnDescription(column);
}

QString ZAccessibleItemView::rowDescription(int row) const
{
    return qtTable()->rowDescription(row);
}

int ZAccessibleItemView::selectedColumnCount() const
{
    return qtTable()->selectedColumnCount();
}

int ZAccessibleItemView::selectedRowCount() const
{
    return qtTable()->selectedRowCount();
}

int ZAccessibleItemView::columnCount() const
{
    return qtTable()->columnCount();
}

int ZAccessibleItemView::rowCount() const
{
    return qtTable()->rowCount();
}

QList<int> ZAccessibleItemView::selectedColumns() const
{
    return qtTable()->selectedColumns();
}

QList<int> ZAccessibleItemView::selectedRows() const
{
    return qtTable()->selectedRows();
}

bool ZAccessibleItemView::isColumnSelected(int column) const
{
    return qtTable()->isColumnSelected(column);
}

bool ZAccessibleItemView::isRowSelected(int row) const
{
    return qtTable()->isRowSelected(row);
}

// The result is Qt's word on whether the selection was made; this layer keeps no selection of its
// own.
bool ZAccessibleItemView::selectRow(int row)
{
    return qtTable()->selectRow(row);
}

bool ZAccessibleItemView::selectColumn(int column)
{
    return qtTable()->selectColumn(column);
}

bool ZAccessibleItemView::unselectRow(int row)
{
    return qtTable()->unselectRow(row);
}

bool ZAccessibleItemView::unselectColumn(int column)
{
    return qtTable()->unselectColumn(column);
}

// Qt sends this to the table interface it finds for the view, which is this one. Qt's table
// remembers the cells it has made by their position, so without the forwarding those would be out
// of step after rows or columns come or go.
void ZAccessibleItemView::modelChange(QAccessibleTableModelChangeEvent* event)
{
    qtTable()->modelChange(event);
}
