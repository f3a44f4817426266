/*
 * Names the seven columns that 3-D scatter rows add, Value first, and builds the rows. The names
 * must stay in the order of the column enum in Scatter3DResourceItem, because its data() and
 * updateData() address the columns by number.
 */
#include "ModelView/Model/Resource/scatter3dresourceitemfactory.h"

#include "ModelView/Model/Resource/scatter3dresourceitem.h"

Scatter3DResourceItemFactory::Scatter3DResourceItemFactory()
    : ChartResourceItemFactory(QStringList{QStringLiteral("Value"), QStringLiteral("ShowMarker"),
                                           QStringLiteral("ShowScatterTrack"), QStringLiteral("MarkerType"),
                                           QStringLiteral("MarkerSize"), QStringLiteral("TrackWidth"),
                                           QStringLiteral("TrackLength")},
                               QVector<int>{2})
{
    setResourceType(ResourceType::Scatter3D);
}

BaseItem* Scatter3DResourceItemFactory::createResource(BaseItem::Data* data)
{
    // The cast is unchecked, so a non-null record must be of this kind.
    auto* record = data ? static_cast<Scatter3DResourceItem::Data*>(data) : new Scatter3DResourceItem::Data;
    return new Scatter3DResourceItem(record, model());
}
