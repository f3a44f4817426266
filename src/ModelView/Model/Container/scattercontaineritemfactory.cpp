/*
 * Builds the rows of 2-D scatter charts. The 14 names passed to the base factory stand in the
 * order of the item's column enum, XMin at 4 to TrackLength at 17, and a swapped pair would label
 * the wrong values.
 */
#include "ModelView/Model/Container/scattercontaineritemfactory.h"

#include "ModelView/Model/Container/scattercontaineritem.h"

ScatterContainerItemFactory::ScatterContainerItemFactory()
    : ChartContainerItemFactory(
        QStringList{QStringLiteral("XMin"), QStringLiteral("XMax"), QStringLiteral("YMin"), QStringLiteral("YMax"),
                    QStringLiteral("XGrids"), QStringLiteral("YGrids"), QStringLiteral("EqualRatio"),
                    QStringLiteral("UseMap"), QStringLiteral("MapXMin"), QStringLiteral("MapXMax"),
                    QStringLiteral("MapYMin"), QStringLiteral("MapYMax"), QStringLiteral("MapFilePath"),
                    QStringLiteral("TrackLength")},
        QVector<int>{1})
{
    setResourceType(ResourceType::Scatter);
}

BaseItem* ScatterContainerItemFactory::createResource(BaseItem::Data* data)
{
    // A record handed in must really be a ScatterContainerItem::Data, as static_cast does not
    // check it.
    auto* record = data ? static_cast<ScatterContainerItem::Data*>(data) : new ScatterContainerItem::Data;
    return new ScatterContainerItem(record, model());
}
