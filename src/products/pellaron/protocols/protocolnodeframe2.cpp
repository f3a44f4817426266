/*
 * Decodes a tag's full state and the ranges to its listed nodes. handleData copies the head into
 * frame_, scales it and writes it to the model items, then reads the node blocks into nodes_,
 * triggers the export and queues the record. Several value orders are repeated by hand in
 * constructor, resource setup, decoding and export, and they have to change together. The
 * diagnostics switch adds values to both model and export.
 */
#include "products/pellaron/protocols/protocolnodeframe2.h"

#include "ModelView/Model/Resource/scatter3dvalue.h"
#include "ModelView/Model/Resource/scattervalue.h"
#include "products/pellaron/protocols/pellaron.h"

#include <QVector3D>

#include <cstring>

namespace Pellaron {

namespace {

// There is no r3. These nine names follow the packet loss rate and must stay in the order of
// diagnosticValues, for resources and columns alike.
const QStringList kDiagnosticNames = {QStringLiteral("r0"), QStringLiteral("r1"), QStringLiteral("r2"),
                                      QStringLiteral("r4"), QStringLiteral("r5"), QStringLiteral("r6"),
                                      QStringLiteral("r7"), QStringLiteral("r8"), QStringLiteral("r9")};

QStringList diagnosticTitles()
{
    return QStringList{composeName(Name::packetLossRate, QString())} + kDiagnosticNames;
}

} // namespace

ProtocolNodeFrame2::ProtocolNodeFrame2(QObject* parent)
    : UwbNodeDecoder(kFullProtocolNames.value(kProtocolNodeFrame2), 0x04, kHeadSize, parent)
    , dataQueue_(name_)
{
    frame_.header = 0x55;
    frame_.mark = 0x04;
    if (isDiagnosticsEnabled_)
        exportHeaders_ << diagnosticTitles();
    // These titles pair with handleExportValues one by one: 26 head columns, then five for one
    // node. Diagnostics put ten more in front.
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
    withdrawFromReading();
}

void ProtocolNodeFrame2::generateStaticResource()
{
    if (isDiagnosticsEnabled_) {
        for (const QString& name : diagnosticTitles())
            diagnosticItems_ << line(name);
        systemTimeItem_ = line(composeName(Name::systemTime, QString()));
    }
    // handleData fills these lines by position, so the order here is a contract with its loops.
    // Note that eop comes last here, but ahead of pos in the export row.
    const QStringList names = composeXyzNames(Name::pos, QString()) + composeXyzNames(Name::vel, QString())
        + composeXyzNames(Name::imuGyro, QString()) + composeXyzNames(Name::imuAcc, QString())
        + composeXyzNames(Name::angle, QString()) + composeIndexedNames(Name::quaternion, 4, QString())
        + composeXyzNames(Name::eop, QString());
    for (const QString& name : names)
        headItems_ << line(name);
    voltageItem_ = line(composeName(Name::voltage, QString()));
    const QString tag = QStringLiteral("tag");
    scatterItem_ = resource(ResourceType::Scatter, tag);
    scatter3DItem_ = resource(ResourceType::Scatter3D, tag);
    attitudeItem_ = resource(ResourceType::Attitude, tag);
    requestDataItem();
}

QList<QVariant> ProtocolNodeFrame2::diagnosticValues() const
{
    QList<QVariant> values;
    // A raw 300 gives 0.5. The arrays that follow supply three values each, r0 to r2 and r4 to r6,
    // which makes ten with r7 to r9.
    values << frame_.plr.value() / 600.0f;
    for (const LeInt24& r : frame_.r0)
        values << r.value();
    for (const LeFloat32& r : frame_.r4)
        values << r.value();
    values << frame_.r7.value() << frame_.r8.value() << frame_.r9.value();
    return values;
}

void ProtocolNodeFrame2::handleData(const QByteArray& frame)
{
    if (!nodesFit(frame, kNodeSize))
        return;
    std::memcpy(&frame_, frame.constData(), kHeadSize);

    if (isDiagnosticsEnabled_) {
        const QList<QVariant> values = diagnosticValues();
        // Bounded by both lists: until generateStaticResource has filled diagnosticItems_, nothing
        // is written.
        for (int i = 0; i < diagnosticItems_.size() && i < values.size(); ++i)
            writeValue(diagnosticItems_.at(i), values.at(i));
        writeValue(systemTimeItem_, frame_.systemTime.value());
    }

    // Scaled once, because position and angles go to the lines as well as to the scatters and the
    // attitude. Raw 2500 mm becomes 2.5 m, and raw 9000 becomes 90 degrees.
    const float pos[3] = {frame_.pos[0].value() / 1000.0f, frame_.pos[1].value() / 1000.0f,
                          frame_.pos[2].value() / 1000.0f};
    const float angle[3] = {frame_.angle[0].value() / 100.0f, frame_.angle[1].value() / 100.0f,
                            frame_.angle[2].value() / 100.0f};
    writeValue(voltageItem_, frame_.voltage.value() / 1000.0f);
    // Six groups of three plus four quaternion parts make 22. The pointer below advances without a
    // bound of its own, so this test is what keeps it inside the list; an empty list skips the
    // block. Adding a head value means changing this number too.
    if (headItems_.size() == 22) {
        BaseResourceItem* const* item = headItems_.constData();
        for (int i = 0; i < 3; ++i)
            writeValue(*item++, pos[i]);
        // Units of 0.1 mm/s to m/s: 12500 becomes 1.25.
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
        // Centimetres to metres: 150 becomes 1.5.
        for (const quint8 e : frame_.eop)
            writeValue(*item++, e / 100.0f);
    }
    writeValue(scatterItem_, QVariant::fromValue(ScatterValue{pos[0], pos[1], 0.f}));
    writeValue(scatter3DItem_,
               QVariant::fromValue(Scatter3DValue{pos[0], pos[1], pos[2], angle[0], angle[1], angle[2]}));
    writeValue(attitudeItem_, QVector3D(angle[0], angle[1], angle[2]));

    // The listed nodes are the tag's ranging partners, so the expected roles are node and anchor,
    // whereas Node_Frame1 expects node and tag.
    const auto expected = [](qint8 role) { return role == kRoleNode || role == kRoleAnchor; };
    nodes_ = readRangeNodes<Node_t>(frame, frame_.nodeCount, expected);
    // Comes after nodes_ is assigned; otherwise the row would pair this head with the previous
    // frame's nodes.
    updateExport();
    queueFrameRecord(dataQueue_, frame, frame_, nodes_);
}

QList<QVariant> ProtocolNodeFrame2::handleExportValues()
{
    QList<QVariant> values;
    // 36 is the 26 head values plus the ten diagnostic ones; without diagnostics it merely
    // reserves a little more than needed.
    values.reserve(36 + 5 * nodes_.size());
    if (isDiagnosticsEnabled_)
        values << diagnosticValues();
    values << frame_.localTime.value() << frame_.systemTime.value();
    for (const quint8 e : frame_.eop)
        values << e / 100.0f;
    // Scaled again from the raw frame with the same divisors as in handleData; a changed unit has
    // to be changed in both places.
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
    for (const Node_t& node : qAsConst(nodes_))
        appendRange(values, node);
    return values;
}

} // namespace Pellaron
