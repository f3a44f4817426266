/*
 * Keeps a line's latest value and a bounded history of samples. Writing the value column appends
 * to values_ and drops the oldest entries, with the limit taken from the record's length; the
 * views read copies through the getters.
 */
#include "ModelView/Model/Resource/lineresourceitem.h"

LineResourceItem::LineResourceItem(Data* data, BaseModel* model)
    : ChartResourceItem(data, model)
    , lineData_(data)
{
    resourceType_ = ResourceType::Line;
    // A record handed in may hold a length below the minimum.
    lineData_->length = qMax(1, lineData_->length);
}

QVariant LineResourceItem::data(int column, int role) const
{
    if (column < ValueColumn)
        return ChartResourceItem::data(column, role);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    QMutexLocker locker(&valueMutex_);
    switch (column) {
    case ValueColumn:
        return value_;
    case WidthColumn:
        return lineData_->width;
    case LengthColumn:
        return lineData_->length;
    default:
        return QVariant();
    }
}

int LineResourceItem::columns() const
{
    // The six chart columns plus value, width and length.
    return 9;
}

bool LineResourceItem::updateData(int column, const QVariant& value)
{
    switch (column) {
    case ValueColumn: {
        const double d = value.toDouble();
        QMutexLocker locker(&valueMutex_);
        const int keep = qMax(1, lineData_->length);
        // Makes room before the append. With a length of 3, [1, 2, 3] loses 1 and becomes [2, 3,
        // 4]. After a cut from 5 to 3, the next sample drops three of the five old values, so a
        // shorter length takes effect here.
        if (values_.size() >= keep)
            values_.erase(values_.begin(), values_.begin() + (values_.size() - keep + 1));
        values_.append(d);
        // Set even for a repeated value, because the history has moved on; the result below tells
        // just whether the latest value changed.
        setUpdated(true);
        if (qFuzzyCompare(value_, d))
            return false;
        value_ = d;
        return true;
    }
    case WidthColumn:
        return write(lineData_->width, value.toInt());
    case LengthColumn:
        // A length below 1 (a hand-edited layout) would keep nothing; one
        // value is the least a line holds.
        return write(lineData_->length, qMax(1, value.toInt()));
    default:
        return ChartResourceItem::updateData(column, value);
    }
}

void LineResourceItem::handleDataCleared()
{
    // Empties the history but leaves value_, so value() still gives the last sample.
    QMutexLocker locker(&valueMutex_);
    values_.clear();
}

double LineResourceItem::value() const
{
    return read(value_);
}

QList<double> LineResourceItem::values() const
{
    return read(values_);
}

int LineResourceItem::width() const
{
    return read(lineData_->width);
}

int LineResourceItem::length() const
{
    return read(lineData_->length);
}
