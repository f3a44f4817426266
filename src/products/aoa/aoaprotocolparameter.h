#pragma once

#include "device_link/protocol/insidereadwriteprotocol.h"
#include "device_link/serial/zserialportinterface.h"
#include "products/pellaron/protocols/littleendian.h"

#include <QByteArray>
#include <QMutex>
#include <QString>

namespace Pellaron {

// The 128-byte parameter frame of an angle-of-arrival node
// ("Zolta_Pellaron_AOA_Parameter", header 54 00): the read and restart
// commands, and the node's reply. Each reply is kept, stores the node's
// baud rate under "RecognizedBaudrate" (tried first by the next
// recognition) and makes the angle-of-arrival node frame the current
// protocol, whatever protocol byte it carries. The write command is
// composed by the settings window (AoaWidgetSetting) from blankFrame().
//
// Its replies share the header 54 00 with the UWB parameter protocol: the
// two form one exclusive reading group, so only one of them is registered
// for reading at a time.
class AoaProtocolParameter : public InsideReadWriteProtocol, public ZSerialPortInterface
{
    Q_OBJECT
public:
    enum Command : quint8 {
        kCommandWrite = 0x00,
        kCommandRead = 0x01,
        kCommandRestart = 0x08,
    };

#pragma pack(push, 1)
    struct Frame_t
    {
        quint8 header = 0x54;
        quint8 mark = 0x00;
        quint8 command = kCommandWrite;
        quint8 role = 0; // Pellaron::Role
        quint8 reserved4 = 0x00;
        LeUInt24 baudRate = {}; // bit/s
        quint8 systemCh = 0;
        quint8 id = 0;
        LeUInt16 updateRate = {}; // Hz
        quint8 systemID = 0;
        quint8 reserved13 = 0xFF;
        quint8 onOffControl = 0x00; // bit 0: indicator light (UARTLed); the others 0 in commands
        quint8 reserved15 = 0xFF;
        quint8 filterFactor = 0;
        quint8 reserved17 = 0x00;
        quint8 reserved18 = 0xFF;
        quint8 protocol = 0xFF; // Pellaron::ProtocolType
        quint8 txGain = 0;      // gain in dB x 2
        quint8 reserved21[2] = {0xFF, 0xFF};
        quint8 reserved23[4] = {0, 0, 0, 0};
        LeUInt32 systemTime = {}; // ms; a restart starts it again
        quint8 reserved31[5] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        quint8 reserved36[91] = {};
        quint8 checkSum = 0;

        static constexpr quint8 kUartLed = 0x01;
        bool uartLed() const { return onOffControl & kUartLed; }

        QByteArray toByteArray() const;
        // The first 128 bytes; a shorter array leaves the rest blank.
        static Frame_t fromByteArray(const QByteArray& bytes);
        void updateCheckSum();
    };
#pragma pack(pop)
    static_assert(sizeof(Frame_t) == 128, "the parameter frame is 128 bytes");

    static const QString kProtocolName; // "Zolta_Pellaron_AOA_Parameter"

    static AoaProtocolParameter* me;
    static AoaProtocolParameter* createInstance(QObject* parent);
    ~AoaProtocolParameter() override;

    // The frame every command starts from: the blank frame with the command
    // byte and the sum still open (both 0).
    static Frame_t blankFrame() { return Frame_t(); }
    // The blank frame with command 01, sum written.
    QByteArray updateReadCommand() override;
    // The blank frame with command 08, sum written.
    QByteArray commandRestart() const;

    // One verified reply (frame-processing thread): stored, the baud rate
    // saved, dataFrameReceived, then the angle-of-arrival node frame made
    // current; returns when the GUI thread has switched.
    void handleData(const QByteArray& frame) override;

    // A copy of the last reply (the blank frame before any), taken under its
    // lock: a reply may come while the window reads it.
    Frame_t receivedFrame() const;
signals:
    // A reply was stored.
    void dataFrameReceived();

private:
    explicit AoaProtocolParameter(QObject* parent);

    mutable QMutex frameMutex_;
    Frame_t receivedFrame_; // guarded by frameMutex_
};

} // namespace Pellaron
