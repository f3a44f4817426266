#pragma once

#include "device_link/protocol/protocolbase.h"
#include "products/pellaron/protocols/dataqueue.h"
#include "products/pellaron/protocols/littleendian.h"
#include "products/pellaron/protocols/uwbframe.h"

#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QSharedPointer>
#include <QVector>

class QTimer;

namespace Pellaron {

class DecoderWindowItem;

// Decoder of Node_Frame0 ("Zolta_Pellaron_Node_Frame0", header 55 02), the
// data-transmission frame: opaque data blocks, each tagged with the role and
// id of its node. It publishes nothing into the model and does not export:
// it queues one record per frame for the "Data Transmission" window and
// keeps the optional data-transmission check, which reports every watched
// node id whose blocks stopped arriving. Made beside every UWB output
// protocol's own decoder.
class ProtocolNodeFrame0 : public ProtocolBase, public DecoderInstance<ProtocolNodeFrame0>
{
    Q_OBJECT
public:
    // The fixed head, in wire layout.
    struct Frame_t
    {
        quint8 header;
        quint8 mark;
        LeUInt16 length; // whole frame, checksum included
        quint8 reserved[6];
        quint8 nodeCount; // data blocks that follow
    };
    static_assert(sizeof(Frame_t) == 11, "wire layout");

    // One data block: its head as on the wire and its data bytes.
    struct Node_t
    {
        struct Head
        {
            quint8 role; // Pellaron::Role
            quint8 id;
            LeUInt16 length; // data bytes that follow
        };
        static_assert(sizeof(Head) == 4, "wire layout");

        Head head{};
        QByteArray data;
    };

    // What the window gets of one frame; the frame carries no system time.
    class Data
    {
    public:
        quint32 systemTime = 0;
        qint32 localTime = 0; // the computer's at decoding, ms since midnight
        QByteArray rawData;   // the whole frame
        Frame_t frame{};
        QList<Node_t> nodes;
    };

    static constexpr int kHeadSize = int(sizeof(Frame_t));
    static constexpr int kDefaultCheckPeried = 1200; // ms

    bool updateLength(const char* data, unsigned long available) override;
    // Builds the window through the window item.
    void generateStaticResource() override;
    // A frame whose blocks run past its end is dropped whole (logged).
    void handleData(const QByteArray& frame) override;

    // Every queued record, oldest first; the window's refresh takes them.
    QList<QSharedPointer<Data>> takeAllDatas() { return dataQueue_.takeAll(); }

    // The data-transmission check, driven from the window's controls in the
    // GUI thread. On: every watched id gets one full period of grace, then
    // each tick reports the ids silent for longer than the period.
    void setIsChecking(bool on);
    // Ids 0 to count - 1 are watched; a changed count restarts every timer.
    void setCheckNodeCount(int count);
    // The tick interval and the offline threshold, in ms.
    void setCheckPeried(int ms);
    // One tick: logs the offline ids critically, in one line.
    void checkDT();

    bool isChecking() const;
    int checkNodeCount() const;
    int checkPeried() const { return checkPeried_; }
    DecoderWindowItem* specialItem() const { return specialItem_; }
    // Lets go of the frame pipeline before any member goes.
    ~ProtocolNodeFrame0() override;

private:
    friend class DecoderInstance<ProtocolNodeFrame0>;
    explicit ProtocolNodeFrame0(QObject* parent);

    Frame_t frame_{};
    DataQueue<Data> dataQueue_;
    DecoderWindowItem* specialItem_ = nullptr; // a child object, or null without the displays

    mutable QMutex checkMutex_; // guards the check's state below and the timer's start and stop
    bool isChecking_ = false;
    int checkNodeCount_ = 0;
    int checkPeried_ = kDefaultCheckPeried; // GUI thread only
    QVector<QElapsedTimer> nodeTimers_;
    QTimer* checkTimer_ = nullptr;
};

} // namespace Pellaron
