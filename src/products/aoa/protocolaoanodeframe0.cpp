/*
 * Turns a node frame into published values, an export row and a record for the window. handleData
 * copies the head into frame_ and the blocks into nodes_, writing values to their lines on the
 * way. handleExportValues builds its row from the same two members, so both must hold the new
 * frame before the export is updated. A node's four lines come from makeNodeItems and are looked
 * up by role and id.
 */
#include "products/aoa/protocolaoanodeframe0.h"

#include "products/aoa/widgetaoanodeframe0.h"
#include "products/pellaron/protocols/pellaron.h"

#include <cstring>

namespace Pellaron {

ProtocolAoaNodeFrame0::ProtocolAoaNodeFrame0(QObject* parent)
    : UwbNodeDecoder(kFullProtocolNames.value(kProtocolAoaNodeFrame0), kMark, kHeadSize, parent)
    , dataQueue_(name_)
{
    frame_.header = 0x55;
    frame_.mark = kMark;
    // The titles follow the order in which handleExportValues writes: four for the head, then six
    // for one node block.
    for (const NameUnit* name : {&Name::localTime, &Name::systemTime, &Name::voltage, &Name::nodeCount, &Name::role,
                                 &Name::id, &Name::dis, &Name::angle, &Name::fpRssi, &Name::rxRssi})
        exportHeaders_ << composeName(*name, QString());
}

ProtocolAoaNodeFrame0::~ProtocolAoaNodeFrame0()
{
    withdrawFromReading();
}

void ProtocolAoaNodeFrame0::generateStaticResource()
{
    voltageItem_ = line(composeName(Name::voltage, QString()));
    localTimeItem_ = line(composeName(Name::localTime, QString()), false);
    systemTimeItem_ = line(composeName(Name::systemTime, QString()), false);
    dataItem_ = requestResource(modelManager_, ResourceType::Data, name_, QStringLiteral("data"), true,
                                new WidgetAoaNodeFrame0Factory);
}

ProtocolAoaNodeFrame0::NodeItems ProtocolAoaNodeFrame0::makeNodeItems(qint8 role, quint8 id)
{
    // The role in a block is signed; going through quint8 turns -1 into 255 instead of carrying
    // the sign into Role.
    const QString label = roleIdText(Role(quint8(role)), id);
    // handleData addresses these lines by position, 0 to 3, so both places must keep the same
    // order.
    return {line(composeNodeName(Name::dis, label)), line(composeNodeName(Name::angle, label)),
            line(composeNodeName(Name::fpRssi, label)), line(composeNodeName(Name::rxRssi, label))};
}

void ProtocolAoaNodeFrame0::handleData(const QByteArray& frame)
{
    // The count must fit the length the frame announced: a frame that would
    // be read beyond its end is dropped.
    if (!nodesFit(frame, kNodeSize))
        return;
    std::memcpy(&frame_, frame.constData(), kHeadSize);
    writeValue(voltageItem_, frame_.voltage.value() / 1000.0f);
    writeValue(localTimeItem_, frame_.localTime.value());
    writeValue(systemTimeItem_, frame_.systemTime.value());

    nodes_ = readNodes<Node_t>(frame, frame_.nodeCount, [this](const Node_t& node) {
        // Leaving the callback early skips only this node's lines: the callback returns nothing,
        // so it has no say in what readNodes puts into nodes_.
        if (!modelManager_)
            return;
        const NodeItems* items =
            itemsOf(nodeItems_, node.role, node.id, [&] { return makeNodeItems(node.role, node.id); });
        if (!items)
            return;
        writeValue((*items)[0], distanceOf(node));
        writeValue((*items)[1], angleOf(node));
        writeValue((*items)[2], fpRssiOf(node));
        writeValue((*items)[3], rxRssiOf(node));
    });
    updateExport();
    queueFrameRecord(dataQueue_, frame, frame_, nodes_);
}

QList<QVariant> ProtocolAoaNodeFrame0::handleExportValues()
{
    QList<QVariant> values;
    // Four head values plus six per node: 3 nodes give 4 + 6 * 3 = 22.
    values.reserve(4 + 6 * nodes_.size());
    values << frame_.localTime.value() << frame_.systemTime.value() << frame_.voltage.value() / 1000.0f
           << int(frame_.nodeCount);
    for (const Node_t& node : qAsConst(nodes_))
        values << int(node.role) << int(node.id) << distanceOf(node) << angleOf(node) << fpRssiOf(node)
               << rxRssiOf(node);
    return values;
}

} // namespace Pellaron
