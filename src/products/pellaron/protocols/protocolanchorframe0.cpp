/*
 * Decodes anchor frame 0 into plot items, export rows and queued records. Each accepted frame is
 * copied into frame_, its occupied anchor slots are collected, and the values are written to items
 * made when an id first appears. The export reads the kept frame_ and nodes_, so its header, built
 * in the constructor, and its row must list the same quantities in the same order.
 */
#include "products/pellaron/protocols/protocolanchorframe0.h"

#include "ModelView/Model/Resource/scatter3dvalue.h"
#include "ModelView/Model/Resource/scattervalue.h"
#include "common/zlog.h"
#include "products/pellaron/protocols/pellaron.h"

#include <cstring>

namespace Pellaron {

ProtocolAnchorFrame0::ProtocolAnchorFrame0(QObject* parent)
    : UwbDecoder(kFullProtocolNames.value(kProtocolAnchorFrame0), 0x00, parent)
    , dataQueue_(name_)
{
    frame_.header = 0x55;
    frame_.mark = 0x00;
    frame_.endMark = kEndMark;
    length_ = kFrameSize;
    if (isDiagnosticsEnabled_)
        exportHeaders_ << composeName(Name::packetLossRate, QString());
    // The first id is that of the frame itself, the second opens the anchor block of 12 columns:
    // id, three coordinates, eight distances. The header names one block, while a row carries one
    // per occupied slot.
    exportHeaders_ << composeName(Name::role, QString()) << composeName(Name::id, QString())
                   << composeName(Name::localTime, QString()) << composeName(Name::systemTime, QString())
                   << composeName(Name::voltage, QString()) << composeName(Name::id, QString())
                   << composeXyzNames(Name::pos, QString()) << composeIndexedNames(Name::dis, 8, QString());
}

ProtocolAnchorFrame0::~ProtocolAnchorFrame0()
{
    // Needed in this destructor: by the time a base destructor runs, dataQueue_ is gone and
    // virtual calls no longer reach this class.
    withdrawFromReading();
}

bool ProtocolAnchorFrame0::verify(const char* data)
{
    // Reads the last byte of a full frame, so kFrameSize bytes must be readable at data. The cast
    // keeps a byte of 0x80 or more from comparing as negative where char is signed.
    return quint8(data[kFrameSize - 1]) == kEndMark;
}

void ProtocolAnchorFrame0::generateStaticResource()
{
    if (isDiagnosticsEnabled_) {
        packetLossRateItem_ = line(composeName(Name::packetLossRate, QString()));
    }
    voltageItem_ = line(composeName(Name::voltage, QString()));
    validNodeCountItem_ = line(QStringLiteral("validNodeCount"));
    requestDataItem();
}

ProtocolAnchorFrame0::NodeItems ProtocolAnchorFrame0::makeNodeItems(quint8 id)
{
    const QString label = QString::number(id);
    const QStringList names = composeXyzNames(Name::pos, label) + composeIndexedNames(Name::dis, 8, label);
    NodeItems items{};
    // Eleven names fill consecutive slots from PosX, so Dis0 must equal PosX + 3: the fourth name,
    // dis_0, lands there, and handleData() writes the distances from Dis0 on.
    for (int i = 0; i < names.size(); ++i)
        items[size_t(PosX + i)] = line(names.at(i));
    items[Scatter2D] = resource(ResourceType::Scatter, label);
    items[Scatter3D] = resource(ResourceType::Scatter3D, label);
    return items;
}

void ProtocolAnchorFrame0::handleData(const QByteArray& frame)
{
    // The size must match before the copy, or memcpy would read past a short frame.
    if (frame.size() != kFrameSize) {
        logIncompleteFrame(name_, frame);
        return;
    }
    std::memcpy(&frame_, frame.constData(), kFrameSize);
    writeValue(packetLossRateItem_, frame_.plr.value() / 600.0f);
    writeValue(voltageItem_, frame_.voltage.value() / 1000.0f);

    QList<Node_t> nodes;
    QList<int> ids;
    QList<int> distinct;
    for (const Node_t& node : frame_.anchors) {
        if (node.id == kEmptySlot)
            continue;
        nodes.append(node);
        ids.append(node.id);
        // A repeated id stays in nodes and ids but counts once here; its second slot writes to the
        // same items as the first.
        if (!distinct.contains(node.id))
            distinct.append(node.id);
        // Without a model there are no items to fill, yet the node is already collected for the
        // export and the queue.
        if (!modelManager_)
            continue;
        auto found = nodeItems_.find(node.id);
        if (found == nodeItems_.end())
            found = nodeItems_.insert(node.id, makeNodeItems(node.id));
        const NodeItems& items = *found;
        // Raw thousandths become metres, so 1500 gives 1.5; the distances below are hundredths, so
        // 250 gives 2.5.
        const float x = node.pos[0].value() / 1000.0f;
        const float y = node.pos[1].value() / 1000.0f;
        const float z = node.pos[2].value() / 1000.0f;
        writeValue(items[PosX], x);
        writeValue(items[PosX + 1], y);
        writeValue(items[PosX + 2], z);
        for (int i = 0; i < 8; ++i)
            writeValue(items[size_t(Dis0 + i)], node.dis[i].value() / 100.0f);
        writeValue(items[Scatter2D], QVariant::fromValue(ScatterValue{x, y, 0.f}));
        writeValue(items[Scatter3D], QVariant::fromValue(Scatter3DValue{x, y, z, 0.f, 0.f, 0.f}));
    }
    if (distinct.size() != ids.size())
        zWarning().noquote() << "id repeat:" << ids;
    writeValue(validNodeCountItem_, distinct.size());

    // handleExportValues() reads nodes_ and frame_, so both must hold this frame before the export
    // is updated.
    nodes_ = nodes;
    updateExport();

    queueFrameRecord(dataQueue_, frame, frame_, nodes);
}

QList<QVariant> ProtocolAnchorFrame0::handleExportValues()
{
    QList<QVariant> values;
    // Six covers the optional loss rate and five fixed values, twelve each anchor block; two
    // anchors need at most 30.
    values.reserve(6 + 12 * nodes_.size());
    if (isDiagnosticsEnabled_)
        values << frame_.plr.value() / 600.0f;
    values << int(frame_.role) << int(frame_.id) << frame_.localTime.value() << frame_.systemTime.value()
           << frame_.voltage.value() / 1000.0f;
    for (const Node_t& node : qAsConst(nodes_)) {
        values << int(node.id);
        for (const LeInt24& p : node.pos)
            values << p.value() / 1000.0f;
        for (const LeUInt16& d : node.dis)
            values << d.value() / 100.0f;
    }
    return values;
}

} // namespace Pellaron
