/*
 * Builds the rows of 3-D scatter views. The names passed to the base factory follow the item's
 * column enum, from XMin at 4 to TrackLength at 13, so the two lists must change together.
 */
#include "ModelView/Model/Container/scatter3dcontaineritemfactory.h"

#include "ModelView/Model/Container/scatter3dcontaineritem.h"

Scatter3DContainerItemFactory::Scatter3DContainerItemFactory()
    : ChartContainerItemFactory(QStringList{QStringLiteral("XMin"), QStringLiteral("XMax"), QStringLiteral("YMin"),
                                            QStringLiteral("YMax"), QStringLiteral("ZMin"), QStringLiteral("ZMax"),
                                            QStringLiteral("XGrids"), QStringLiteral("YGrids"),
                                            QStringLiteral("ZGrids"), QStringLiteral("TrackLength")},
                                QVector<int>{1})
{
    setResourceType(ResourceType::Scatter3D);
}

BaseItem* Scatter3DContainerItemFactory::createResource(BaseItem::Data* data)
{
    // The cast is unchecked, so a record handed in must be a Scatter3DContainerItem::Data; null
    // gets one with the defaults.
    auto* record = data ? static_cast<Scatter3DContainerItem::Data*>(data) : new Scatter3DContainerItem::Data;
    return new Scatter3DContainerItem(record, model());
}
