#pragma once

#include "device_link/protocol/insidereadwriteprotocol.h"

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QVersionNumber>
#include <QtEndian>

// The 32-byte system frame every device of the family answers: what it is
// (product type, series, versions), its baud rate, its role and id in a UWB
// network, its system time and the firmware-update status. The same layout
// serves as read command, write command and reply.
class ProtocolSystem : public InsideReadWriteProtocol
{
    Q_OBJECT
public:
#pragma pack(push, 1)
    struct Frame_t
    {
        quint8 header = 0x52;
        quint8 mark = 0x00;            // bytes 0-1 are the protocol header 52 00
        quint8 command = 0x00;         // bit 0 set: read request; clear: write
        quint8 series = 0;             // product series number
        quint8 productType = 0;        // 0 the UWB family, 3 the time-of-flight sensor
        quint8 hardwareVersion[2] = {0, 0};
        quint8 firmwareVersion[4] = {0, 0, 0, 0};
        quint8 reserved[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        quint8 baudRate[3] = {0, 0, 0}; // 24 bits, little-endian
        quint8 role = 0;               // Pellaron::Role of the answering node
        quint8 id = 0;
        quint32 systemTime = 0;        // ms, little-endian
        quint16 firmwareSizeKb = 0;    // image size in KB, rounded up
        quint8 updateFlags = 0;        // 0x01 update request; replies: 0x02 bootloader ready, 0x04 frame acknowledged
        quint8 checkSum = 0;           // 8-bit sum of bytes 0-30

        QByteArray toByteArray() const;
        // The first 32 bytes of bytes; a shorter array leaves the rest as in
        // the default frame.
        static Frame_t fromByteArray(const QByteArray& bytes);

        quint32 baudRateValue() const;
        void setBaudRate(quint32 baud);
        quint32 systemTimeValue() const { return qFromLittleEndian(systemTime); }
        quint16 firmwareSizeKbValue() const { return qFromLittleEndian(firmwareSizeKb); }
        void setFirmwareSizeKb(quint16 kb) { firmwareSizeKb = qToLittleEndian(kb); }
        // "byte6.byte5", e.g. 1.0.
        QString hardwareVersionText() const;
        // "byte10.byte9.byte8", with ".byte7" when byte 7 is not 0.
        QString firmwareVersionText() const;
        // The same as a version number.
        QVersionNumber firmwareVersionNumber() const;
        // Writes the checksum byte.
        void updateCheckSum();
    };
#pragma pack(pop)
    static_assert(sizeof(Frame_t) == 32, "the system frame is 32 bytes");

    static const QString kProtocolName; // "Zolta_Pellaron_System"

    static ProtocolSystem* me;
    static ProtocolSystem* createInstance(QObject* parent = nullptr);
    ~ProtocolSystem() override;

    // The read command: the default frame with bit 0 of byte 2 set.
    QByteArray updateReadCommand() override;
    // Clears bit 0 of byte 2 of writeFrame_, writes its checksum and returns
    // its bytes.
    QByteArray updateWriteCommand() override;
    // Stores the reply (frame-processing thread).
    void handleData(const QByteArray& frame) override;

    // The last system frame received, copied under its lock so that a reply
    // arriving meanwhile never tears it.
    Frame_t frame() const;

    // The frame a write sends; callers fill it field by field (GUI thread).
    Frame_t writeFrame_;

private:
    explicit ProtocolSystem(QObject* parent);

    mutable QMutex frameMutex_;
    Frame_t frame_; // guarded by frameMutex_
};
