/*
 * Replaces items that import by name with the description the library holds for that name.
 * transformFromLib settles one item, and resolveBlockDescription applies it to a whole block and
 * calls itself for the blocks nested in id-tagged items. Which library is read depends on the
 * calling thread's ParseScope.
 */
#include "customize_protocol/itemslib.h"

#include "customize_protocol/parseexception.h"
#include "customize_protocol/parsescope.h"

namespace CustomizeProtocol {

Json gItemsLib_;

Json transformFromLib(const Json& item)
{
    if (!item.is_object() || !item.contains("import"))
        return item;
    const ParseScope* scope = ParseScope::current();
    if (scope && scope->descriptionsResolved())
        return item;
    const std::string name = item.at("import").get<std::string>();
    // A scope that carries no library falls back to the shared one.
    const Json& library = scope && scope->itemsLib() ? *scope->itemsLib() : gItemsLib_;
    if (library.is_object()) {
        const auto entry = library.find(name);
        if (entry != library.end())
            return *entry;
    }
    throw ParseException(item, QString::fromStdString(name) + QStringLiteral(" do not exist in items lib"));
}

namespace {

bool holdsIdBlocks(const Json& item)
{
    if (!item.is_object())
        return false;
    const auto use = item.find("use");
    return use != item.end() && use->is_string() &&
           (use->get_ref<const std::string&>() == "group" || use->get_ref<const std::string&>() == "block_with_id");
}

} // namespace

Json resolveBlockDescription(const Json& block)
{
    Json resolved = block;
    if (!resolved.is_array() && !resolved.is_object())
        return resolved;
    for (Json& element : resolved) {
        // Resolved before the "use" is looked at, because the imported entry may itself be a group
        // whose inner block needs resolving.
        element = transformFromLib(element);
        if (!holdsIdBlocks(element))
            continue;
        // Tested first because operator[] on a mutable object would insert a null member for a
        // missing key.
        if (element.contains("block_id"))
            element["block_id"] = transformFromLib(element["block_id"]);
        if (element.contains("block"))
            element["block"] = resolveBlockDescription(element["block"]);
    }
    return resolved;
}

} // namespace CustomizeProtocol
