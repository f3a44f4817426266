#include "customize_protocol/itemslib.h"

#include "customize_protocol/parseexception.h"
#include "customize_protocol/parsescope.h"

namespace CustomizeProtocol {

Json gItemsLib_;

Json transformFromLib(const Json& item)
{
    if (!item.is_object() || !item.contains("import"))
        return item;
    const std::string name = item.at("import").get<std::string>();
    const ParseScope* scope = ParseScope::current();
    const Json& library = scope && scope->itemsLib() ? *scope->itemsLib() : gItemsLib_;
    if (library.is_object()) {
        const auto entry = library.find(name);
        if (entry != library.end())
            return *entry;
    }
    throw ParseException(item, QString::fromStdString(name) + QStringLiteral(" do not exist in items lib"));
}

} // namespace CustomizeProtocol
