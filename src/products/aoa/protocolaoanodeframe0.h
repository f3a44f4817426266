#pragma once

#include "products/pellaron/protocols/littleendian.h"
#include "products/pellaron/protocols/uwbdecoder.h"

#include <array>

class BaseResourceItem;

namespace Pellaron {

// Decoder of the angle-of-arrival node frame ("Zolta_Pellaron_AOA_Node_Frame0",
// header 55 07): a 21-byte head with the reporting node's role, id, local
// and system time and supply voltage, then one 11-byte block per node it
// ranges with: distance, angle of arrival and two signal levels. Publishes
// the voltage, the two times (lines not in use) and per node its four
// values, queues one record per frame for its window (WidgetAoaNodeFrame0)
// and exports one row per frame. A frame whose node count does not fit its
// length is dropped.
class ProtocolAoaNodeFrame0 : public UwbNodeDecoder, public DecoderInstance<ProtocolAoaNodeFrame0>
{
    Q_OBJECT
public:
    // The fixed head, in wire layout.
    struct Frame_t
    {
        quint8 header;
        quint8 mark;
        LeUInt16 length; // whole frame, checksum included
        quint8 role;     // Pellaron::Role of the reporting node
        quint8 id;
        LeUInt32 localTime;  // ms, of the reporting node
        LeUInt32 systemTime; // ms
        quint8 reserved[4];
        LeUInt16 voltage; // mV
        quint8 nodeCount;
    };
    // One node block, in wire layout.
    struct Node_t
    {
        qint8 role; // Pellaron::Role
        quint8 id;
        LeInt24 dis;   // mm
        LeInt16 angle; // 0.01 deg
        quint8 fpRssi; // x -0.5 dB
        quint8 rxRssi; // x -0.5 dB
        quint8 reserved[2];
    };
    static_assert(sizeof(Frame_t) == 21, "wire layout");
    static_assert(sizeof(Node_t) == 11, "wire layout");

    // What the window gets of one frame: systemTime from the head, localTime
    // of the computer at decoding, the raw frame, the head and the nodes.
    using Data = FrameRecord<Frame_t, Node_t>;

    static constexpr int kHeadSize = int(sizeof(Frame_t));
    static constexpr int kNodeSize = int(sizeof(Node_t));
    static constexpr quint8 kMark = 0x07;

    // The published values of a block: m, degrees, dB, dB.
    static float distanceOf(const Node_t& node) { return float(node.dis.value()) / 1000.0f; }
    static float angleOf(const Node_t& node) { return float(node.angle.value()) / 100.0f; }
    static float fpRssiOf(const Node_t& node) { return float(node.fpRssi) * -0.5f; }
    static float rxRssiOf(const Node_t& node) { return float(node.rxRssi) * -0.5f; }

    void generateStaticResource() override;
    void handleData(const QByteArray& frame) override;
    // localTime, systemTime, voltage, node count, then per node role, id,
    // dis, angle, fpRssi, rxRssi.
    QList<QVariant> handleExportValues() override;

    // Every queued record, oldest first; the window's refresh takes them.
    QList<QSharedPointer<Data>> takeAllDatas() { return dataQueue_.takeAll(); }
    // Lets go of the frame pipeline before any member goes.
    ~ProtocolAoaNodeFrame0() override;

private:
    friend class DecoderInstance<ProtocolAoaNodeFrame0>;
    explicit ProtocolAoaNodeFrame0(QObject* parent);

    // A node's lines: dis, angle, fpRssi, rxRssi.
    using NodeItems = std::array<BaseResourceItem*, 4>;
    NodeItems makeNodeItems(qint8 role, quint8 id);

    Frame_t frame_{};
    QList<Node_t> nodes_;
    DataQueue<Data> dataQueue_;
    BaseResourceItem* voltageItem_ = nullptr;
    BaseResourceItem* localTimeItem_ = nullptr;
    BaseResourceItem* systemTimeItem_ = nullptr;
    QMap<qint8, QMap<quint8, NodeItems>> nodeItems_;
};

} // namespace Pellaron
