/*
 * Builds attitude rows by adding the single column Value, which lands at 6 behind Color. A record
 * handed in must be a ChartResourceItem::Data, since attitudes add no stored fields.
 */
#include "ModelView/Model/Resource/attituderesourceitemfactory.h"

#include "ModelView/Model/Resource/attituderesourceitem.h"

AttitudeResourceItemFactory::AttitudeResourceItemFactory()
    : ChartResourceItemFactory(QStringList{QStringLiteral("Value")}, QVector<int>{1})
{
    setResourceType(ResourceType::Attitude);
}

BaseItem* AttitudeResourceItemFactory::createResource(BaseItem::Data* data)
{
    auto* record = data ? static_cast<ChartResourceItem::Data*>(data) : new ChartResourceItem::Data;
    return new AttitudeResourceItem(record, model());
}
