#pragma once

#include <nlohmann/json.hpp>

namespace CustomizeProtocol {

// The JSON value of description files, protocol descriptions, items and the
// items library. Objects keep their members in the order of the file, so
// that messages show an item as the user wrote it; member order carries no
// meaning otherwise (the frame's order comes from the "block" lists).
using Json = nlohmann::ordered_json;

} // namespace CustomizeProtocol
