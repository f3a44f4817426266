#pragma once

#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include <atomic>

class BaseModel;

// One row of a table: values in numbered columns, one write path that tells
// listeners which column changed, and a text form for the layout file.
//
// Values may be written on any thread (producers write live values on the
// frame-processing thread while views read on the GUI and chart threads).
// Every column value of every kind is therefore read and written under the
// item's valueMutex_; readers get copies, never references into the item.
// No signal is emitted while the lock is held.
class BaseItem : public QObject
{
    Q_OBJECT
public:
    // The row's column values; each kind derives its own record.
    class Data
    {
    public:
        virtual ~Data();
    };

    // Takes ownership of the record.
    BaseItem(Data* data, BaseModel* model);
    ~BaseItem() override;

    // The value of a column for a Qt item role.
    virtual QVariant data(int column, int role) const = 0;
    // The number of columns of the row (the kind factory's column names).
    virtual int columns() const = 0;
    // Whether this row sorts before the other; concrete kinds give a strict order.
    virtual bool isLessThan(BaseItem* other) const;
    // Stores a value given in its own type or as the text data() produced;
    // returns whether the stored value changed.
    virtual bool updateData(int column, const QVariant& value) = 0;
    // The row as texts, one per column, for the layout file.
    virtual QStringList output() const;

    // The single write path: stores the value and, when it changed, emits
    // dataChanged(column). Written in the item's own thread, the signal is
    // emitted at once. Written in another thread (a producer), the change is
    // told in the item's thread instead, once per changed column however
    // often the column changed before the item's thread got to it; listeners
    // then read the latest value.
    void setData(int column, const QVariant& value);
    // Fills the row from texts; fields beyond columns() are ignored. The caller
    // gives at least columns() fields.
    void input(const QStringList& fields);

    BaseModel* model() const { return model_; }
    Data* record() const { return data_; }

signals:
    void dataChanged(int column);

protected:
    // Reads a field of the record under the item's lock.
    template <typename T>
    T read(const T& field) const
    {
        QMutexLocker locker(&valueMutex_);
        return field;
    }
    // Stores a field under the item's lock; returns whether it changed.
    template <typename T>
    bool write(T& field, const T& value)
    {
        QMutexLocker locker(&valueMutex_);
        if (field == value)
            return false;
        field = value;
        return true;
    }
    // Stores a floating-point field unless qFuzzyCompare finds it the same,
    // the tolerance every kind uses for its floating-point columns.
    bool writeDouble(double& field, double value);
    bool writeFloat(float& field, float value);

    // Guards the record and the live values of the item; never held while a
    // signal is emitted or another item's lock is taken.
    mutable QMutex valueMutex_;

private:
    void tellChange(int column);
    void tellPendingChanges();

    Data* data_;
    BaseModel* model_;
    // Columns changed in another thread and not yet told (bit n: column n).
    std::atomic<quint64> pendingColumns_{0};
};
