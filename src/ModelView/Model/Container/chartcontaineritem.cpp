#include "ModelView/Model/Container/chartcontaineritem.h"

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
