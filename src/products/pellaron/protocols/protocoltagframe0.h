#pragma once

#include "products/pellaron/protocols/littleendian.h"
#include "products/pellaron/protocols/uwbdecoder.h"

#include <QVector>

class BaseResourceItem;

namespace Pellaron {

// Decoder of Tag_Frame0 ("Zolta_Pellaron_Tag_Frame0", header 55 01, fixed 128
// bytes): one tag's position, velocity, eight distances, gyroscope,
// accelerometer, Euler angles, quaternion, times, eop and supply voltage.
// Publishes all of them, the tag's 2-D, 3-D and attitude pose, queues one
// record per frame for its window and exports one row per frame. With the
// diagnostics feature it adds the packet loss rate and the reserved values.
class ProtocolTagFrame0 : public UwbDecoder, public DecoderInstance<ProtocolTagFrame0>
{
    Q_OBJECT
public:
    // The whole frame, in wire layout.
    struct Frame_t
    {
        quint8 header;
        quint8 mark;
        quint8 id; // of the tag; shown by the window only
        quint8 reserved0;
        LeInt24 pos[3];    // mm
        LeInt24 vel[3];    // 0.1 mm/s
        LeInt24 dis[8];    // mm
        LeFloat32 gyro[3]; // rad/s
        LeFloat32 acc[3];  // m/s^2
        LeFloat32 r0[3];   // diagnostic r0, r1, r2
        LeInt16 angle[3];  // 0.01 deg
        LeFloat32 q[4];
        LeFloat32 r4;        // diagnostic
        LeUInt32 localTime;  // ms
        LeUInt32 systemTime; // ms
        quint8 r5;           // diagnostic
        quint8 eop[3];       // cm
        LeUInt16 voltage;    // mV
        LeUInt16 r6;         // diagnostic
        LeUInt16 plr;        // diagnostic packet loss, / 600
        quint8 r7;           // diagnostic
        quint8 checkSum;
    };
    static_assert(sizeof(Frame_t) == 128, "wire layout");

    // What the window gets of one frame.
    class Data
    {
    public:
        quint32 systemTime = 0; // the frame's, ms
        Frame_t frame{};
    };

    static constexpr int kFrameSize = int(sizeof(Frame_t));

    void generateStaticResource() override;
    void handleData(const QByteArray& frame) override;
    QList<QVariant> handleExportValues() override;

    // Every queued record, oldest first; the window's refresh takes them.
    QList<QSharedPointer<Data>> takeAllDatas() { return dataQueue_.takeAll(); }
    // Lets go of the frame pipeline before any member goes.
    ~ProtocolTagFrame0() override;

private:
    friend class DecoderInstance<ProtocolTagFrame0>;
    explicit ProtocolTagFrame0(QObject* parent);

    // The diagnostic values in the order of their resources and columns.
    QList<QVariant> diagnosticValues() const;

    Frame_t frame_{};
    DataQueue<Data> dataQueue_;

    // With the diagnostics feature: plr, r0, r1, r2, r4, r5, r6, r7.
    QVector<BaseResourceItem*> diagnosticItems_;
    BaseResourceItem* posItems_[3] = {};
    BaseResourceItem* velItems_[3] = {};
    BaseResourceItem* gyroItems_[3] = {};
    BaseResourceItem* accItems_[3] = {};
    BaseResourceItem* angleItems_[3] = {};
    BaseResourceItem* qItems_[4] = {};
    BaseResourceItem* eopItems_[3] = {};
    BaseResourceItem* disItems_[8] = {};
    BaseResourceItem* voltageItem_ = nullptr;
    BaseResourceItem* scatterItem_ = nullptr;
    BaseResourceItem* scatter3DItem_ = nullptr;
    BaseResourceItem* attitudeItem_ = nullptr;
};

} // namespace Pellaron
