/*
 * Builds line series rows from the caller's record or, when there is none, from a new one with
 * default values; the unchecked cast requires a record of this kind.
 */
#include "ModelView/Model/Resource/lineresourceitemfactory.h"

#include "ModelView/Model/Resource/lineresourceitem.h"

LineResourceItemFactory::LineResourceItemFactory()
    : ChartResourceItemFactory(QStringList{QStringLiteral("Value"), QStringLiteral("Width"), QStringLiteral("Length")},
                               QVector<int>{1})
{
    setResourceType(ResourceType::Line);
}

BaseItem* LineResourceItemFactory::createResource(BaseItem::Data* data)
{
    auto* record = data ? static_cast<LineResourceItem::Data*>(data) : new LineResourceItem::Data;
    return new LineResourceItem(record, model());
}
