#pragma once

#include "device_link/protocol/protocolbase.h"
#include "products/pellaron/protocols/littleendian.h"

#include <QByteArray>
#include <QMutex>

// The 32-byte UWB calibration frame (header 54 03), request and reply in one
// layout: the offset type (0 xtrim, 1 antenna delay, 2 AOA) and the node's
// xtrim (x 1000), antenna transmit and receive delays and AOA offset
// (degrees x 100). A decoder registered for reading only while the
// calibration panel waits for a reply; it keeps the last reply, handed to
// the GUI as a copy under its lock.
//
// Its name differs from every other protocol's, the angle-of-arrival
// parameter protocol's ("Zolta_Pellaron_AOA_Parameter") included, so that
// the reading registry and the export keep the two apart.
class ProtocolUwbCalibration : public ProtocolBase
{
    Q_OBJECT
public:
    enum OffsetType : quint8 {
        kOffsetXtrim = 0,
        kOffsetAntennaDelay = 1,
        kOffsetAoa = 2,
    };

    // Written unchanged into bytes 27-30 of every command; the node
    // firmware's value.
    static constexpr quint32 kGuard = 0x5AA5C33Cu;

#pragma pack(push, 1)
    struct Frame_t
    {
        quint8 header = 0x54;
        quint8 mark = 0x03;
        quint8 command = 0x00; // 01 read, 00 write
        quint8 offsetType = 0;
        Pellaron::LeInt16 xtrim = {};           // value x 1000
        Pellaron::LeUInt16 antennaTxDelay = {};
        Pellaron::LeUInt16 antennaRxDelay = {};
        Pellaron::LeInt16 aoaOffset = {};       // degrees x 100
        quint8 reserved[15] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                               0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        Pellaron::LeUInt32 guard = {{quint8(kGuard & 0xFF), quint8((kGuard >> 8) & 0xFF),
                                     quint8((kGuard >> 16) & 0xFF), quint8(kGuard >> 24)}};
        quint8 checkSum = 0;

        QByteArray toByteArray() const;
        static Frame_t fromByteArray(const QByteArray& bytes);
        void updateCheckSum();
    };
#pragma pack(pop)
    static_assert(sizeof(Frame_t) == 32, "the calibration frame is 32 bytes");

    static const QString kProtocolName; // "Zolta_Pellaron_Uwb_Calibration"

    static ProtocolUwbCalibration* me;
    static ProtocolUwbCalibration* createInstance(QObject* parent);
    ~ProtocolUwbCalibration() override;

    // Stores the reply (frame-processing thread).
    void handleData(const QByteArray& frame) override;

    // The last reply (the initial frame before any), a copy under the lock.
    Frame_t frame() const;

private:
    explicit ProtocolUwbCalibration(QObject* parent);

    mutable QMutex frameMutex_;
    Frame_t frame_; // guarded by frameMutex_
};
