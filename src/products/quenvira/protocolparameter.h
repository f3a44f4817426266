#pragma once

#include "device_link/protocol/insidereadwriteprotocol.h"
#include "products/pellaron/protocols/littleendian.h"

#include <QByteArray>
#include <QMutex>

namespace Quenvira {

// The sensor's 32-byte parameter frame ("Zolta_Quenvira_Parameter", header
// 54 20): the read command, the write command and the sensor's reply. It
// keeps the last reply (received frame) and the frame a write sends (write
// frame, composed by the settings window). Every reply also makes the
// sensor's output protocol current, whatever it answered.
class ProtocolParameter : public InsideReadWriteProtocol
{
    Q_OBJECT
public:
    enum Interface : int { kInterfaceUart = 0, kInterfaceCan = 1 };
    enum Output : int { kOutputActive = 0, kOutputInquire = 1 };
    enum Range : int { kRangeShort = 0, kRangeMedium = 1, kRangeLong = 2 };

    // Byte 9: bit 0 interface, bit 1 output, bits 2-3 range; bits 4-7 are
    // carried as they are.
    struct Mode
    {
        static constexpr quint8 kEditedBits = 0x0F;
        quint8 bits = 0;

        int interface_() const { return bits & 0x01; }
        int output() const { return (bits >> 1) & 0x01; }
        int range() const { return (bits >> 2) & 0x03; }
        void setInterface(int value) { bits = quint8((bits & ~0x01) | (value & 0x01)); }
        void setOutput(int value) { bits = quint8((bits & ~0x02) | ((value & 0x01) << 1)); }
        void setRange(int value) { bits = quint8((bits & ~0x0C) | ((value & 0x03) << 2)); }
    };

#pragma pack(push, 1)
    struct Frame_t
    {
        quint8 header = 0x54;
        quint8 mark = 0x20;
        quint8 command = 0x00; // bit 0: read request
        quint8 reserved3 = 0xFF;
        quint8 id = 0;
        Pellaron::LeUInt32 localTime = {}; // ms, shown only
        Mode mode;
        quint8 reserved10[2] = {0xFF, 0xFF};
        Pellaron::LeUInt24 baudRate = {}; // bit/s
        quint8 fovX = 0;
        quint8 fovY = 0;
        qint8 fovXOffset = 0;
        qint8 fovYOffset = 0;
        quint8 reserved19[12] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        quint8 checkSum = 0;

        QByteArray toByteArray() const;
        // The first 32 bytes; a shorter array leaves the rest as defaults.
        static Frame_t fromByteArray(const QByteArray& bytes);
        void updateCheckSum();
    };
#pragma pack(pop)
    static_assert(sizeof(Frame_t) == 32, "the parameter frame is 32 bytes");

    static const QString kProtocolName; // "Zolta_Quenvira_Parameter"
    static constexpr quint8 kCommandRead = 0x01;

    static ProtocolParameter* me;
    static ProtocolParameter* createInstance(QObject* parent);
    ~ProtocolParameter() override;

    // The default frame with the read flag, sum written.
    QByteArray updateReadCommand() override;

    // One reply (frame-processing thread): stored, dataFrameReceived, then
    // the sensor's output protocol made current; returns when the GUI
    // thread has switched.
    void handleData(const QByteArray& frame) override;

    // A copy of the last reply (the default frame before any), taken under
    // its lock: a reply may come while the window reads it.
    Frame_t receivedFrame() const;
    // What a write sends; only the settings window changes it, field by
    // field, so it keeps its earlier contents between writes, but for the
    // mode bits the window does not edit, which follow the sensor's last
    // reply. GUI thread.
    Frame_t writeFrame_;

signals:
    // A reply was stored.
    void dataFrameReceived();

private:
    explicit ProtocolParameter(QObject* parent);

    mutable QMutex frameMutex_;
    Frame_t receivedFrame_; // guarded by frameMutex_
};

} // namespace Quenvira
