#include "ModelView/Model/baseitem.h"

#include <QtMath>

#include <cmath>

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
        emit dataChanged(column);
}

void BaseItem::input(const QStringList& fields)
{
    const int count = qMin(columns(), fields.size());
    for (int column = 0; column < count; ++column) {
        if (updateData(column, QVariant(fields.at(column))))
            emit dataChanged(column);
    }
}

bool BaseItem::sameDouble(double a, double b)
{
    return std::abs(a - b) * 1000000000000. <= qMin(std::abs(a), std::abs(b));
}

bool BaseItem::sameFloat(float a, float b)
{
    return std::abs(a - b) * 100000.f <= qMin(std::abs(a), std::abs(b));
}

bool BaseItem::writeDouble(double& field, double value)
{
    QMutexLocker locker(&valueMutex_);
    if (sameDouble(field, value))
        return false;
    field = value;
    return true;
}

bool BaseItem::writeFloat(float& field, float value)
{
    QMutexLocker locker(&valueMutex_);
    if (sameFloat(field, value))
        return false;
    field = value;
    return true;
}
