/*
 * Adds the width of the series panel and lets a derived container share one length with its
 * resources. The derived constructor picks the field and the resource column through
 * shareLength(); from then on a changed length goes to the listed resources, and a joining one
 * gets the current value.
 */
#include "ModelView/Model/Container/chartcontaineritem.h"

#include "ModelView/Model/Resource/baseresourceitem.h"

ChartContainerItem::ChartContainerItem(Data* data, BaseModel* model)
    : BaseContainerItem(data, model)
    , chartData_(data)
{
}

QVariant ChartContainerItem::data(int column, int role) const
{
    if (column != SeriesWidgetWidthColumn)
        return BaseContainerItem::data(column, role);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    return read(chartData_->seriesWidgetWidth);
}

int ChartContainerItem::columns() const
{
    return 4;
}

bool ChartContainerItem::updateData(int column, const QVariant& value)
{
    if (column != SeriesWidgetWidthColumn)
        return BaseContainerItem::updateData(column, value);
    return write(chartData_->seriesWidgetWidth, value.toInt());
}

void ChartContainerItem::shareLength(int* field, int resourceColumn)
{
    sharedLength_ = field;
    resourceLengthColumn_ = resourceColumn;
}

bool ChartContainerItem::writeSharedLength(int length)
{
    // An unchanged length stops here, so the resources are not written again.
    if (!sharedLength_ || !write(*sharedLength_, length))
        return false;
    const QList<BaseResourceItem*> resources = resourceItems();
    for (BaseResourceItem* resource : resources)
        resource->setData(resourceLengthColumn_, length);
    return true;
}

void ChartContainerItem::handleResourceItemAdded(BaseResourceItem* item)
{
    // The field stays null for kinds that share no length, and their resources are left alone.
    if (sharedLength_)
        item->setData(resourceLengthColumn_, read(*sharedLength_));
}
