/*
 * Adds the colour as column 5 and passes the other columns to the resource base. It also holds the
 * rotation shared by the 3-D views.
 */
#include "ModelView/Model/Resource/chartresourceitem.h"

ChartResourceItem::ChartResourceItem(Data* data, BaseModel* model)
    : BaseResourceItem(data, model)
    , chartData_(data)
{
}

QVariant ChartResourceItem::data(int column, int role) const
{
    if (column != ColorColumn)
        return BaseResourceItem::data(column, role);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    return color().name();
}

QQuaternion ChartResourceItem::viewRotation(const QVector3D& angles)
{
    // Qt takes pitch, yaw and roll about x, y and z. Angles (10, 20, 120) give pitch -20, yaw 30
    // and roll -10.
    return QQuaternion::fromEulerAngles(-angles.y(), angles.z() - 90.f, -angles.x());
}

int ChartResourceItem::columns() const
{
    return 6;
}

bool ChartResourceItem::updateData(int column, const QVariant& value)
{
    if (column != ColorColumn)
        return BaseResourceItem::updateData(column, value);
    const QString text = value.toString();
    QMutexLocker locker(&valueMutex_);
    // Compared as text with the #rrggbb form that data() returns.
    if (text == chartData_->color.name())
        return false;
    chartData_->color.setNamedColor(text);
    return true;
}

QColor ChartResourceItem::color() const
{
    return read(chartData_->color);
}
