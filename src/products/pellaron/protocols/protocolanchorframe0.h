#pragma once

#include "products/pellaron/protocols/littleendian.h"
#include "products/pellaron/protocols/uwbdecoder.h"

#include <QMap>

#include <array>

class BaseResourceItem;

namespace Pellaron {

// Decoder of Anchor_Frame0 ("Zolta_Pellaron_Anchor_Frame0", header 55 00,
// fixed 896 bytes ending with the mark 0xEE instead of a checksum): thirty
// anchor slots with id, position in mm and eight distances in cm, then the
// reporting node's times, voltage, id and role. Publishes the voltage, the
// count of distinct anchors and per anchor its position, distances and a 2-D
// and a 3-D scatter; warns of anchor ids that repeat; queues one record per
// frame for its window and exports one row per frame. With the diagnostics
// feature it adds the packet loss rate.
class ProtocolAnchorFrame0 : public UwbDecoder, public DecoderInstance<ProtocolAnchorFrame0>
{
    Q_OBJECT
public:
    // One anchor slot, in wire layout.
    struct Node_t
    {
        quint8 id; // 0xFF: empty slot
        qint8 role; // Pellaron::Role of the anchor; shown by the window only
        LeInt24 pos[3];   // x, y, z in mm
        LeUInt16 dis[8];  // cm
    };
    // The whole frame, in wire layout.
    struct Frame_t
    {
        quint8 header;
        quint8 mark;
        Node_t anchors[30];
        quint8 reserved0[67];
        LeUInt32 localTime; // ms
        LeUInt16 plr;       // packet loss, / 600
        quint8 reserved1[2];
        LeUInt16 voltage;    // mV
        LeUInt32 systemTime; // ms
        quint8 id;           // of the reporting node
        qint8 role;          // Pellaron::Role of the reporting node
        quint8 endMark;      // 0xEE
    };
    static_assert(sizeof(Node_t) == 27, "wire layout");
    static_assert(sizeof(Frame_t) == 896, "wire layout");

    // What the window gets of one frame; its nodes are the slots in use, in
    // slot order.
    using Data = FrameRecord<Frame_t, Node_t>;

    static constexpr int kFrameSize = int(sizeof(Frame_t));
    static constexpr quint8 kEmptySlot = 0xFF;
    static constexpr quint8 kEndMark = 0xEE;

    // The end mark, no sum.
    bool verify(const char* data) override;
    void generateStaticResource() override;
    void handleData(const QByteArray& frame) override;
    QList<QVariant> handleExportValues() override;

    // Every queued record, oldest first; the window's refresh takes them.
    QList<QSharedPointer<Data>> takeAllDatas() { return dataQueue_.takeAll(); }
    // Lets go of the frame pipeline before any member goes.
    ~ProtocolAnchorFrame0() override;

private:
    friend class DecoderInstance<ProtocolAnchorFrame0>;
    explicit ProtocolAnchorFrame0(QObject* parent);

    // x, y, z, distances 0 to 7, 2-D scatter, 3-D scatter.
    enum NodeItem { PosX = 0, Dis0 = 3, Scatter2D = 11, Scatter3D = 12, NodeItemCount = 13 };
    using NodeItems = std::array<BaseResourceItem*, NodeItemCount>;
    NodeItems makeNodeItems(quint8 id);

    Frame_t frame_{};
    QList<Node_t> nodes_;
    QMap<quint8, NodeItems> nodeItems_;
    DataQueue<Data> dataQueue_;
    BaseResourceItem* packetLossRateItem_ = nullptr;
    BaseResourceItem* voltageItem_ = nullptr;
    BaseResourceItem* validNodeCountItem_ = nullptr;
};

} // namespace Pellaron
