#pragma once

#include "customize_protocol/customizejson.h"
#include "customize_protocol/idblockcontaineritem.h"

namespace CustomizeProtocol {

// One id-tagged block ("use": "block_with_id"): the id field of "block_id",
// then the items of "block". Each distinct id number gets its own block
// (values, resources and tile); the tile of the id decoded last is green
// after a refresh.
class BlockWithIdItem : public IdBlockContainerItem
{
public:
    BlockWithIdItem(const Json& description, ProtocolItemBase* parent);

    void updateValue(const char* data, int* position, QHash<QString, QVariant>* namedValues,
                     QList<QVariant>* values) override;

    // The number of the id decoded last.
    int currentId() const { return currentId_; }

protected:
    void showNewest() override;

private:
    int currentId_ = 0;
};

} // namespace CustomizeProtocol
