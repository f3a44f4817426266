#pragma once

#include "device_link/export/dataexportobserver.h"
#include "device_link/protocol/protocolbase.h"
#include "products/pellaron/protocols/littleendian.h"
#include "products/pellaron/protocols/uwbframe.h"

#include <QByteArray>
#include <QList>
#include <QVariant>

class BaseResourceItem;

namespace Quenvira {

// Decoder of the sensor's continuous output ("Zolta_Quenvira_Frame0",
// header 57 00, fixed 16 bytes): the sensor's time, the distance with its
// status and the signal strength. Each frame overwrites four Line
// resources ("time(ms)", "distance(m)", "distanceStatus", "signalStrength")
// and gives one export row; there is no window and no record queue. Made by
// the protocol switch when the sensor's output protocol becomes current.
class ProtocolFrame0 : public ProtocolBase,
                       public DataExportObserver,
                       public Pellaron::DecoderInstance<ProtocolFrame0>
{
    Q_OBJECT
public:
#pragma pack(push, 1)
    struct Frame_t
    {
        quint8 header = 0x57;
        quint8 mark = 0x00;
        quint8 reserved2[2] = {0, 0};
        Pellaron::LeUInt32 systemTime = {}; // ms
        Pellaron::LeInt24 distance = {};    // mm, two's complement
        quint8 distanceStatus = 0;
        Pellaron::LeUInt16 signalStrength = {};
        quint8 reserved14 = 0;
        quint8 checkSum = 0;
    };
#pragma pack(pop)
    static_assert(sizeof(Frame_t) == 16, "the output frame is 16 bytes");

    // Asks the current model for the four Line resources.
    void generateStaticResource() override;
    // Keeps the frame, exports it and writes the four live values
    // (frame-processing thread).
    void handleData(const QByteArray& frame) override;
    // time as unsigned integer (ms), distance as float metres, status and
    // strength as integers.
    QList<QVariant> handleExportValues() override;

    // The last frame (frame-processing thread).
    const Frame_t& frame() const { return frame_; }
    // Lets go of the frame pipeline before any member goes.
    ~ProtocolFrame0() override;

private:
    friend class Pellaron::DecoderInstance<ProtocolFrame0>;
    explicit ProtocolFrame0(QObject* parent);

    Frame_t frame_;
    BaseResourceItem* timeItem_ = nullptr;
    BaseResourceItem* distanceItem_ = nullptr;
    BaseResourceItem* statusItem_ = nullptr;
    BaseResourceItem* strengthItem_ = nullptr;
};

} // namespace Quenvira
