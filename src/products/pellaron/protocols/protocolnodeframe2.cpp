#include "products/pellaron/protocols/protocolnodeframe2.h"

#include "ModelView/Model/Resource/scatter3dvalue.h"
#include "ModelView/Model/Resource/scattervalue.h"
#include "products/pellaron/protocols/framewindows.h"
#include "products/pellaron/protocols/pellaron.h"
#include "products/pellaron/protocols/uwbframe.h"

#include <QVector3D>

#include <cstring>

namespace Pellaron {

namespace {

const QStringList kDiagnosticNames = {QStringLiteral("r0"), QStringLiteral("r1"), QStringLiteral("r2"),
                                      QStringLiteral("r4"), QStringLiteral("r5"), QStringLiteral("r6"),
                                      QStringLiteral("r7"), QStringLiteral("r8"), QStringLiteral("r9")};

QStringList diagnosticTitles()
{
    return QStringList{composeName(Name::packetLossRate, QString())} + kDiagnosticNames;
}

} // namespace

ProtocolNodeFrame2* ProtocolNodeFrame2::me = nullptr;

ProtocolNodeFrame2* ProtocolNodeFrame2::createInstance(QObject* parent)
{
    if (!me)
        me = new ProtocolNodeFrame2(parent);
    return me;
}

ProtocolNodeFrame2::ProtocolNodeFrame2(QObject* parent)
    : ProtocolBase(kFullProtocolNames.value(kProtocolNodeFrame2), parent)
    , DataExportObserver(this)
    , dataQueue_(name_)
{
    frame_.header = 0x55;
    frame_.mark = 0x04;
    isFixedLength_ = true;
    header_ = QByteArray("\x55\x04", 2);
    minLength_ = kHeadSize;
    length_ = qMax(length_, minLength_);
    if (isDiagnosticsEnabled_)
        exportHeaders_ << diagnosticTitles();
    exportHeaders_ << composeName(Name::localTime, QString()) << composeName(Name::systemTime, QString())
                   << composeXyzNames(Name::eop, QString()) << composeXyzNames(Name::pos, QString())
                   << composeXyzNames(Name::vel, QString()) << composeXyzNames(Name::imuGyro, QString())
                   << composeXyzNames(Name::imuAcc, QString()) << composeXyzNames(Name::angle, QString())
                   << composeIndexedNames(Name::quaternion, 4, QString()) << composeName(Name::voltage, QString())
                   << composeName(Name::nodeCount, QString()) << composeName(Name::role, QString())
                   << composeName(Name::id, QString()) << composeName(Name::dis, QString())
                   << composeName(Name::fpRssi, QString()) << composeName(Name::rxRssi, QString());
}

ProtocolNodeFrame2::~ProtocolNodeFrame2()
{
    if (me == this)
        me = nullptr;
}

bool ProtocolNodeFrame2::updateLength(const char* data, unsigned long available)
{
    return updateVariableLength(*this, data, available);
}

void ProtocolNodeFrame2::generateStaticResource()
{
    auto line = [this](const QString& name) {
        return requestResource(modelManager_, ResourceType::Line, name_, name);
    };
    if (isDiagnosticsEnabled_) {
        for (const QString& name : diagnosticTitles())
            diagnosticItems_ << line(name);
        systemTimeItem_ = line(composeName(Name::systemTime, QString()));
    }
    const QStringList names = composeXyzNames(Name::pos, QString()) + composeXyzNames(Name::vel, QString())
        + composeXyzNames(Name::imuGyro, QString()) + composeXyzNames(Name::imuAcc, QString())
        + composeXyzNames(Name::angle, QString()) + composeIndexedNames(Name::quaternion, 4, QString())
        + composeXyzNames(Name::eop, QString());
    for (const QString& name : names)
        headItems_ << line(name);
    voltageItem_ = line(composeName(Name::voltage, QString()));
    const QString tag = QStringLiteral("tag");
    scatterItem_ = requestResource(modelManager_, ResourceType::Scatter, name_, tag);
    scatter3DItem_ = requestResource(modelManager_, ResourceType::Scatter3D, name_, tag);
    attitudeItem_ = requestResource(modelManager_, ResourceType::Attitude, name_, tag);
    dataItem_ = requestResource(modelManager_, ResourceType::Data, name_, QStringLiteral("data"), true,
                                FrameWindows::createFactory(name_));
}

QList<QVariant> ProtocolNodeFrame2::diagnosticValues() const
{
    QList<QVariant> values;
    values << frame_.plr.value() / 600.0f;
    for (const LeInt24& r : frame_.r0)
        values << r.value();
    for (const LeFloat32& r : frame_.r4)
        values << r.value();
    values << frame_.r7.value() << frame_.r8.value() << frame_.r9.value();
    return values;
}

ProtocolNodeFrame2::NodeItems ProtocolNodeFrame2::makeNodeItems(qint8 role, quint8 id)
{
    const QString label = roleIdText(Role(quint8(role)), id);
    NodeItems items{};
    items[Dis] = requestResource(modelManager_, ResourceType::Line, name_, composeNodeName(Name::dis, label));
    items[FpRssi] = requestResource(modelManager_, ResourceType::Line, name_, composeNodeName(Name::fpRssi, label));
    items[RxRssi] = requestResource(modelManager_, ResourceType::Line, name_, composeNodeName(Name::rxRssi, label));
    return items;
}

void ProtocolNodeFrame2::handleData(const QByteArray& frame)
{
    const int size = frame.size();
    const auto* bytes = reinterpret_cast<const quint8*>(frame.constData());
    if (size <= kHeadSize || !blocksFit(size, kHeadSize, kNodeSize, bytes[kHeadSize - 1])) {
        logIncompleteFrame(name_, frame);
        return;
    }
    std::memcpy(&frame_, bytes, kHeadSize);

    if (isDiagnosticsEnabled_) {
        const QList<QVariant> values = diagnosticValues();
        for (int i = 0; i < diagnosticItems_.size() && i < values.size(); ++i)
            writeValue(diagnosticItems_.at(i), values.at(i));
        writeValue(systemTimeItem_, frame_.systemTime.value());
    }

    const float pos[3] = {frame_.pos[0].value() / 1000.0f, frame_.pos[1].value() / 1000.0f,
                          frame_.pos[2].value() / 1000.0f};
    const float angle[3] = {frame_.angle[0].value() / 100.0f, frame_.angle[1].value() / 100.0f,
                            frame_.angle[2].value() / 100.0f};
    writeValue(voltageItem_, frame_.voltage.value() / 1000.0f);
    if (headItems_.size() == 22) {
        BaseResourceItem* const* item = headItems_.constData();
        for (int i = 0; i < 3; ++i)
            writeValue(*item++, pos[i]);
        for (const LeInt24& v : frame_.vel)
            writeValue(*item++, v.value() / 10000.0f);
        for (const LeFloat32& g : frame_.gyro)
            writeValue(*item++, g.value());
        for (const LeFloat32& a : frame_.acc)
            writeValue(*item++, a.value());
        for (int i = 0; i < 3; ++i)
            writeValue(*item++, angle[i]);
        for (const LeFloat32& q : frame_.q)
            writeValue(*item++, q.value());
        for (const quint8 e : frame_.eop)
            writeValue(*item++, e / 100.0f);
    }
    writeValue(scatterItem_, QVariant::fromValue(ScatterValue{pos[0], pos[1], 0.f}));
    writeValue(scatter3DItem_,
               QVariant::fromValue(Scatter3DValue{pos[0], pos[1], pos[2], angle[0], angle[1], angle[2]}));
    writeValue(attitudeItem_, QVector3D(angle[0], angle[1], angle[2]));

    QList<Node_t> nodes;
    nodes.reserve(frame_.nodeCount);
    for (int i = 0; i < frame_.nodeCount; ++i) {
        Node_t node;
        std::memcpy(&node, bytes + kHeadSize + i * kNodeSize, kNodeSize);
        nodes.append(node);
        if (node.role != kRoleNode && node.role != kRoleAnchor)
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

QList<QVariant> ProtocolNodeFrame2::handleExportValues()
{
    QList<QVariant> values;
    values.reserve(36 + 5 * nodes_.size());
    if (isDiagnosticsEnabled_)
        values << diagnosticValues();
    values << frame_.localTime.value() << frame_.systemTime.value();
    for (const quint8 e : frame_.eop)
        values << e / 100.0f;
    for (const LeInt24& p : frame_.pos)
        values << p.value() / 1000.0f;
    for (const LeInt24& v : frame_.vel)
        values << v.value() / 10000.0f;
    for (const LeFloat32& g : frame_.gyro)
        values << g.value();
    for (const LeFloat32& a : frame_.acc)
        values << a.value();
    for (const LeInt16& angle : frame_.angle)
        values << angle.value() / 100.0f;
    for (const LeFloat32& q : frame_.q)
        values << q.value();
    values << frame_.voltage.value() / 1000.0f << int(frame_.nodeCount);
    for (const Node_t& node : qAsConst(nodes_)) {
        values << int(node.role) << int(node.id) << node.dis.value() / 1000.0f << node.fpRssi * -0.5f
               << node.rxRssi * -0.5f;
    }
    return values;
}

} // namespace Pellaron
