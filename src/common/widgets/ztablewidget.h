#pragma once

#include <QStringList>
#include <QTableWidget>

class QAction;
class QMenu;

// A table that keeps an item in every cell and offers a row menu.
class ZTableWidget : public QTableWidget
{
    Q_OBJECT
public:
    explicit ZTableWidget(QWidget* parent = nullptr, int columns = 0, int rows = 0,
                          const QStringList& horizontalLabels = QStringList(),
                          const QStringList& verticalLabels = QStringList());

    // These stand beside QTableWidget's functions of the same names and fill
    // every new cell with an empty item.
    void setColumnCount(int count);
    void setRowCount(int count);
    void insertRow(int row);

    void setEditable(bool editable);
    void setAllItemsEnabled(bool enabled);

    QMenu* contextMenu() const { return menu_; }
    int contextRow() const { return contextRow_; }
    QAction* actionInsertRow() const { return insertRow_; }
    QAction* actionDeleteRow() const { return deleteRow_; }
    QAction* actionDeleteRowsFrom() const { return deleteRowsFrom_; }
    QAction* actionClear() const { return clear_; }

signals:
    void newRowInserted(int row);
    void rowRemoved();

private:
    void openContextMenu(const QPoint& pos);
    bool contextRowValid() const;
    void fillRow(int row);

    QMenu* menu_;
    int contextRow_ = 0;
    QAction* insertRow_;
    QAction* deleteRow_;
    QAction* deleteRowsFrom_;
    QAction* clear_;
};
