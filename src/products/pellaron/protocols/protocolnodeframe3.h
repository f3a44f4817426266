#pragma once

#include "products/pellaron/protocols/littleendian.h"
#include "products/pellaron/protocols/uwbdecoder.h"


class BaseResourceItem;

namespace Pellaron {

// Decoder of Node_Frame3 ("Zolta_Pellaron_Node_Frame3", header 55 05): a
// node's local and system time and supply voltage, then one 7-byte block per
// node it ranges with: distance and two signal levels. Publishes the times
// (lines not in use), the voltage and per node the distance and levels,
// queues one record per frame for its window and exports one row per frame.
class ProtocolNodeFrame3 : public UwbNodeDecoder, public DecoderInstance<ProtocolNodeFrame3>
{
    Q_OBJECT
public:
    // The fixed head, in wire layout.
    struct Frame_t
    {
        quint8 header;
        quint8 mark;
        LeUInt16 length; // whole frame, checksum included
        quint8 reserved0[2];
        LeUInt32 localTime;  // ms
        LeUInt32 systemTime; // ms
        quint8 reserved1[4];
        LeUInt16 voltage; // mV
        quint8 nodeCount;
    };
    // One node block, in wire layout.
    struct Node_t
    {
        qint8 role; // Pellaron::Role
        quint8 id;
        LeInt24 dis;   // mm
        quint8 fpRssi; // x -0.5 dB
        quint8 rxRssi; // x -0.5 dB
    };
    static_assert(sizeof(Frame_t) == 21, "wire layout");
    static_assert(sizeof(Node_t) == 7, "wire layout");

    // What the window gets of one frame.
    using Data = FrameRecord<Frame_t, Node_t>;

    static constexpr int kHeadSize = int(sizeof(Frame_t));
    static constexpr int kNodeSize = int(sizeof(Node_t));

    void generateStaticResource() override;
    // A frame whose node count does not fit its size is dropped (logged).
    void handleData(const QByteArray& frame) override;
    QList<QVariant> handleExportValues() override;

    // Every queued record, oldest first; the window's refresh takes them.
    QList<QSharedPointer<Data>> takeAllDatas() { return dataQueue_.takeAll(); }
    // Lets go of the frame pipeline before any member goes.
    ~ProtocolNodeFrame3() override;

private:
    friend class DecoderInstance<ProtocolNodeFrame3>;
    explicit ProtocolNodeFrame3(QObject* parent);

    Frame_t frame_{};
    QList<Node_t> nodes_;
    DataQueue<Data> dataQueue_;
    BaseResourceItem* localTimeItem_ = nullptr;
    BaseResourceItem* systemTimeItem_ = nullptr;
    BaseResourceItem* voltageItem_ = nullptr;
};

} // namespace Pellaron
