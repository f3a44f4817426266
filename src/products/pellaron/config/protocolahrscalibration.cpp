/*
 * Builds the 32-byte frames that query or command a node's IMU calibration and keeps the replies.
 * handleData() stores each reply under frameMutex_ on the frame-processing thread; the GUI thread
 * copies the last one or drains the queue under the same lock. Outgoing frames get their sum last,
 * once the command byte is final.
 */
#include "products/pellaron/config/protocolahrscalibration.h"

#include "common/zlog.h"
#include "device_link/protocol/packedframe.h"

#include <QMutexLocker>

namespace Pellaron {

const QString ProtocolAhrsCalibration::kProtocolName = QStringLiteral("Pellaron_Ahrs_Calibration");
ProtocolAhrsCalibration* ProtocolAhrsCalibration::me = nullptr;

QByteArray ProtocolAhrsCalibration::Frame_t::toByteArray() const
{
    return packedFrameBytes(*this);
}

ProtocolAhrsCalibration::Frame_t ProtocolAhrsCalibration::Frame_t::fromByteArray(const QByteArray& bytes)
{
    return packedFrameFrom<Frame_t>(bytes);
}

void ProtocolAhrsCalibration::Frame_t::updateCheckSum()
{
    // The cast relies on the one-byte packing and the 32-byte size assertion in the header.
    updateFrameCheckSum(*reinterpret_cast<quint8(*)[32]>(this));
}

ProtocolAhrsCalibration* ProtocolAhrsCalibration::createInstance(QObject* parent)
{
    if (!me)
        me = new ProtocolAhrsCalibration(parent);
    return me;
}

ProtocolAhrsCalibration::ProtocolAhrsCalibration(QObject* parent)
    : InsideReadWriteProtocol(kProtocolName, parent)
{
    isFixedLength_ = true;
    length_ = int(sizeof(Frame_t));
    minLength_ = int(sizeof(Frame_t));
    // The length is explicit because the second byte is zero: read as a C string, the header would
    // end after 53.
    header_ = QByteArray("\x53\x00", 2);
}

ProtocolAhrsCalibration::~ProtocolAhrsCalibration()
{
    withdrawFromReading();
    if (me == this)
        me = nullptr;
}

void ProtocolAhrsCalibration::handleData(const QByteArray& frame)
{
    const Frame_t received = Frame_t::fromByteArray(frame);
    QMutexLocker locker(&frameMutex_);
    receivedFrame_ = received;
    // Removing before appending holds the queue at 1000 replies.
    if (pendingFrames_.size() >= kMaxPendingReplies) {
        pendingFrames_.removeFirst();
        zWarning() << name() << "drops its oldest reply, the window did not take them";
    }
    pendingFrames_.append(received);
}

QByteArray ProtocolAhrsCalibration::updateReadCommand()
{
    Frame_t frame;
    frame.command = kCommandRead;
    frame.updateCheckSum();
    return frame.toByteArray();
}

QByteArray ProtocolAhrsCalibration::updateWriteCommand()
{
    // Clears bit 0 alone (01 becomes 00), and the change stays in frameToWrite_.
    frameToWrite_.command &= quint8(~kCommandRead);
    frameToWrite_.updateCheckSum();
    return frameToWrite_.toByteArray();
}

ProtocolAhrsCalibration::Frame_t ProtocolAhrsCalibration::receivedFrame() const
{
    QMutexLocker locker(&frameMutex_);
    return receivedFrame_;
}

QList<ProtocolAhrsCalibration::Frame_t> ProtocolAhrsCalibration::takeReceivedFrames()
{
    QList<Frame_t> frames;
    QMutexLocker locker(&frameMutex_);
    // Swapping under the lock empties the queue in one step, so a reply arriving meanwhile lands
    // in the next batch.
    frames.swap(pendingFrames_);
    return frames;
}

} // namespace Pellaron
