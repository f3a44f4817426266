#pragma once

#include "products/pellaron/protocols/littleendian.h"
#include "products/pellaron/protocols/uwbdecoder.h"

#include <QMap>
#include <QVector>

class BaseResourceItem;

namespace Pellaron {

// Decoder of Node_Frame4 ("Zolta_Pellaron_Node_Frame4", header 55 06): a
// node's local and system time and supply voltage, then for every tag it
// hears one block with the tag's id, the tag's voltage and the distances from
// the tag to a list of anchors. Publishes the head values, per tag its
// voltage and per tag-anchor pair the distance, queues one record per frame
// for its window (WidgetNodeFrame4) and exports one row per frame.
class ProtocolNodeFrame4 : public UwbNodeDecoder, public DecoderInstance<ProtocolNodeFrame4>
{
    Q_OBJECT
public:
    // The fixed head, in wire layout.
    struct Frame_t
    {
        quint8 header;
        quint8 mark;
        LeUInt16 length; // whole frame, checksum included
        quint8 role;     // of the sending node, Pellaron::Role
        quint8 id;
        LeUInt32 localTime;  // ms
        LeUInt32 systemTime; // ms
        quint8 reserved[4];
        LeUInt16 voltage; // mV
        quint8 nodeCount; // tag blocks that follow
    };
    static_assert(sizeof(Frame_t) == 21, "wire layout");

    // One tag block: its first four bytes as on the wire, the anchor count
    // and one word per anchor entry (the entry's four bytes read little-endian:
    // bits 0 to 7 the anchor id, bits 8 to 31 the distance in mm).
    struct Node_t
    {
        struct Head
        {
            quint8 id;
            quint8 reserved[2];
            quint8 voltage; // 1/20 V
        };
        static_assert(sizeof(Head) == 4, "wire layout");

        Head head{};
        quint8 anchorCount = 0;
        QVector<quint32> anchors;
    };

    // What the window gets of one frame.
    using Data = FrameRecord<Frame_t, Node_t>;

    static constexpr int kHeadSize = int(sizeof(Frame_t));
    static constexpr int kTagHeadSize = 5;    // id, reserved, voltage, anchor count
    static constexpr int kAnchorEntrySize = 4; // id, distance (24 bits)
    // Tag-anchor pairs that get a distance line: frames of noise that pass the
    // checksum would otherwise add made-up pairs by the ten thousand.
    static constexpr int kMaxDistanceItems = 4096;

    static quint8 anchorIdOf(quint32 entry) { return quint8(entry & 0xFF); }
    static quint32 distanceOf(quint32 entry) { return entry >> 8; } // mm
    static float metresOf(quint32 entry) { return float(distanceOf(entry)) / 1000.0f; }
    static float tagVolts(quint8 raw) { return float(raw) / 20.0f; }

    void generateStaticResource() override;
    // A frame whose tag blocks or anchor entries run past its checksum byte
    // is dropped whole (logged); nothing of it is published.
    void handleData(const QByteArray& frame) override;
    QList<QVariant> handleExportValues() override;

    // Every queued record, oldest first; the window's refresh takes them.
    QList<QSharedPointer<Data>> takeAllDatas() { return dataQueue_.takeAll(); }

    // The tag blocks of a frame, or false when they do not lie wholly before
    // its checksum byte. Any thread.
    static bool readTags(const QByteArray& frame, QList<Node_t>& tags);
    // Lets go of the frame pipeline before any member goes.
    ~ProtocolNodeFrame4() override;

private:
    friend class DecoderInstance<ProtocolNodeFrame4>;
    explicit ProtocolNodeFrame4(QObject* parent);

    struct TagItems
    {
        BaseResourceItem* voltageItem = nullptr;
        QMap<quint8, BaseResourceItem*> distanceItems; // by anchor id
    };

    void publishTag(const Node_t& tag);
    // The distance line of a pair, made on first sight; null beyond the bound.
    BaseResourceItem* distanceItem(TagItems& items, quint8 tagId, quint8 anchorId);

    Frame_t head_{};
    QList<Node_t> nodes_;
    DataQueue<Data> dataQueue_;
    BaseResourceItem* localTimeItem_ = nullptr;
    BaseResourceItem* systemTimeItem_ = nullptr;
    BaseResourceItem* voltageItem_ = nullptr;
    // Role (always TAG) -> tag id -> the tag's lines; frame-processing thread.
    QMap<qint8, QMap<quint8, TagItems>> tagItems_;
    int distanceItemCount_ = 0;
    bool distanceItemsWarned_ = false;
};

} // namespace Pellaron
