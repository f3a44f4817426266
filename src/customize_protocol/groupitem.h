#pragma once

#include "customize_protocol/customizejson.h"
#include "customize_protocol/idblockcontaineritem.h"
#include "customize_protocol/zcvariantsimple.h"

#include <QList>

class ZLabel;

namespace CustomizeProtocol {

// A counted run of id-tagged blocks ("use": "group"): the count field of
// "block_count", then count times the id field of "block_id" followed by the
// items of "block". Each distinct id number gets its own block; after a
// refresh the tiles of the newest frame's ids are green and "Nodes of
// current frame" tells how many blocks that frame held.
//
// A count whose blocks cannot fit in the rest of the frame gives the frame
// up before any block is read.
class GroupItem : public IdBlockContainerItem
{
    // Its texts have a translation context of their own.
    Q_DECLARE_TR_FUNCTIONS(CustomizeProtocol::GroupItem)
public:
    GroupItem(const Json& description, ProtocolItemBase* parent);

    void updateValue(const char* data, int* position, QHash<QString, QVariant>* namedValues,
                     QList<QVariant>* values) override;

    // The numbers of the blocks of the newest frame, in frame order.
    const QList<int>& ids() const { return ids_; }
    ZLabel* countLabel() const { return countLabel_; }

protected:
    void addRowCaptions(QHBoxLayout* row) override;
    void showNewest() override;

private:
    QList<int> ids_;
    ZcVariantSimple blockCount_;
    ZLabel* countLabel_ = nullptr;
};

} // namespace CustomizeProtocol
