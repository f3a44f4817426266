/*
 * Builds line chart rows; the names must keep the order of the columns 4 to 8 in
 * LineContainerItem.
 */
#include "ModelView/Model/Container/linecontaineritemfactory.h"

#include "ModelView/Model/Container/linecontaineritem.h"

LineContainerItemFactory::LineContainerItemFactory()
    : ChartContainerItemFactory(QStringList{QStringLiteral("Points"), QStringLiteral("YMin"), QStringLiteral("YMax"),
                                            QStringLiteral("XGrids"), QStringLiteral("YGrids")},
                                QVector<int>{1})
{
    setResourceType(ResourceType::Line);
}

BaseItem* LineContainerItemFactory::createResource(BaseItem::Data* data)
{
    // Null gives the line defaults, such as a series panel of 300 pixels where the plain chart
    // record has 100.
    auto* record = data ? static_cast<LineContainerItem::Data*>(data) : new LineContainerItem::Data;
    return new LineContainerItem(record, model());
}
