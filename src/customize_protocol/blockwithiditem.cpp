/*
 * Decodes an id and the block that belongs to it, and remembers the id's number so that showNewest
 * can later mark that block as the newest.
 */
#include "customize_protocol/blockwithiditem.h"

#include "customize_protocol/idblockitem.h"
#include "customize_protocol/iditembase.h"

namespace CustomizeProtocol {

BlockWithIdItem::BlockWithIdItem(const Json& description, ProtocolItemBase* parent)
    : IdBlockContainerItem(parent, "block_with_id")
{
    setUpIdAndBlock(description, false);
    minimumLength_ = idAndBlockLength();
    variableSize_ = blockHasVariableSize();
}

void BlockWithIdItem::updateValue(const char* data, int* position, QHash<QString, QVariant>* namedValues,
                                  QList<QVariant>* values)
{
    Id_t id;
    decodeIdAndBlock(data, position, namedValues, values, &id);
    currentId_ = id.number;
}

void BlockWithIdItem::showNewest()
{
    // An id without a block gives null here and is skipped, for instance the initial 0 before
    // anything is decoded.
    if (IdBlockItem* block = blocks_.value(currentId_))
        block->setNoticeLevel(IdBlockItem::kInNewestFrame);
}

} // namespace CustomizeProtocol
