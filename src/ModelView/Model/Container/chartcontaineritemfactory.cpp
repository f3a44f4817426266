/*
 * Puts the chart column and version part in front of those of the derived kind.
 */
#include "ModelView/Model/Container/chartcontaineritemfactory.h"

#include "ModelView/Model/Container/chartcontaineritem.h"

// The order must match the column numbers: the base adds three names in front, so
// SeriesWidgetWidth is 3 and the kind's first name is 4.
ChartContainerItemFactory::ChartContainerItemFactory(const QStringList& columnNames, const QVector<int>& versionParts)
    : ContainerItemFactory(QStringList{QStringLiteral("SeriesWidgetWidth")} + columnNames,
                           QVector<int>{2} + versionParts)
{
}

BaseItem* ChartContainerItemFactory::createResource(BaseItem::Data* data)
{
    auto* record = data ? static_cast<ChartContainerItem::Data*>(data) : new ChartContainerItem::Data;
    return new ChartContainerItem(record, model());
}
