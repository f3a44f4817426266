#include "customize_protocol/pellaronroleiditem.h"

#include "customize_protocol/parseexception.h"
#include "customize_protocol/protocolglobals.h"

namespace CustomizeProtocol {

namespace {

// The widest role field whose shift keeps the role inside an int number.
constexpr int kLargestRoleBytes = 3;

// The field's "data_type", or the fallback when the object has none. A
// value that is no object fails with the JSON library's type error.
std::string typeOf(const Json& field, const char* fallback)
{
    if (!field.is_object())
        return field.at(kDataType).get<std::string>();
    return field.contains(kDataType) ? field.at(kDataType).get<std::string>() : std::string(fallback);
}

} // namespace

PellaronRoleIdItem::PellaronRoleIdItem(const Json& description, ProtocolItemBase* parent)
    : IdItemBase(parent)
{
    const Json& role = description.at("role");
    for (const Json& name : role.at("elements"))
        roleNames_ << QString::fromStdString(name.get<std::string>());
    role_.parse(typeOf(role, "uint8_t"), 1.0);
    id_.parse(typeOf(description.at("id"), "uint8_t"), 1.0);
    if (role_.size > kLargestRoleBytes)
        throw ParseException(description, QStringLiteral("role of %1 bytes is not supported, at most %2")
                                              .arg(role_.size)
                                              .arg(kLargestRoleBytes));
    minimumLength_ = role_.size + id_.size;
}

void PellaronRoleIdItem::updateValue(const char* data, int* position, QHash<QString, QVariant>* namedValues,
                                     QList<QVariant>* values)
{
    Q_UNUSED(namedValues)
    const int role = role_.update(data, position).toInt();
    const int id = id_.update(data, position).toInt();
    text_ = roleNames_.value(role) + QString::number(id);
    values->append(text_);
}

Id_t PellaronRoleIdItem::id() const
{
    // Unsigned arithmetic: a negative role or id wraps instead of shifting
    // a negative number.
    const quint32 role = quint32(role_.value.toInt());
    const quint32 id = quint32(id_.value.toInt());
    return Id_t{text_, int((role << (8 * role_.size)) + id)};
}

} // namespace CustomizeProtocol
