#include "products/pellaron/protocols/protocolnodeframe1.h"

#include "ModelView/Model/Resource/scatter3dvalue.h"
#include "ModelView/Model/Resource/scattervalue.h"
#include "products/pellaron/protocols/framewindows.h"
#include "products/pellaron/protocols/pellaron.h"
#include "products/pellaron/protocols/uwbframe.h"

#include <cstring>

namespace Pellaron {

ProtocolNodeFrame1* ProtocolNodeFrame1::me = nullptr;

ProtocolNodeFrame1* ProtocolNodeFrame1::createInstance(QObject* parent)
{
    if (!me)
        me = new ProtocolNodeFrame1(parent);
    return me;
}

ProtocolNodeFrame1::ProtocolNodeFrame1(QObject* parent)
    : ProtocolBase(kFullProtocolNames.value(kProtocolNodeFrame1), parent)
    , DataExportObserver(this)
    , dataQueue_(name_)
{
    frame_.header = 0x55;
    frame_.mark = 0x03;
    isFixedLength_ = true;
    header_ = QByteArray("\x55\x03", 2);
    minLength_ = kHeadSize;
    length_ = qMax(length_, minLength_);
    exportHeaders_ << composeName(Name::role, QString()) << composeName(Name::id, QString())
                   << composeName(Name::systemTime, QString()) << composeName(Name::localTime, QString())
                   << composeName(Name::voltage, QString()) << composeName(Name::nodeCount, QString())
                   << composeName(Name::role, QString()) << composeName(Name::id, QString())
                   << composeXyzNames(Name::pos, QString());
}

ProtocolNodeFrame1::~ProtocolNodeFrame1()
{
    if (me == this)
        me = nullptr;
}

bool ProtocolNodeFrame1::updateLength(const char* data, unsigned long available)
{
    return updateVariableLength(*this, data, available);
}

void ProtocolNodeFrame1::generateStaticResource()
{
    voltageItem_ = requestResource(modelManager_, ResourceType::Line, name_, composeName(Name::voltage, QString()));
    dataItem_ = requestResource(modelManager_, ResourceType::Data, name_, QStringLiteral("data"), true,
                                FrameWindows::createFactory(name_));
}

ProtocolNodeFrame1::NodeItems ProtocolNodeFrame1::makeNodeItems(qint8 role, quint8 id)
{
    const QString label = roleIdText(Role(quint8(role)), id);
    const QStringList pos = composeXyzNames(Name::pos, label);
    NodeItems items{};
    for (int i = 0; i < 3; ++i)
        items[size_t(PosX + i)] = requestResource(modelManager_, ResourceType::Line, name_, pos.at(i));
    items[Scatter2D] = requestResource(modelManager_, ResourceType::Scatter, name_, label);
    items[Scatter3D] = requestResource(modelManager_, ResourceType::Scatter3D, name_, label);
    return items;
}

void ProtocolNodeFrame1::handleData(const QByteArray& frame)
{
    const int size = frame.size();
    const auto* bytes = reinterpret_cast<const quint8*>(frame.constData());
    if (size <= kHeadSize || !blocksFit(size, kHeadSize, kNodeSize, bytes[kHeadSize - 1])) {
        logIncompleteFrame(name_, frame);
        return;
    }
    std::memcpy(&frame_, bytes, kHeadSize);
    writeValue(voltageItem_, frame_.voltage.value() / 1000.0f);

    QList<Node_t> nodes;
    nodes.reserve(frame_.nodeCount);
    for (int i = 0; i < frame_.nodeCount; ++i) {
        Node_t node;
        std::memcpy(&node, bytes + kHeadSize + i * kNodeSize, kNodeSize);
        nodes.append(node);
        if (node.role != kRoleNode && node.role != kRoleTag)
            logInvalidRole(node.role, node.id, frame);
        if (!modelManager_)
            continue;
        QMap<quint8, NodeItems>& ofRole = nodeItems_[node.role];
        auto found = ofRole.find(node.id);
        if (found == ofRole.end())
            found = ofRole.insert(node.id, makeNodeItems(node.role, node.id));
        const NodeItems& items = *found;
        const float x = node.pos[0].value() / 1000.0f;
        const float y = node.pos[1].value() / 1000.0f;
        const float z = node.pos[2].value() / 1000.0f;
        writeValue(items[PosX], x);
        writeValue(items[PosY], y);
        writeValue(items[PosZ], z);
        writeValue(items[Scatter2D], QVariant::fromValue(ScatterValue{x, y, 0.f}));
        writeValue(items[Scatter3D], QVariant::fromValue(Scatter3DValue{x, y, z, 0.f, 0.f, 0.f}));
    }
    nodes_ = nodes;
    updateExport();

    auto record = QSharedPointer<Data>::create();
    record->systemTime = frame_.systemTime.value();
    record->localTime = localTimeOfDay();
    record->rawData = frame;
    record->frame = frame_;
    record->nodes = nodes;
    dataQueue_.append(record);
    if (dataItem_)
        dataItem_->setUpdated(true);
}

QList<QVariant> ProtocolNodeFrame1::handleExportValues()
{
    QList<QVariant> values;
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
