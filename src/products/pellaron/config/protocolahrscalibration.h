#pragma once

#include "device_link/protocol/insidereadwriteprotocol.h"

#include <QByteArray>
#include <QList>
#include <QMutex>

namespace Pellaron {

// The 32-byte IMU calibration frame of a UWB node (header 53 00), command and
// status in one layout: byte 2 the command (1 status query, 0 write), the
// gyroscope command and state, the accelerometer command (the orientation
// held; 6 when a frame carries none) and its flags, the magnetometer
// command and its flags, zeros, and the 8-bit sum in byte 31.
//
// The decoder is registered for reading while the calibration window is
// shown. Every verified frame is kept twice: as the last received frame and
// in a queue from which the window takes each reply once, in order (so that
// replies that came while the GUI thread was busy are all evaluated, and
// none twice). Both are guarded by one lock: the frame-processing thread
// writes them, the GUI thread reads them.
class ProtocolAhrsCalibration : public InsideReadWriteProtocol
{
    Q_OBJECT
public:
    // Gyroscope and magnetometer command.
    enum CaliCMD : quint8 {
        kCaliNone = 0,
        kCaliStart = 1,
        kCaliFinish = 2,
    };

    // Accelerometer command: the orientation the user holds, in the order of
    // the accelerometer's steps, then "none" and "all six done".
    enum AccCaliCMD : quint8 {
        kAccCaliXPlusUp = 0,
        kAccCaliXMinusUp = 1,
        kAccCaliYPlusUp = 2,
        kAccCaliYMinusUp = 3,
        kAccCaliZPlusUp = 4,
        kAccCaliZMinusUp = 5,
        kAccCaliNone = 6,
        kAccCaliFinish = 8,
    };

    // Gyroscope state in a reply (anything else: in progress).
    static constexpr quint8 kGyroSucceeded = 1;
    static constexpr quint8 kGyroNotLevel = 2;
    // Accelerometer flags in a reply: bit k orientation k done, and these.
    static constexpr quint8 kAccNotStill = 0x40;
    static constexpr quint8 kAccWrongOrientation = 0x80;
    // Magnetometer flags in a reply: bits 0 to 2 rotation about X, Y, Z
    // done, and this.
    static constexpr quint8 kMagFailed = 0x08;

    static constexpr quint8 kCommandWrite = 0x00;
    static constexpr quint8 kCommandRead = 0x01;

    // Replies kept for the window at most; the oldest goes first.
    static constexpr int kMaxPendingReplies = 1000;

#pragma pack(push, 1)
    struct Frame_t
    {
        quint8 header = 0x53;
        quint8 mark = 0x00;
        quint8 command = kCommandWrite;
        quint8 gyroCommand = kCaliNone;
        quint8 gyroState = 0;
        quint8 accCommand = kAccCaliNone;
        quint8 accFlags = 0;
        quint8 magCommand = kCaliNone;
        quint8 magFlags = 0;
        quint8 reserved[22] = {};
        quint8 checkSum = 0;

        QByteArray toByteArray() const;
        static Frame_t fromByteArray(const QByteArray& bytes);
        void updateCheckSum();
    };
#pragma pack(pop)
    static_assert(sizeof(Frame_t) == 32, "the IMU calibration frame is 32 bytes");

    static const QString kProtocolName; // "Pellaron_Ahrs_Calibration"

    static ProtocolAhrsCalibration* me;
    static ProtocolAhrsCalibration* createInstance(QObject* parent);
    ~ProtocolAhrsCalibration() override;

    // Stores a verified reply (frame-processing thread); the base then emits
    // dataParseFinished.
    void handleData(const QByteArray& frame) override;

    // Status query: 53 00 01 00 00 06, zeros, sum 5A.
    QByteArray updateReadCommand() override;
    // The frame to write with the read flag cleared and the sum written.
    QByteArray updateWriteCommand() override;

    // The last reply (53 00 00 00 00 06 ... before any), a copy under the
    // lock.
    Frame_t receivedFrame() const;
    // The replies not taken yet, oldest first; the queue is emptied.
    QList<Frame_t> takeReceivedFrames();

    Frame_t frameToWrite_; // GUI thread only

private:
    explicit ProtocolAhrsCalibration(QObject* parent);

    mutable QMutex frameMutex_;
    Frame_t receivedFrame_;          // guarded by frameMutex_
    QList<Frame_t> pendingFrames_;   // guarded by frameMutex_
};

} // namespace Pellaron
