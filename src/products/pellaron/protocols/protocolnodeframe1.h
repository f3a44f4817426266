#pragma once

#include "products/pellaron/protocols/littleendian.h"
#include "products/pellaron/protocols/uwbdecoder.h"

class BaseResourceItem;

namespace Pellaron {

// Decoder of Node_Frame1 ("Zolta_Pellaron_Node_Frame1", header 55 03): the
// sending node's role, id, times and supply voltage, then one 20-byte block
// per listed node with its role, id and position in mm. Publishes the
// voltage, per node three position lines and a 2-D and a 3-D scatter, queues
// one record per frame for its window and exports one row per frame.
class ProtocolNodeFrame1 : public UwbNodeDecoder, public DecoderInstance<ProtocolNodeFrame1>
{
    Q_OBJECT
public:
    // The fixed head, in wire layout.
    struct Frame_t
    {
        quint8 header;
        quint8 mark;
        LeUInt16 length; // whole frame, checksum included
        qint8 role;      // Pellaron::Role of the sending node
        quint8 id;
        LeUInt32 systemTime; // ms
        LeUInt32 localTime;  // ms, of the sending node
        quint8 reserved[10];
        LeUInt16 voltage; // mV
        quint8 nodeCount;
    };
    // One node block, in wire layout.
    struct Node_t
    {
        qint8 role; // Pellaron::Role
        quint8 id;
        LeInt24 pos[3]; // x, y, z in mm
        quint8 reserved[9];
    };
    static_assert(sizeof(Frame_t) == 27, "wire layout");
    static_assert(sizeof(Node_t) == 20, "wire layout");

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
    ~ProtocolNodeFrame1() override;

private:
    friend class DecoderInstance<ProtocolNodeFrame1>;
    explicit ProtocolNodeFrame1(QObject* parent);

    enum NodeItem { PosX, PosY, PosZ, Scatter2D, Scatter3D, NodeItemCount };
    using NodeItems = std::array<BaseResourceItem*, NodeItemCount>;
    NodeItems makeNodeItems(qint8 role, quint8 id);

    Frame_t frame_{};
    QList<Node_t> nodes_;
    QMap<qint8, QMap<quint8, NodeItems>> nodeItems_;
    DataQueue<Data> dataQueue_;
    BaseResourceItem* voltageItem_ = nullptr;
};

} // namespace Pellaron
