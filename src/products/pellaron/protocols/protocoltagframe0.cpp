/*
 * Decodes a fixed-size tag frame by copying it whole into frame_ and scaling the integer fields on
 * the way out. handleData queues a copy for the window, triggers the export and then writes the
 * live items that generateStaticResource requested. handleExportValues builds its row from the
 * same frame_, in the order of the titles set by the constructor. When diagnostics are enabled,
 * eight extra values come first, and diagnosticValues supplies them to both the live items and the
 * row.
 */
#include "products/pellaron/protocols/protocoltagframe0.h"

#include "ModelView/Model/Resource/scatter3dvalue.h"
#include "ModelView/Model/Resource/scattervalue.h"
#include "products/pellaron/protocols/pellaron.h"

#include <QVector3D>

#include <cstring>

namespace Pellaron {

namespace {

// Titles for both the diagnostic resources and the leading export columns. The order must match
// diagnosticValues, since the two lists are paired by index only.
QStringList diagnosticTitles()
{
    return QStringList{composeName(Name::packetLossRate, QString()), QStringLiteral("r0"), QStringLiteral("r1"),
                       QStringLiteral("r2"),  QStringLiteral("r4"), QStringLiteral("r5"),
                       QStringLiteral("r6"),  QStringLiteral("r7")};
}

} // namespace

ProtocolTagFrame0::ProtocolTagFrame0(QObject* parent)
    : UwbDecoder(kFullProtocolNames.value(kProtocolTagFrame0), 0x01, parent)
    , dataQueue_(name_)
{
    frame_.header = 0x55;
    frame_.mark = 0x01;
    // The base constructor marks the length as fixed; this supplies its value, the 128 bytes of
    // Frame_t.
    length_ = kFrameSize;
    // The diagnostic titles go before all others because handleExportValues puts the diagnostic
    // values at the front of the row. Both places must see the same flag, or every later column
    // shifts by eight.
    if (isDiagnosticsEnabled_)
        exportHeaders_ << diagnosticTitles();
    exportHeaders_ << composeXyzNames(Name::pos, QString()) << composeXyzNames(Name::vel, QString())
                   << composeIndexedNames(Name::dis, 8, QString()) << composeXyzNames(Name::imuGyro, QString())
                   << composeXyzNames(Name::imuAcc, QString()) << composeXyzNames(Name::angle, QString())
                   << composeIndexedNames(Name::quaternion, 4, QString()) << composeName(Name::localTime, QString())
                   << composeName(Name::systemTime, QString()) << composeXyzNames(Name::eop, QString())
                   << composeName(Name::voltage, QString());
}

ProtocolTagFrame0::~ProtocolTagFrame0()
{
    withdrawFromReading();
}

void ProtocolTagFrame0::generateStaticResource()
{
    // Stores one item per name and checks no bound, so the target array must have at least as many
    // elements as the list has names.
    auto lines = [this](const QStringList& names, BaseResourceItem** items) {
        for (int i = 0; i < names.size(); ++i)
            items[i] = line(names.at(i));
    };
    if (isDiagnosticsEnabled_) {
        // Resized before data() is taken, because the helper writes through the raw pointer and an
        // empty vector has no room for the eight items.
        diagnosticItems_.resize(8);
        lines(diagnosticTitles(), diagnosticItems_.data());
    }
    lines(composeXyzNames(Name::pos, QString()), posItems_);
    lines(composeXyzNames(Name::vel, QString()), velItems_);
    lines(composeXyzNames(Name::imuGyro, QString()), gyroItems_);
    lines(composeXyzNames(Name::imuAcc, QString()), accItems_);
    lines(composeXyzNames(Name::angle, QString()), angleItems_);
    lines(composeIndexedNames(Name::quaternion, 4, QString()), qItems_);
    lines(composeXyzNames(Name::eop, QString()), eopItems_);
    lines(composeIndexedNames(Name::dis, 8, QString()), disItems_);
    voltageItem_ = line(composeName(Name::voltage, QString()), false);
    const QString tag = QStringLiteral("tag");
    scatterItem_ = resource(ResourceType::Scatter, tag);
    scatter3DItem_ = resource(ResourceType::Scatter3D, tag);
    attitudeItem_ = resource(ResourceType::Attitude, tag);
    requestDataItem();
}

QList<QVariant> ProtocolTagFrame0::diagnosticValues() const
{
    QList<QVariant> values;
    // The raw count is divided by 600, so 300 becomes 0.5.
    values << frame_.plr.value() / 600.0f;
    for (const LeFloat32& r : frame_.r0)
        values << r.value();
    values << frame_.r4.value() << int(frame_.r5) << int(frame_.r6.value()) << int(frame_.r7);
    return values;
}

void ProtocolTagFrame0::handleData(const QByteArray& frame)
{
    // The size must match exactly, since the copy below reads kFrameSize bytes; a frame of 127 or
    // 129 bytes is logged and leaves frame_ as it was.
    if (frame.size() != kFrameSize) {
        logIncompleteFrame(name_, frame);
        return;
    }
    std::memcpy(&frame_, frame.constData(), kFrameSize);

    // The record holds its own copy of the frame, so a window that takes it later still sees this
    // frame after frame_ has been overwritten.
    auto record = QSharedPointer<Data>::create();
    record->systemTime = frame_.systemTime.value();
    record->frame = frame_;
    queueRecord(dataQueue_, record);
    updateExport();

    if (isDiagnosticsEnabled_) {
        const QList<QVariant> values = diagnosticValues();
        // Bounded by both lists: if the resources have not been generated, diagnosticItems_ is
        // empty and nothing is written.
        for (int i = 0; i < diagnosticItems_.size() && i < values.size(); ++i)
            writeValue(diagnosticItems_.at(i), values.at(i));
    }
    // Scaled once and kept, because the single lines and the three pose items below use the same
    // numbers. A raw position of 1500 mm becomes 1.5 m and a raw angle of 4500 becomes 45 degrees.
    float pos[3];
    float angle[3];
    for (int i = 0; i < 3; ++i) {
        pos[i] = frame_.pos[i].value() / 1000.0f;
        angle[i] = frame_.angle[i].value() / 100.0f;
    }
    writeValue(voltageItem_, frame_.voltage.value() / 1000.0f);
    for (int i = 0; i < 3; ++i)
        writeValue(posItems_[i], pos[i]);
    // The raw unit is 0.1 mm/s, hence 10000 to reach m/s: 12345 becomes 1.2345.
    for (int i = 0; i < 3; ++i)
        writeValue(velItems_[i], frame_.vel[i].value() / 10000.0f);
    for (int i = 0; i < 8; ++i)
        writeValue(disItems_[i], frame_.dis[i].value() / 1000.0f);
    for (int i = 0; i < 3; ++i)
        writeValue(gyroItems_[i], frame_.gyro[i].value());
    for (int i = 0; i < 3; ++i)
        writeValue(accItems_[i], frame_.acc[i].value());
    for (int i = 0; i < 3; ++i)
        writeValue(angleItems_[i], angle[i]);
    for (int i = 0; i < 4; ++i)
        writeValue(qItems_[i], frame_.q[i].value());
    // Each eop element is a single byte in cm, so 25 becomes 0.25 m and the largest possible value
    // is 2.55 m.
    for (int i = 0; i < 3; ++i)
        writeValue(eopItems_[i], frame_.eop[i] / 100.0f);
    // The 2-D point takes only x and y, with its third value fixed at 0; the 3-D item gets the
    // full position together with the angles.
    writeValue(scatterItem_, QVariant::fromValue(ScatterValue{pos[0], pos[1], 0.f}));
    writeValue(scatter3DItem_,
               QVariant::fromValue(Scatter3DValue{pos[0], pos[1], pos[2], angle[0], angle[1], angle[2]}));
    writeValue(attitudeItem_, QVector3D(angle[0], angle[1], angle[2]));
}

QList<QVariant> ProtocolTagFrame0::handleExportValues()
{
    QList<QVariant> values;
    // Room for the longest row: 33 regular values plus the 8 diagnostic ones.
    values.reserve(41);
    if (isDiagnosticsEnabled_)
        values << diagnosticValues();
    for (const LeInt24& p : frame_.pos)
        values << p.value() / 1000.0f;
    for (const LeInt24& v : frame_.vel)
        values << v.value() / 10000.0f;
    for (const LeInt24& d : frame_.dis)
        values << d.value() / 1000.0f;
    for (const LeFloat32& g : frame_.gyro)
        values << g.value();
    for (const LeFloat32& a : frame_.acc)
        values << a.value();
    for (const LeInt16& a : frame_.angle)
        values << a.value() / 100.0f;
    for (const LeFloat32& q : frame_.q)
        values << q.value();
    // The times stay in raw milliseconds, and the order from here on is times, eop, voltage, as in
    // the titles.
    values << frame_.localTime.value() << frame_.systemTime.value();
    for (const quint8 e : frame_.eop)
        values << e / 100.0f;
    values << frame_.voltage.value() / 1000.0f;
    return values;
}

} // namespace Pellaron
