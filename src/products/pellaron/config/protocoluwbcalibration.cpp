#include "products/pellaron/config/protocoluwbcalibration.h"

#include <QMutexLocker>

#include <cstring>

const QString ProtocolUwbCalibration::kProtocolName = QStringLiteral("Zolta_Pellaron_Uwb_Calibration");
ProtocolUwbCalibration* ProtocolUwbCalibration::me = nullptr;

namespace {

quint16 le16(const quint8 (&bytes)[2])
{
    return quint16(bytes[0] | (bytes[1] << 8));
}

void setLe16(quint8 (&bytes)[2], quint16 value)
{
    bytes[0] = quint8(value & 0xFF);
    bytes[1] = quint8(value >> 8);
}

} // namespace

QByteArray ProtocolUwbCalibration::Frame_t::toByteArray() const
{
    return QByteArray(reinterpret_cast<const char*>(this), int(sizeof(Frame_t)));
}

ProtocolUwbCalibration::Frame_t ProtocolUwbCalibration::Frame_t::fromByteArray(const QByteArray& bytes)
{
    Frame_t frame;
    std::memcpy(&frame, bytes.constData(), std::size_t(qMin(bytes.size(), int(sizeof(Frame_t)))));
    return frame;
}

void ProtocolUwbCalibration::Frame_t::updateCheckSum()
{
    updateFrameCheckSum(*reinterpret_cast<quint8(*)[32]>(this));
}

qint16 ProtocolUwbCalibration::Frame_t::xtrimValue() const
{
    return qint16(le16(xtrim));
}

void ProtocolUwbCalibration::Frame_t::setXtrim(qint16 value)
{
    setLe16(xtrim, quint16(value));
}

quint16 ProtocolUwbCalibration::Frame_t::antennaTxDelayValue() const
{
    return le16(antennaTxDelay);
}

void ProtocolUwbCalibration::Frame_t::setAntennaTxDelay(quint16 value)
{
    setLe16(antennaTxDelay, value);
}

quint16 ProtocolUwbCalibration::Frame_t::antennaRxDelayValue() const
{
    return le16(antennaRxDelay);
}

void ProtocolUwbCalibration::Frame_t::setAntennaRxDelay(quint16 value)
{
    setLe16(antennaRxDelay, value);
}

qint16 ProtocolUwbCalibration::Frame_t::aoaOffsetValue() const
{
    return qint16(le16(aoaOffset));
}

void ProtocolUwbCalibration::Frame_t::setAoaOffset(qint16 value)
{
    setLe16(aoaOffset, quint16(value));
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
    if (me == this)
        me = nullptr;
}

void ProtocolUwbCalibration::handleData(const QByteArray& frame)
{
    const Frame_t received = Frame_t::fromByteArray(frame);
    QMutexLocker locker(&frameMutex_);
    frame_ = received;
}

ProtocolUwbCalibration::Frame_t ProtocolUwbCalibration::frame() const
{
    QMutexLocker locker(&frameMutex_);
    return frame_;
}
