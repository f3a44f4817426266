/*
 * Marks a chart container as the attitude kind, without further columns.
 */
#include "ModelView/Model/Container/attitudecontaineritem.h"

AttitudeContainerItem::AttitudeContainerItem(ChartContainerItem::Data* data, BaseModel* model)
    : ChartContainerItem(data, model)
{
    resourceType_ = ResourceType::Attitude;
}
