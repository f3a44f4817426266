/*
 * Publishes the elements of a value as line resources, with one list of lines for received frames
 * and another for sent ones. Both directions go through publish, which treats an empty list as the
 * sign that the lines are still to be looked up.
 */
#include "customize_protocol/lineitem.h"

#include "customize_protocol/resourcepublish.h"

namespace CustomizeProtocol {

LineItem::LineItem(const Json& description, ProtocolItemBase* parent)
    : ValueItem(description, parent)
{
}

void LineItem::handleValueUpdated(const QVariant& value)
{
    publish(value.toList(), receivedNames(), &lines_);
}

void LineItem::handleGuiForWriteUpdated(const QList<QVariant>& values)
{
    if (writeLines_.isEmpty()) {
        // Names are built just while the list is empty; later frames pass none.
        const QString suffix = nameSuffix() + QStringLiteral("_w");
        QStringList names;
        for (const QString& name : qAsConst(variant_.names))
            names << name + suffix;
        publish(values, names, &writeLines_);
    } else {
        publish(values, QStringList(), &writeLines_);
    }
}

void LineItem::publish(const QList<QVariant>& elements, const QStringList& names, QList<BaseResourceItem*>* lines)
{
    publishLines(elements, lines->isEmpty() ? protocolName() : QString(), names, lines);
}

} // namespace CustomizeProtocol
