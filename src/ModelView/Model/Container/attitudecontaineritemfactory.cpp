/*
 * Builds attitude rows on the plain chart columns, with 1 as the kind's own version part.
 */
#include "ModelView/Model/Container/attitudecontaineritemfactory.h"

#include "ModelView/Model/Container/attitudecontaineritem.h"

AttitudeContainerItemFactory::AttitudeContainerItemFactory()
    : ChartContainerItemFactory(QStringList(), QVector<int>{1})
{
    setResourceType(ResourceType::Attitude);
}

BaseItem* AttitudeContainerItemFactory::createResource(BaseItem::Data* data)
{
    // The cast is unchecked: a given record must be a ChartContainerItem::Data.
    auto* record = data ? static_cast<ChartContainerItem::Data*>(data) : new ChartContainerItem::Data;
    return new AttitudeContainerItem(record, model());
}
