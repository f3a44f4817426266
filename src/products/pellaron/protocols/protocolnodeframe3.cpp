/*
 * Turns one ranging frame into live values, an export row and a window record. handleData rejects
 * a frame through nodesFit, copies the head into frame_, and lets readRangeNodes fill nodes_ while
 * it writes the lines of the nodes. handleExportValues reads those two members, so both must hold
 * the new frame before updateExport is called. The item pointers stay null until
 * generateStaticResource has run, and writeValue skips null items.
 */
#include "products/pellaron/protocols/protocolnodeframe3.h"

#include "products/pellaron/protocols/pellaron.h"

#include <cstring>

namespace Pellaron {

ProtocolNodeFrame3::ProtocolNodeFrame3(QObject* parent)
    : UwbNodeDecoder(kFullProtocolNames.value(kProtocolNodeFrame3), 0x05, kHeadSize, parent)
    , dataQueue_(name_)
{
    frame_.header = 0x55;
    frame_.mark = 0x05;
    exportHeaders_ << composeName(Name::localTime, QString()) << composeName(Name::systemTime, QString())
                   << composeName(Name::voltage, QString()) << composeName(Name::nodeCount, QString())
                   << composeName(Name::role, QString()) << composeName(Name::id, QString())
                   << composeName(Name::dis, QString()) << composeName(Name::fpRssi, QString())
                   << composeName(Name::rxRssi, QString());
}

ProtocolNodeFrame3::~ProtocolNodeFrame3()
{
    withdrawFromReading();
}

void ProtocolNodeFrame3::generateStaticResource()
{
    localTimeItem_ = line(composeName(Name::localTime, QString()), false);
    systemTimeItem_ = line(composeName(Name::systemTime, QString()), false);
    voltageItem_ = line(composeName(Name::voltage, QString()));
    requestDataItem();
}

void ProtocolNodeFrame3::handleData(const QByteArray& frame)
{
    if (!nodesFit(frame, kNodeSize))
        return;
    std::memcpy(&frame_, frame.constData(), kHeadSize);
    writeValue(localTimeItem_, frame_.localTime.value());
    writeValue(systemTimeItem_, frame_.systemTime.value());
    writeValue(voltageItem_, frame_.voltage.value() / 1000.0f);

    // The cast turns -1 into 255, so a negative role cannot pass as a small one; a rejected role
    // is only logged and its node is kept.
    const auto expected = [](qint8 role) { return quint8(role) <= kRoleAnchor; };
    nodes_ = readRangeNodes<Node_t>(frame, frame_.nodeCount, expected);
    updateExport();
    queueFrameRecord(dataQueue_, frame, frame_, nodes_);
}

QList<QVariant> ProtocolNodeFrame3::handleExportValues()
{
    QList<QVariant> values;
    // Four head values plus five per node: three nodes give 4 + 5 * 3 = 19 columns.
    values.reserve(4 + 5 * nodes_.size());
    values << frame_.localTime.value() << frame_.systemTime.value() << frame_.voltage.value() / 1000.0f
           << int(frame_.nodeCount);
    for (const Node_t& node : qAsConst(nodes_))
        appendRange(values, node);
    return values;
}

} // namespace Pellaron
