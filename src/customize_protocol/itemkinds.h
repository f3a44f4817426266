#pragma once

#include "ModelView/Model/resourcetype.h"
#include "customize_protocol/customizejson.h"

#include <QList>

namespace CustomizeProtocol {

class ProtocolItemBase;
class PureBlockItem;

// One kind of item that a block's description list may hold, by its "use".
struct ItemKind
{
    using Maker = ProtocolItemBase* (*)(const Json& description, PureBlockItem* block);

    const char* use;
    // Makes the item from its resolved description, with the block as its
    // parent. Null for a kind whose item class the engine does not have:
    // the parser then refuses the item.
    Maker make;
    // The resource kinds the item publishes into (added to the protocol's
    // needed kinds when such an item is parsed).
    QList<ResourceType> resourceTypes;
};

// Every kind, in the order in which a "use" is compared with them (exact,
// case-sensitive): "reserved", "flag", "hex_array", "value", "line",
// "attitude", "position", "position_attitude", "group", "block_with_id".
const QList<ItemKind>& itemKinds();

} // namespace CustomizeProtocol
