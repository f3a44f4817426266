/*
 * Keeps the latest UWB calibration reply for readers in other threads. The base class is set up
 * for frames of one fixed size; handleData turns the bytes into a Frame_t and stores it, and
 * frame() hands out a copy under the same mutex.
 */
#include "products/pellaron/config/protocoluwbcalibration.h"

#include "device_link/protocol/packedframe.h"

#include <QMutexLocker>

const QString ProtocolUwbCalibration::kProtocolName = QStringLiteral("Zolta_Pellaron_Uwb_Calibration");
ProtocolUwbCalibration* ProtocolUwbCalibration::me = nullptr;

QByteArray ProtocolUwbCalibration::Frame_t::toByteArray() const
{
    return packedFrameBytes(*this);
}

ProtocolUwbCalibration::Frame_t ProtocolUwbCalibration::Frame_t::fromByteArray(const QByteArray& bytes)
{
    return packedFrameFrom<Frame_t>(bytes);
}

void ProtocolUwbCalibration::Frame_t::updateCheckSum()
{
    // The cast relies on Frame_t being packed to exactly 32 bytes; a changed layout needs a new
    // bound here.
    updateFrameCheckSum(*reinterpret_cast<quint8(*)[32]>(this));
}

ProtocolUwbCalibration* ProtocolUwbCalibration::createInstance(QObject* parent)
{
    if (!me)
        me = new ProtocolUwbCalibration(parent);
    return me;
}

ProtocolUwbCalibration::ProtocolUwbCalibration(QObject* parent)
    : ProtocolBase(kProtocolName, parent)
{
    isFixedLength_ = true;
    length_ = int(sizeof(Frame_t));
    minLength_ = int(sizeof(Frame_t));
    header_ = QByteArray("\x54\x03", 2);
    emitParseFinished_ = true;
}

ProtocolUwbCalibration::~ProtocolUwbCalibration()
{
    withdrawFromReading();
    if (me == this)
        me = nullptr;
}

void ProtocolUwbCalibration::handleData(const QByteArray& frame)
{
    // Decoded before locking, so the mutex covers just the assignment.
    const Frame_t received = Frame_t::fromByteArray(frame);
    QMutexLocker locker(&frameMutex_);
    frame_ = received;
}

ProtocolUwbCalibration::Frame_t ProtocolUwbCalibration::frame() const
{
    QMutexLocker locker(&frameMutex_);
    return frame_;
}
