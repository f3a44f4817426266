/*
 * Stores one row's values and reports which columns changed. A write goes through the subclass's
 * updateData, and only a change it reports is announced: at once in the item's own thread,
 * otherwise by setting a bit in pendingColumns_ and posting one call that drains the mask. The
 * floating-point helpers release their lock on return, before a caller can emit.
 */
#include "ModelView/Model/baseitem.h"

#include <QThread>
#include <QtGlobal>

BaseItem::Data::~Data() = default;

BaseItem::BaseItem(Data* data, BaseModel* model)
    : data_(data)
    , model_(model)
{
}

BaseItem::~BaseItem()
{
    delete data_;
}

bool BaseItem::isLessThan(BaseItem* other) const
{
    Q_UNUSED(other)
    return true;
}

QStringList BaseItem::output() const
{
    QStringList fields;
    const int count = columns();
    fields.reserve(count);
    for (int column = 0; column < count; ++column)
        fields << data(column, Qt::DisplayRole).toString();
    return fields;
}

void BaseItem::setData(int column, const QVariant& value)
{
    if (updateData(column, value))
        tellChange(column);
}

void BaseItem::tellChange(int column)
{
    constexpr int kColumnBits = 64;
    // Columns outside 0 to 63 have no bit in the mask, so they are emitted at once in the writing
    // thread.
    if (QThread::currentThread() == thread() || column < 0 || column >= kColumnBits) {
        emit dataChanged(column);
        return;
    }
    // A producer writes many values between two turns of the item's thread:
    // one queued call tells them all, instead of one event per value and
    // listener.
    const quint64 bit = quint64(1) << column;
    // Columns 3 and 5 written in turn make the mask 8, then 40; only the first write finds 0 and
    // posts.
    if (pendingColumns_.fetch_or(bit, std::memory_order_acq_rel) == 0)
        QMetaObject::invokeMethod(this, [this] { tellPendingChanges(); }, Qt::QueuedConnection);
}

void BaseItem::tellPendingChanges()
{
    // Reading and clearing in one step lets a later write find 0 and post again, so no change is
    // lost.
    quint64 columns = pendingColumns_.exchange(0, std::memory_order_acq_rel);
    for (int column = 0; columns != 0; ++column, columns >>= 1) {
        if (columns & 1)
            emit dataChanged(column);
    }
}

void BaseItem::input(const QStringList& fields)
{
    const int count = qMin(columns(), fields.size());
    for (int column = 0; column < count; ++column) {
        if (updateData(column, QVariant(fields.at(column))))
            emit dataChanged(column);
    }
}

bool BaseItem::writeDouble(double& field, double value)
{
    QMutexLocker locker(&valueMutex_);
    if (qFuzzyCompare(field, value))
        return false;
    field = value;
    return true;
}

bool BaseItem::writeFloat(float& field, float value)
{
    QMutexLocker locker(&valueMutex_);
    if (qFuzzyCompare(field, value))
        return false;
    field = value;
    return true;
}
