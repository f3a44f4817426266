/*
 * Reads an id from one field and keeps the decoded value, from which id() derives both text and
 * number.
 */
#include "customize_protocol/integeriditem.h"

#include "customize_protocol/protocolglobals.h"

namespace CustomizeProtocol {

IntegerIdItem::IntegerIdItem(const Json& description, ProtocolItemBase* parent)
    : IdItemBase(parent)
{
    value_.parse(description.at(kDataType).get<std::string>(), 1.0);
    minimumLength_ = value_.size;
}

void IntegerIdItem::updateValue(const char* data, int* position, QHash<QString, QVariant>* namedValues,
                                QList<QVariant>* values)
{
    Q_UNUSED(namedValues)
    values->append(value_.update(data, position));
}

Id_t IntegerIdItem::id() const
{
    // A decoded 7 gives the text "7" and the number 7. Texts "1.5" and "2.5" both give 0.
    return Id_t{value_.value.toString(), value_.value.toInt()};
}

} // namespace CustomizeProtocol
