/*
 * Decodes the sender's head and a list of node positions, and feeds three outputs from them: live
 * model values, the export row and the window's queue. handleData writes the model while the
 * blocks are being read, then stores the list in nodes_. The export row is built from frame_ and
 * nodes_, so both must be filled before updateExport is called.
 */
#include "products/pellaron/protocols/protocolnodeframe1.h"

#include "ModelView/Model/Resource/scatter3dvalue.h"
#include "ModelView/Model/Resource/scattervalue.h"
#include "products/pellaron/protocols/pellaron.h"

#include <cstring>

namespace Pellaron {

ProtocolNodeFrame1::ProtocolNodeFrame1(QObject* parent)
    : UwbNodeDecoder(kFullProtocolNames.value(kProtocolNodeFrame1), 0x03, kHeadSize, parent)
    , dataQueue_(name_)
{
    frame_.header = 0x55;
    frame_.mark = 0x03;
    // Six head columns, then the five columns of one node. The order must match
    // handleExportValues.
    exportHeaders_ << composeName(Name::role, QString()) << composeName(Name::id, QString())
                   << composeName(Name::systemTime, QString()) << composeName(Name::localTime, QString())
                   << composeName(Name::voltage, QString()) << composeName(Name::nodeCount, QString())
                   << composeName(Name::role, QString()) << composeName(Name::id, QString())
                   << composeXyzNames(Name::pos, QString());
}

ProtocolNodeFrame1::~ProtocolNodeFrame1()
{
    withdrawFromReading();
}

void ProtocolNodeFrame1::generateStaticResource()
{
    voltageItem_ = line(composeName(Name::voltage, QString()));
    requestDataItem();
}

ProtocolNodeFrame1::NodeItems ProtocolNodeFrame1::makeNodeItems(qint8 role, quint8 id)
{
    const QString label = roleIdText(Role(quint8(role)), id);
    const QStringList pos = composeXyzNames(Name::pos, label);
    NodeItems items{};
    // Relies on PosX, PosY and PosZ being consecutive in NodeItem.
    for (int i = 0; i < 3; ++i)
        items[size_t(PosX + i)] = line(pos.at(i));
    items[Scatter2D] = resource(ResourceType::Scatter, label);
    items[Scatter3D] = resource(ResourceType::Scatter3D, label);
    return items;
}

void ProtocolNodeFrame1::handleData(const QByteArray& frame)
{
    // Must come before the copy below, which takes kHeadSize bytes without looking at the frame's
    // size.
    if (!nodesFit(frame, kNodeSize))
        return;
    std::memcpy(&frame_, frame.constData(), kHeadSize);
    writeValue(voltageItem_, frame_.voltage.value() / 1000.0f);

    nodes_ = readNodes<Node_t>(frame, frame_.nodeCount, [&](const Node_t& node) {
        // An unexpected role is logged but does not stop the node: its values are still published
        // below.
        if (node.role != kRoleNode && node.role != kRoleTag)
            logInvalidRole(node.role, node.id, frame);
        // Leaves the lambda only; reading, export and queuing go on without a model.
        if (!modelManager_)
            return;
        // Keyed by role and id together, so a node and a tag that share an id keep separate lines
        // and scatters.
        const NodeItems* found =
            itemsOf(nodeItems_, node.role, node.id, [&] { return makeNodeItems(node.role, node.id); });
        if (!found)
            return;
        const NodeItems& items = *found;
        // Millimetres to metres: -1500 becomes -1.5.
        const float x = node.pos[0].value() / 1000.0f;
        const float y = node.pos[1].value() / 1000.0f;
        const float z = node.pos[2].value() / 1000.0f;
        writeValue(items[PosX], x);
        writeValue(items[PosY], y);
        writeValue(items[PosZ], z);
        writeValue(items[Scatter2D], QVariant::fromValue(ScatterValue{x, y, 0.f}));
        // The last three fields are angles, which a node block does not carry.
        writeValue(items[Scatter3D], QVariant::fromValue(Scatter3DValue{x, y, z, 0.f, 0.f, 0.f}));
    });
    updateExport();
    queueFrameRecord(dataQueue_, frame, frame_, nodes_);
}

QList<QVariant> ProtocolNodeFrame1::handleExportValues()
{
    QList<QVariant> values;
    // Six head values and five per node: four nodes give 26.
    values.reserve(6 + 5 * nodes_.size());
    values << int(frame_.role) << int(frame_.id) << frame_.systemTime.value() << frame_.localTime.value()
           << frame_.voltage.value() / 1000.0f << int(frame_.nodeCount);
    for (const Node_t& node : qAsConst(nodes_)) {
        values << int(node.role) << int(node.id) << node.pos[0].value() / 1000.0f << node.pos[1].value() / 1000.0f
               << node.pos[2].value() / 1000.0f;
    }
    return values;
}

} // namespace Pellaron
