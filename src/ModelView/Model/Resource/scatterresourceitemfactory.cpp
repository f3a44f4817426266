/*
 * Names the eleven columns that 2-D scatter rows add, Value first, and builds the rows. The names
 * must stay in the order of the column enum in ScatterResourceItem, because its data() and
 * updateData() address the columns by number.
 */
#include "ModelView/Model/Resource/scatterresourceitemfactory.h"

#include "ModelView/Model/Resource/scatterresourceitem.h"

ScatterResourceItemFactory::ScatterResourceItemFactory()
    : ChartResourceItemFactory(
        QStringList{QStringLiteral("Value"), QStringLiteral("ShowMarker"), QStringLiteral("ShowLineTrack"),
                    QStringLiteral("ShowScatterTrack"), QStringLiteral("MarkerType"), QStringLiteral("MarkerFilePath"),
                    QStringLiteral("MarkerSize"), QStringLiteral("ShowName"), QStringLiteral("ShowCoordinate"),
                    QStringLiteral("TrackWidth"), QStringLiteral("TrackLength")},
        QVector<int>{2})
{
    setResourceType(ResourceType::Scatter);
}

BaseItem* ScatterResourceItemFactory::createResource(BaseItem::Data* data)
{
    // The cast is unchecked, so a non-null record must be of this kind; null gives default
    // settings.
    auto* record = data ? static_cast<ScatterResourceItem::Data*>(data) : new ScatterResourceItem::Data;
    return new ScatterResourceItem(record, model());
}
