/*
 * Marks a container as the data kind, without further columns.
 */
#include "ModelView/Model/Container/datacontaineritem.h"

DataContainerItem::DataContainerItem(BaseContainerItem::Data* data, BaseModel* model)
    : BaseContainerItem(data, model)
{
    resourceType_ = ResourceType::Data;
}
