#pragma once

#include "customize_protocol/customizejson.h"

namespace CustomizeProtocol {

class IdItemBase;
class ProtocolItemBase;

// Makes the id item of a "block_id" description (resolved through the
// items library first): "type" "integer_id" (the default) or
// "pellaron_role_id", compared exactly. The caller keeps the item. Any other
// type throws ParseException "<type> IdItem is not supported".
IdItemBase* createIdItem(const Json& description, ProtocolItemBase* parent);

} // namespace CustomizeProtocol
