#pragma once

#include "common/widgets/zaccessiblewrapper.h"

// What a screen reader reads a list, a table or a tree view with (also a
// combo box's list, such as the port box's): Qt's own interface of it (see
// ZAccessibleWrapper), but for the cell at a row and a column outside the
// view as it stands now (a row the reader was told before the list lost
// it, a port gone away). There Qt's tells none, and the accessibility
// bridge asks the headers of what it is told unchecked: the program
// crashed. Outside the view this interface tells an object that is no
// longer valid and is no cell: the bridge tells the reader no cell, no
// header, no row and no column for it.
class ZAccessibleItemView : public ZAccessibleWrapper, public QAccessibleTableInterface
{
public:
    // The factory the program installs: this interface for a list, a table
    // or a tree view (where Qt gives one its table), none for other
    // objects.
    static QAccessibleInterface* create(const QString& className, QObject* object);

    void* interface_cast(QAccessible::InterfaceType type) override;
    int indexOfChild(const QAccessibleInterface* child) const override;

    QAccessibleInterface* cellAt(int row, int column) const override;

    // Qt's answers
    QAccessibleInterface* caption() const override;
    QAccessibleInterface* summary() const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int row) const override;
    int selectedColumnCount() const override;
    int selectedRowCount() const override;
    int columnCount() const override;
    int rowCount() const override;
    QList<int> selectedColumns() const override;
    QList<int> selectedRows() const override;
    bool isColumnSelected(int column) const override;
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int column) override;
    bool unselectRow(int row) override;
    bool unselectColumn(int column) override;
    void modelChange(QAccessibleTableModelChangeEvent* event) override;

private:
    friend class ZAccessibleWrapper; // (wrap() makes it)
    explicit ZAccessibleItemView(QAccessibleInterface* qtInterface);

    QAccessibleTableInterface* qtTable() const;
};
