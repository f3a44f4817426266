#pragma once

#include "products/pellaron/protocols/littleendian.h"
#include "products/pellaron/protocols/uwbdecoder.h"

#include <QVector>

class BaseResourceItem;

namespace Pellaron {

// Decoder of Node_Frame2 ("Zolta_Pellaron_Node_Frame2", header 55 04), the
// full state of a tag: position, velocity, eop, gyroscope, accelerometer,
// Euler angles, quaternion, times and supply voltage in a 119-byte head, then
// one 13-byte block per listed node with its distance and two signal levels.
// Publishes every head value, the tag's 2-D, 3-D and attitude pose, per node
// its distance and levels, queues one record per frame for its window and
// exports one row per frame. With the diagnostics feature it adds the packet
// loss rate, the reserved values and the system time.
class ProtocolNodeFrame2 : public UwbNodeDecoder, public DecoderInstance<ProtocolNodeFrame2>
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
        LeUInt32 systemTime; // ms
        quint8 eop[3];       // x, y, z in cm
        LeInt24 pos[3];      // x, y, z in mm
        LeInt24 vel[3];      // x, y, z in 0.1 mm/s
        LeInt24 r0[3];       // diagnostic r0, r1, r2, unscaled
        LeFloat32 gyro[3];   // rad/s
        LeFloat32 acc[3];    // m/s^2
        LeFloat32 r4[3];     // diagnostic r4, r5, r6
        LeInt16 angle[3];    // 0.01 deg
        LeFloat32 q[4];
        LeFloat32 r7;       // diagnostic
        LeUInt32 localTime; // ms, of the sending node
        LeFloat32 r8;       // diagnostic
        LeFloat32 r9;       // diagnostic
        LeUInt16 plr;       // diagnostic packet loss, / 600
        LeUInt16 voltage;   // mV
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
        quint8 reserved[6];
    };
    static_assert(sizeof(Frame_t) == 119, "wire layout");
    static_assert(sizeof(Node_t) == 13, "wire layout");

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
    ~ProtocolNodeFrame2() override;

private:
    friend class DecoderInstance<ProtocolNodeFrame2>;
    explicit ProtocolNodeFrame2(QObject* parent);

    // The diagnostic values in the order of their resources and columns.
    QList<QVariant> diagnosticValues() const;

    Frame_t frame_{};
    QList<Node_t> nodes_;
    DataQueue<Data> dataQueue_;

    // Lines in the order of the head values: pos, vel, g, a, angle (3 each),
    // q (4), eop (3).
    QVector<BaseResourceItem*> headItems_;
    BaseResourceItem* voltageItem_ = nullptr;
    BaseResourceItem* scatterItem_ = nullptr;
    BaseResourceItem* scatter3DItem_ = nullptr;
    BaseResourceItem* attitudeItem_ = nullptr;
    // With the diagnostics feature: plr, r0 to r2, r4 to r9, then systemTime.
    QVector<BaseResourceItem*> diagnosticItems_;
    BaseResourceItem* systemTimeItem_ = nullptr;
};

} // namespace Pellaron
