/*
 * Decodes a count followed by that many id-and-block pairs, so its size varies by frame.
 * updateValue reads the count, checks that the frame can hold the blocks and gathers their ids;
 * showNewest then marks those blocks and shows how many ids were gathered.
 */
#include "customize_protocol/groupitem.h"

#include "common/widgets/zlabel.h"
#include "customize_protocol/idblockitem.h"
#include "customize_protocol/protocolglobals.h"

#include <QGroupBox>
#include <QHBoxLayout>

#include <limits>

namespace CustomizeProtocol {

namespace {
constexpr int kCountCharacters = 4;
} // namespace

GroupItem::GroupItem(const Json& description, ProtocolItemBase* parent)
    : IdBlockContainerItem(parent, "group")
{
    blockCount_.parse(description.at("block_count").at(kDataType).get<std::string>(), 1.0);
    appendVariantName(QStringLiteral("block_count"));
    setUpIdAndBlock(description, true);
    // Only the count is certain: a group of 0 blocks ends there.
    minimumLength_ = blockCount_.size;
    variableSize_ = true;
}

void GroupItem::updateValue(const char* data, int* position, QHash<QString, QVariant>* namedValues,
                            QList<QVariant>* values)
{
    const int count = blockCount_.update(data, position).toInt();
    namedValues->insert(QStringLiteral("block_count"), count);
    values->append(count);
    // Cleared before the early return, so an empty group leaves no earlier ids to show.
    ids_.clear();
    if (count < 1)
        return;
    // Every block takes its least bytes at least: a count beyond the frame
    // gives the frame up before any block is made.
    const qint64 least = qint64(count) * idAndBlockLength();
    // 3 blocks of at least 5 bytes need 15; the 64-bit product is capped because a large count
    // could overflow int.
    requireReceivedBytes(*position, int(qMin<qint64>(least, std::numeric_limits<int>::max())));
    for (int i = 0; i < count; ++i) {
        Id_t id;
        if (decodeIdAndBlock(data, position, namedValues, values, &id))
            ids_.append(id.number);
    }
}

void GroupItem::addRowCaptions(QHBoxLayout* row)
{
    countLabel_ = new ZLabel(tr("Nodes of current frame"), box_, kCountCharacters);
    row->addWidget(countLabel_);
}

void GroupItem::showNewest()
{
    for (int number : qAsConst(ids_)) {
        if (IdBlockItem* block = blocks_.value(number))
            block->setNoticeLevel(IdBlockItem::kInNewestFrame);
    }
    // A repeated id counts each time it was gathered.
    countLabel_->setText(QString::number(ids_.size()));
}

} // namespace CustomizeProtocol
