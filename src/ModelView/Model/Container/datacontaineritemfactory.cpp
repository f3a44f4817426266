/*
 * Builds data panel rows from the common columns alone, with 1 as the kind's version part.
 */
#include "ModelView/Model/Container/datacontaineritemfactory.h"

#include "ModelView/Model/Container/datacontaineritem.h"

DataContainerItemFactory::DataContainerItemFactory()
    : ContainerItemFactory(QStringList(), QVector<int>{1})
{
    setResourceType(ResourceType::Data);
}

BaseItem* DataContainerItemFactory::createResource(BaseItem::Data* data)
{
    // Null gives a new record with default values.
    auto* record = data ? static_cast<BaseContainerItem::Data*>(data) : new BaseContainerItem::Data;
    return new DataContainerItem(record, model());
}
