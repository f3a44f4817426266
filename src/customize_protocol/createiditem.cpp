/*
 * Picks the id item class from the "type" text of a description and constructs it with the
 * resolved description, not the one passed in.
 */
#include "customize_protocol/createiditem.h"

#include "customize_protocol/integeriditem.h"
#include "customize_protocol/itemslib.h"
#include "customize_protocol/parseexception.h"
#include "customize_protocol/pellaronroleiditem.h"

namespace CustomizeProtocol {

IdItemBase* createIdItem(const Json& description, ProtocolItemBase* parent)
{
    const Json resolved = transformFromLib(description);
    // Read from the resolved description, so a type that the library supplies counts too; the
    // default applies when neither gives one.
    const std::string type = resolved.contains("type") ? resolved.at("type").get<std::string>() : "integer_id";
    if (type == "integer_id")
        return new IntegerIdItem(resolved, parent);
    if (type == "pellaron_role_id")
        return new PellaronRoleIdItem(resolved, parent);
    throw ParseException(resolved, QString::fromStdString(type) + QStringLiteral(" IdItem is not supported"));
}

} // namespace CustomizeProtocol
