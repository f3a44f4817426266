#pragma once

#include "ModelView/Model/baseitem.h"

#include <QAbstractTableModel>
#include <QList>
#include <QMutex>
#include <QSet>

class BaseItemFactory;
class QSettings;

// The table of all rows of one kind, shown in the layout settings window and
// stored as two keys, "%1/Version" and "%1/Items", in the layout file.
//
// The Qt model (its rows, its signals) belongs to the thread the table lives
// in, the GUI thread. A row appended from another thread (a producer
// publishing a new resource on the frame-processing thread) is created and
// filed at once, so that the caller can use it, and enters the Qt rows through
// a queued call in the table's thread. Changes of a row's cells reach views
// in the table's thread too.
class BaseModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // Takes ownership of the factory and sets its model to this table.
    explicit BaseModel(BaseItemFactory* factory, QObject* parent = nullptr);
    ~BaseModel() override;

    // Reads the table; false when the stored version differs (the table stays
    // empty).
    virtual bool load(QSettings& settings);
    virtual void save(QSettings& settings) const;
    // Removes the row and deletes the item; an item not in the table is still
    // deleted.
    virtual void removeItem(BaseItem* item);
    // Bookkeeping of a derived table for a new row; may refuse the row by
    // throwing.
    virtual void handleItemCreated(BaseItem* item);

    // Appends one row made by the factory from the record (null: the kind's
    // defaults) and returns it. A row that the table refuses (for example the
    // 101st container) is not kept: the user is told why and the result is
    // null.
    BaseItem* appendNewItem(BaseItem::Data* data = nullptr);
    // Sorts the rows by isLessThan.
    void updateSort();

    BaseItemFactory* factory() const { return factory_; }
    // The table's name: the name of the factory's resource type.
    QString typeName() const;
    // The rows in row order (table's thread).
    QList<BaseItem*> items() const { return rows_; }

    static QString merge(const QStringList& list, const QString& separator);

    // A stored field never holds the characters that separate fields and rows:
    // "%" "," and ";" are written as "%25", "%2C" and "%3B" and read back.
    static QString escapeField(const QString& text);
    static QString unescapeField(const QString& text);

    // The text of the exception being handled (for use inside a catch block).
    static QString currentExceptionText();
    // Refuses a user's action: a warning in the log and the message box.
    static void reportRefusal(const QString& message);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

protected:
    // Called when load empties the table: a derived table empties its own
    // index of the rows.
    virtual void handleItemsCleared();

private:
    void connectItem(BaseItem* item);
    void deleteAllRows();
    void insertPendingRow(BaseItem* item);

    QList<BaseItem*> rows_;
    BaseItemFactory* factory_;
    // Rows appended on another thread whose Qt row is not inserted yet.
    mutable QMutex pendingMutex_;
    QSet<BaseItem*> pendingRows_;
};
