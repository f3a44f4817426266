#include "products/pellaron/protocols/protocolnodeframe3.h"

#include "products/pellaron/protocols/framewindows.h"
#include "products/pellaron/protocols/pellaron.h"
#include "products/pellaron/protocols/uwbframe.h"

#include <cstring>

namespace Pellaron {

ProtocolNodeFrame3* ProtocolNodeFrame3::me = nullptr;

ProtocolNodeFrame3* ProtocolNodeFrame3::createInstance(QObject* parent)
{
    if (!me)
        me = new ProtocolNodeFrame3(parent);
    return me;
}

ProtocolNodeFrame3::ProtocolNodeFrame3(QObject* parent)
    : ProtocolBase(kFullProtocolNames.value(kProtocolNodeFrame3), parent)
    , DataExportObserver(this)
    , dataQueue_(name_)
{
    frame_.header = 0x55;
    frame_.mark = 0x05;
    isFixedLength_ = true;
    header_ = QByteArray("\x55\x05", 2);
    minLength_ = kHeadSize;
    length_ = qMax(length_, minLength_);
    exportHeaders_ << composeName(Name::localTime, QString()) << composeName(Name::systemTime, QString())
                   << composeName(Name::voltage, QString()) << composeName(Name::nodeCount, QString())
                   << composeName(Name::role, QString()) << composeName(Name::id, QString())
                   << composeName(Name::dis, QString()) << composeName(Name::fpRssi, QString())
                   << composeName(Name::rxRssi, QString());
}

ProtocolNodeFrame3::~ProtocolNodeFrame3()
{
    if (me == this)
        me = nullptr;
}

bool ProtocolNodeFrame3::updateLength(const char* data, unsigned long available)
{
    return updateVariableLength(*this, data, available);
}

void ProtocolNodeFrame3::generateStaticResource()
{
    localTimeItem_ =
        requestResource(modelManager_, ResourceType::Line, name_, composeName(Name::localTime, QString()), false);
    systemTimeItem_ =
        requestResource(modelManager_, ResourceType::Line, name_, composeName(Name::systemTime, QString()), false);
    voltageItem_ = requestResource(modelManager_, ResourceType::Line, name_, composeName(Name::voltage, QString()));
    dataItem_ = requestResource(modelManager_, ResourceType::Data, name_, QStringLiteral("data"), true,
                                FrameWindows::createFactory(name_));
}

ProtocolNodeFrame3::NodeItems ProtocolNodeFrame3::makeNodeItems(qint8 role, quint8 id)
{
    const QString label = roleIdText(Role(quint8(role)), id);
    NodeItems items{};
    items[Dis] = requestResource(modelManager_, ResourceType::Line, name_, composeNodeName(Name::dis, label));
    items[FpRssi] = requestResource(modelManager_, ResourceType::Line, name_, composeNodeName(Name::fpRssi, label));
    items[RxRssi] = requestResource(modelManager_, ResourceType::Line, name_, composeNodeName(Name::rxRssi, label));
    return items;
}

void ProtocolNodeFrame3::handleData(const QByteArray& frame)
{
    const int size = frame.size();
    const auto* bytes = reinterpret_cast<const quint8*>(frame.constData());
    if (size <= kHeadSize || !blocksFit(size, kHeadSize, kNodeSize, bytes[kHeadSize - 1])) {
        logIncompleteFrame(name_, frame);
        return;
    }
    std::memcpy(&frame_, bytes, kHeadSize);
    writeValue(localTimeItem_, frame_.localTime.value());
    writeValue(systemTimeItem_, frame_.systemTime.value());
    writeValue(voltageItem_, frame_.voltage.value() / 1000.0f);

    QList<Node_t> nodes;
    nodes.reserve(frame_.nodeCount);
    for (int i = 0; i < frame_.nodeCount; ++i) {
        Node_t node;
        std::memcpy(&node, bytes + kHeadSize + i * kNodeSize, kNodeSize);
        nodes.append(node);
        if (quint8(node.role) > kRoleAnchor)
            logInvalidRole(node.role, node.id, frame);
        if (!modelManager_)
            continue;
        QMap<quint8, NodeItems>& ofRole = nodeItems_[node.role];
        auto found = ofRole.find(node.id);
        if (found == ofRole.end())
            found = ofRole.insert(node.id, makeNodeItems(node.role, node.id));
        const NodeItems& items = *found;
        writeValue(items[Dis], node.dis.value() / 1000.0f);
        writeValue(items[FpRssi], node.fpRssi * -0.5f);
        writeValue(items[RxRssi], node.rxRssi * -0.5f);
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

QList<QVariant> ProtocolNodeFrame3::handleExportValues()
{
    QList<QVariant> values;
    values.reserve(4 + 5 * nodes_.size());
    values << frame_.localTime.value() << frame_.systemTime.value() << frame_.voltage.value() / 1000.0f
           << int(frame_.nodeCount);
    for (const Node_t& node : qAsConst(nodes_)) {
        values << int(node.role) << int(node.id) << node.dis.value() / 1000.0f << node.fpRssi * -0.5f
               << node.rxRssi * -0.5f;
    }
    return values;
}

} // namespace Pellaron
