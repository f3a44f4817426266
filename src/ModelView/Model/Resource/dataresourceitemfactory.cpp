/*
 * Builds Data rows, which add no columns of their own. The record handed in must be a
 * DataResourceItem::Data, whose window factory the new item then owns.
 */
#include "ModelView/Model/Resource/dataresourceitemfactory.h"

#include "ModelView/Model/Resource/dataresourceitem.h"

DataResourceItemFactory::DataResourceItemFactory()
    : ResourceItemFactory(QStringList(), QVector<int>{1})
{
    setResourceType(ResourceType::Data);
}

BaseItem* DataResourceItemFactory::createResource(BaseItem::Data* data)
{
    auto* record = data ? static_cast<DataResourceItem::Data*>(data) : new DataResourceItem::Data;
    return new DataResourceItem(record, model());
}
