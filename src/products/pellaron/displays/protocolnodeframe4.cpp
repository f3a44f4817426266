/*
 * Reads a frame with a fixed head and a variable number of tag blocks, each with its own variable
 * list of anchor distances. handleData() has readTags() parse the whole frame into a local list
 * first; only when that succeeds does it replace the stored head and tags, publish the values,
 * update the export and queue the record. Lines for tags and tag-anchor pairs are made as they
 * turn up, the pairs up to a fixed bound.
 */
#include "products/pellaron/displays/protocolnodeframe4.h"

#include "common/zlog.h"
#include "products/pellaron/displays/widgetnodeframe4.h"
#include "products/pellaron/protocols/pellaron.h"

#include <cstring>

namespace Pellaron {

ProtocolNodeFrame4::ProtocolNodeFrame4(QObject* parent)
    : UwbNodeDecoder(kFullProtocolNames.value(kProtocolNodeFrame4), 0x06, kHeadSize, parent)
    , dataQueue_(name_)
{
    head_.header = 0x55;
    head_.mark = 0x06;
    // One title per value: the head's four, then per tag its id, voltage,
    // anchor count and the text of its distances.
    exportHeaders_ << composeName(Name::localTime, QString()) << composeName(Name::systemTime, QString())
                   << composeName(Name::voltage, QString()) << composeName(Name::nodeCount, QString())
                   << composeName(Name::id, QString()) << composeName(Name::voltage, QString())
                   << QStringLiteral("anchorCount") << QStringLiteral("id: dis(m)");
}

ProtocolNodeFrame4::~ProtocolNodeFrame4()
{
    withdrawFromReading();
}

void ProtocolNodeFrame4::generateStaticResource()
{
    localTimeItem_ = line(composeName(Name::localTime, QString()), false);
    systemTimeItem_ = line(composeName(Name::systemTime, QString()), false);
    voltageItem_ = line(composeName(Name::voltage, QString()));
    dataItem_ = requestResource(modelManager_, ResourceType::Data, name_, QStringLiteral("data"), true,
                                new WidgetNodeFrame4Factory);
}

bool ProtocolNodeFrame4::readTags(const QByteArray& frame, QList<Node_t>& tags)
{
    tags.clear();
    const int end = frame.size() - 1; // the checksum byte
    if (end < kHeadSize)
        return false;
    const auto* bytes = reinterpret_cast<const quint8*>(frame.constData());
    // The tag count is the head's last byte, index 20, read here directly because the head has not
    // been copied yet.
    const int count = bytes[kHeadSize - 1];
    tags.reserve(count);
    int at = kHeadSize;
    // Both counts come from the frame, so the room left is tested before each read. One tag with
    // two anchors takes 21 + 5 + 2 * 4 + 1 = 35 bytes: end is 34, the tag starts at 21, its
    // anchors at 26, and the 8 bytes left just hold them.
    for (int i = 0; i < count; ++i) {
        if (end - at < kTagHeadSize)
            return false;
        Node_t tag;
        std::memcpy(&tag.head, bytes + at, sizeof(Node_t::Head));
        tag.anchorCount = bytes[at + 4];
        at += kTagHeadSize;
        if (end - at < tag.anchorCount * kAnchorEntrySize)
            return false;
        tag.anchors.resize(tag.anchorCount);
        for (int k = 0; k < tag.anchorCount; ++k, at += kAnchorEntrySize) {
            // Bytes 05 D2 04 00 give 0x0004D205: anchor 5 at 0x4D2 = 1234 mm, or 1.234 m. The
            // casts keep the shift by 24 unsigned for a top byte of 0x80 or more.
            tag.anchors[k] = quint32(bytes[at]) | (quint32(bytes[at + 1]) << 8) | (quint32(bytes[at + 2]) << 16)
                | (quint32(bytes[at + 3]) << 24);
        }
        tags.append(tag);
    }
    return true;
}

void ProtocolNodeFrame4::handleData(const QByteArray& frame)
{
    QList<Node_t> tags;
    if (!readTags(frame, tags)) {
        logIncompleteFrame(name_, frame);
        return;
    }
    // The copy cannot run past the frame: readTags() has refused anything shorter than the head
    // plus the checksum byte.
    std::memcpy(&head_, frame.constData(), kHeadSize);
    writeValue(localTimeItem_, head_.localTime.value());
    writeValue(systemTimeItem_, head_.systemTime.value());
    writeValue(voltageItem_, head_.voltage.value() / 1000.0f);
    // Without a model no tag lines are made, but the export and the window's record still go
    // ahead.
    if (modelManager_) {
        for (const Node_t& tag : qAsConst(tags))
            publishTag(tag);
    }
    // Stored before updateExport(), since handleExportValues() builds its row from head_ and
    // nodes_.
    nodes_ = tags;
    updateExport();
    queueFrameRecord(dataQueue_, frame, head_, nodes_);
}

void ProtocolNodeFrame4::publishTag(const Node_t& tag)
{
    const quint8 tagId = tag.head.id;
    TagItems* items = itemsOf(tagItems_, qint8(kRoleTag), tagId, [&] {
        TagItems made;
        made.voltageItem = line(composeNodeName(Name::voltage, roleIdText(kRoleTag, tagId)));
        return made;
    });
    if (!items)
        return;
    // A raw 74 becomes 74 / 20 = 3.7 V.
    writeValue(items->voltageItem, tagVolts(tag.head.voltage));
    for (quint32 entry : tag.anchors)
        writeValue(distanceItem(*items, tagId, anchorIdOf(entry)), metresOf(entry));
}

BaseResourceItem* ProtocolNodeFrame4::distanceItem(TagItems& items, quint8 tagId, quint8 anchorId)
{
    const auto found = items.distanceItems.constFind(anchorId);
    if (found != items.distanceItems.constEnd())
        return found.value();
    // Tested only after the lookup, so pairs that already have a line keep updating once the bound
    // is reached. The count runs over all tags together, and the flag limits the warning to one
    // per decoder.
    if (distanceItemCount_ >= kMaxDistanceItems) {
        if (!distanceItemsWarned_) {
            distanceItemsWarned_ = true;
            zWarning().noquote() << QStringLiteral("%1: %2 tag-anchor pairs have resources already, further new "
                                                   "pairs get none")
                                        .arg(name_)
                                        .arg(kMaxDistanceItems);
        }
        return nullptr;
    }
    ++distanceItemCount_;
    const QString label =
        QStringLiteral("%1-%2").arg(roleIdText(kRoleTag, tagId), roleIdText(kRoleAnchor, anchorId));
    BaseResourceItem* item = line(composeNodeName(Name::dis, label));
    items.distanceItems.insert(anchorId, item);
    return item;
}

QList<QVariant> ProtocolNodeFrame4::handleExportValues()
{
    QList<QVariant> values;
    // Four head values and four per tag, so two tags make a row of 12.
    values.reserve(4 + 4 * nodes_.size());
    values << head_.localTime.value() << head_.systemTime.value() << head_.voltage.value() / 1000.0f
           << int(head_.nodeCount);
    for (const Node_t& tag : qAsConst(nodes_)) {
        QStringList distances;
        distances.reserve(tag.anchors.size());
        for (quint32 entry : tag.anchors) {
            // Two anchors of a tag end up in a single value, such as "5: 1.234,7: 2.5", which
            // keeps four values per tag whatever its anchor count.
            distances << QStringLiteral("%1: %2").arg(anchorIdOf(entry)).arg(QString::number(metresOf(entry), 'g', 6));
        }
        values << int(tag.head.id) << tagVolts(tag.head.voltage) << int(tag.anchorCount)
               << distances.join(QLatin1Char(','));
    }
    return values;
}

} // namespace Pellaron
