/*
 * Keeps the latest attitude of a resource as its column 6 and leaves the lower columns to the
 * chart base. The angles live in the item, not in its Data record, and are replaced under
 * valueMutex_.
 */
#include "ModelView/Model/Resource/attituderesourceitem.h"

AttitudeResourceItem::AttitudeResourceItem(ChartResourceItem::Data* data, BaseModel* model)
    : ChartResourceItem(data, model)
{
    resourceType_ = ResourceType::Attitude;
}

QVariant AttitudeResourceItem::data(int column, int role) const
{
    if (column < ValueColumn)
        return ChartResourceItem::data(column, role);
    if (column != ValueColumn || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    return read(value_);
}

int AttitudeResourceItem::columns() const
{
    return 7;
}

bool AttitudeResourceItem::updateData(int column, const QVariant& value)
{
    if (column < ValueColumn)
        return ChartResourceItem::updateData(column, value);
    // Nothing is converted: a variant of another type, such as a string, is refused.
    if (column != ValueColumn || value.userType() != QMetaType::QVector3D)
        return false;
    const QVector3D v = value.value<QVector3D>();
    QMutexLocker locker(&valueMutex_);
    // The components are compared exactly, so even a tiny change is taken and marks the item for a
    // redraw.
    if (v.x() == value_.x() && v.y() == value_.y() && v.z() == value_.z())
        return false;
    value_ = v;
    setUpdated(true);
    return true;
}

void AttitudeResourceItem::handleDataCleared()
{
    QMutexLocker locker(&valueMutex_);
    value_ = QVector3D(0.f, 0.f, 0.f);
}

QVector3D AttitudeResourceItem::value() const
{
    return read(value_);
}
