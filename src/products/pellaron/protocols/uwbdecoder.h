#pragma once

#include "device_link/export/dataexportobserver.h"
#include "device_link/protocol/protocolbase.h"
#include "products/pellaron/protocols/dataqueue.h"
#include "products/pellaron/protocols/uwbframe.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSharedPointer>

#include <array>
#include <cstring>

class BaseResourceItem;

namespace Pellaron {

// What a decoder's window gets of one frame that lists nodes.
template <typename Frame, typename Node>
class FrameRecord
{
public:
    quint32 systemTime = 0; // the frame's, ms
    qint32 localTime = 0;   // the computer's at decoding, ms since midnight
    QByteArray rawData;     // the whole frame
    Frame frame{};
    QList<Node> nodes;
};

// The part every UWB decoder with a window and export rows shares: the
// two-byte header 55 <mark>, the window's "data" resource and the hand-over
// of records to the window.
class UwbDecoder : public ProtocolBase, public DataExportObserver
{
    Q_OBJECT
protected:
    // name: the full protocol name; mark: the header's second byte.
    UwbDecoder(const QString& name, quint8 mark, QObject* parent);

    // A resource of this protocol (see requestResource).
    BaseResourceItem* resource(ResourceType type, const QString& name, bool isUsed = true);
    BaseResourceItem* line(const QString& name, bool isUsed = true)
    {
        return resource(ResourceType::Line, name, isUsed);
    }
    // The resource "data" that opens the protocol's window.
    void requestDataItem();

    // Queues the record for the window and marks the window's resource updated.
    template <typename Record>
    void queueRecord(DataQueue<Record>& queue, const QSharedPointer<Record>& record)
    {
        queue.append(record);
        if (dataItem_)
            dataItem_->setUpdated(true);
    }

    // Queues the record of a frame that lists nodes.
    template <typename Frame, typename Node>
    void queueFrameRecord(DataQueue<FrameRecord<Frame, Node>>& queue, const QByteArray& rawData, const Frame& frame,
                          const QList<Node>& nodes)
    {
        auto record = QSharedPointer<FrameRecord<Frame, Node>>::create();
        record->systemTime = frame.systemTime.value();
        record->localTime = localTimeOfDay();
        record->rawData = rawData;
        record->frame = frame;
        record->nodes = nodes;
        queueRecord(queue, record);
    }

    BaseResourceItem* dataItem_ = nullptr;
};

// The variable-length node frames: a fixed head whose last byte counts the
// node blocks that follow, the length read from the frame.
class UwbNodeDecoder : public UwbDecoder
{
    Q_OBJECT
public:
    bool updateLength(const char* data, unsigned long available) override;

protected:
    UwbNodeDecoder(const QString& name, quint8 mark, int headSize, QObject* parent);

    // Whether the node count at the head's end fits the frame; a frame that
    // does not is logged and to be dropped.
    bool nodesFit(const QByteArray& frame, int blockSize);

    // The node blocks after the head, in order; each is passed to handle as
    // soon as it is read.
    template <typename Node, typename Handle>
    QList<Node> readNodes(const QByteArray& frame, int count, Handle handle) const
    {
        QList<Node> nodes;
        nodes.reserve(count);
        for (int i = 0; i < count; ++i) {
            Node node;
            std::memcpy(&node, frame.constData() + headSize_ + i * int(sizeof(Node)), sizeof(Node));
            nodes.append(node);
            handle(node);
        }
        return nodes;
    }

    // Nodes (role and id) a decoder makes resources for. Frames of noise that
    // pass the checksum would otherwise add made-up nodes without end, each
    // placed, drawn and kept in the layout file.
    static constexpr int kMaxNodeKeys = 512;

    // The resources of a node, made when the node is first seen; null for a
    // new node once kMaxNodeKeys nodes have them (warned once). Nodes with
    // resources keep them.
    template <typename Items, typename Make>
    Items* itemsOf(QMap<qint8, QMap<quint8, Items>>& byRole, qint8 role, quint8 id, Make make)
    {
        const auto ofRole = byRole.find(role);
        if (ofRole != byRole.end()) {
            const auto found = ofRole->find(id);
            if (found != ofRole->end())
                return &*found;
        }
        if (nodeKeys_ >= kMaxNodeKeys) {
            warnNodeKeysFull();
            return nullptr;
        }
        ++nodeKeys_;
        return &*byRole[role].insert(id, make());
    }

    // The lines of a node ranged with: distance and the two signal levels.
    enum RangeItem { Dis, FpRssi, RxRssi, RangeItemCount };
    using RangeItems = std::array<BaseResourceItem*, RangeItemCount>;
    RangeItems makeRangeItems(qint8 role, quint8 id);
    template <typename Node>
    static void writeRange(const RangeItems& items, const Node& node)
    {
        writeValue(items[Dis], node.dis.value() / 1000.0f);
        writeValue(items[FpRssi], node.fpRssi * -0.5f);
        writeValue(items[RxRssi], node.rxRssi * -0.5f);
    }
    // The node blocks of a node ranged with, after the head: a role that
    // isValid rejects is logged, every node's lines are written.
    template <typename Node, typename IsValid>
    QList<Node> readRangeNodes(const QByteArray& frame, int count, IsValid isValid)
    {
        return readNodes<Node>(frame, count, [&](const Node& node) {
            if (!isValid(node.role))
                logInvalidRole(node.role, node.id, frame);
            if (!modelManager_)
                return;
            if (const RangeItems* items =
                    itemsOf(rangeItems_, node.role, node.id, [&] { return makeRangeItems(node.role, node.id); }))
                writeRange(*items, node);
        });
    }
    template <typename Node>
    static void appendRange(QList<QVariant>& values, const Node& node)
    {
        values << int(node.role) << int(node.id) << node.dis.value() / 1000.0f << node.fpRssi * -0.5f
               << node.rxRssi * -0.5f;
    }

private:
    void warnNodeKeysFull();

    const int headSize_;
    QMap<qint8, QMap<quint8, RangeItems>> rangeItems_;
    int nodeKeys_ = 0; // frame-processing thread only
    bool nodeKeysWarned_ = false;
};

} // namespace Pellaron
