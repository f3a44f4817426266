/*
 * Builds the one table that ties each "use" text to a factory function and to the resource kinds
 * its item publishes. The factories are instances of a single template, so they all fit the Maker
 * pointer although the item classes differ. Callers get the table by reference and match a "use"
 * against its entries.
 */
#include "customize_protocol/itemkinds.h"

#include "customize_protocol/attitudeitem.h"
#include "customize_protocol/blockwithiditem.h"
#include "customize_protocol/flagitem.h"
#include "customize_protocol/groupitem.h"
#include "customize_protocol/hexarrayitem.h"
#include "customize_protocol/lineitem.h"
#include "customize_protocol/positionattitudeitem.h"
#include "customize_protocol/positionitem.h"
#include "customize_protocol/pureblockitem.h"
#include "customize_protocol/reserveditem.h"
#include "customize_protocol/valueitem.h"

namespace CustomizeProtocol {

namespace {

// The caller receives a raw pointer from new; the block is passed on as the item's parent.
template <typename Item>
ProtocolItemBase* make(const Json& description, PureBlockItem* block)
{
    return new Item(description, block);
}

} // namespace

const QList<ItemKind>& itemKinds()
{
    using R = ResourceType;
    // Built on the first call and kept until the program ends, so references to it and to its
    // entries stay valid. An empty list marks a kind that adds no resource kinds.
    static const QList<ItemKind> kinds = {
        {"reserved", &make<ReservedItem>, {}},
        {"flag", &make<FlagItem>, {}},
        {"hex_array", &make<HexArrayItem>, {}},
        {"value", &make<ValueItem>, {}},
        {"line", &make<LineItem>, {R::Line}},
        {"attitude", &make<AttitudeItem>, {R::Line, R::Attitude}},
        {"position", &make<PositionItem>, {R::Line, R::Scatter, R::Scatter3D}},
        {"position_attitude", &make<PositionAttitudeItem>, {R::Line, R::Attitude, R::Scatter, R::Scatter3D}},
        {"group", &make<GroupItem>, {}},
        {"block_with_id", &make<BlockWithIdItem>, {}},
    };
    return kinds;
}

} // namespace CustomizeProtocol
