#pragma once

#include <nlohmann/json.hpp>

namespace CustomizeProtocol {

// The JSON value of protocol descriptions and items. Description files are
// read keeping their members in file order (nlohmann::ordered_json) while
// their "import" and "protocols" lists are walked; the descriptions and the
// items library are then ordinary JSON values, in which member order carries
// no meaning.
using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

} // namespace CustomizeProtocol
