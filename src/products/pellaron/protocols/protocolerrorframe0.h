#pragma once

#include "device_link/protocol/protocolbase.h"
#include "products/pellaron/protocols/dataqueue.h"
#include "products/pellaron/protocols/littleendian.h"
#include "products/pellaron/protocols/uwbframe.h"

#include <QSharedPointer>
#include <QStringList>

namespace Pellaron {

class DecoderWindowItem;

// Receiver of Error_Frame0 ("Zolta_Pellaron_Error_Frame0", header 54 FA,
// fixed 32 bytes), in which a UWB node reports error conditions as a bit set
// and three error-type marks. It interprets nothing itself: it keeps the last
// frame and queues one record per frame for the "Error Info" window, which
// logs every record (errorReport) and shows the last. Made beside every UWB
// output protocol's own decoder.
class ProtocolErrorFrame0 : public ProtocolBase, public DecoderInstance<ProtocolErrorFrame0>
{
    Q_OBJECT
public:
    // The whole frame, in wire layout.
    struct Frame_t
    {
        quint8 header;
        quint8 mark;
        quint8 reserved0[2];
        qint8 role; // Pellaron::Role of the reporting node
        quint8 id;
        LeUInt32 systemTime; // ms
        quint8 reserved1[4];
        quint8 errorBits; // bit 0 first, named by errorBitNames()
        quint8 reserved2[2];
        quint8 errorTypeMark[3];
        quint8 reserved3[11];
        quint8 checkSum;
    };
    static_assert(sizeof(Frame_t) == 32, "wire layout");

    // The record: the frame and nothing else.
    using Data = Frame_t;

    static constexpr int kFrameSize = int(sizeof(Frame_t));
    static const QString kProtocolName; // "Zolta_Pellaron_Error_Frame0"

    // Builds the window through the window item.
    void generateStaticResource() override;
    void handleData(const QByteArray& frame) override;

    // Every queued record, oldest first; the window's refresh takes them.
    QList<QSharedPointer<Data>> takeAllDatas() { return dataQueue_.takeAll(); }
    DecoderWindowItem* specialItem() const { return specialItem_; }

    // The names of the error bits, bit 0 first: "nodeRepeat" ...
    // "dtLengthOverflow".
    static const QStringList& errorBitNames();
    // What the window logs of a record: "Pellaron error occurred, <node
    // label>, systemTime:<ms>", the name of every set error bit and every
    // error-type mark that is not 0.
    static QString errorReport(const Data& record);
    // Logs the report of each record at warning level, oldest first.
    static void logErrors(const QList<QSharedPointer<Data>>& records);
    // Lets go of the frame pipeline before any member goes.
    ~ProtocolErrorFrame0() override;

private:
    friend class DecoderInstance<ProtocolErrorFrame0>;
    explicit ProtocolErrorFrame0(QObject* parent);

    Frame_t frame_{};
    DataQueue<Data> dataQueue_;
    DecoderWindowItem* specialItem_ = nullptr; // a child object, or null without the displays
};

} // namespace Pellaron
