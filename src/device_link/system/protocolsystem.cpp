/*
 * Builds and takes in the 32-byte system frame that asks for or changes a device's identity and
 * settings. Replies reach handleData(), which stores them under a mutex; frame() copies them out
 * under the same mutex for other threads. Commands go the other way: a read is built from a fresh
 * default frame, a write from the shared writeFrame_.
 */
#include "device_link/system/protocolsystem.h"

#include "common/zlog.h"
#include "common/zmessagehandler.h"
#include "device_link/protocol/packedframe.h"
#include "device_link/system/pellaronrole.h"

#include <QMutexLocker>

const QString ProtocolSystem::kProtocolName = QStringLiteral("Zolta_Pellaron_System");
ProtocolSystem* ProtocolSystem::me = nullptr;

QByteArray ProtocolSystem::Frame_t::toByteArray() const
{
    return packedFrameBytes(*this);
}

ProtocolSystem::Frame_t ProtocolSystem::Frame_t::fromByteArray(const QByteArray& bytes)
{
    return packedFrameFrom<Frame_t>(bytes);
}

quint32 ProtocolSystem::Frame_t::baudRateValue() const
{
    // Lowest byte first: the bytes 00 C2 01 make 0x01C200, which is 115200.
    return quint32(baudRate[0]) | (quint32(baudRate[1]) << 8) | (quint32(baudRate[2]) << 16);
}

void ProtocolSystem::Frame_t::setBaudRate(quint32 baud)
{
    // Bits above the 24th are dropped, so a rate has to stay below 16777216.
    baudRate[0] = quint8(baud & 0xFF);
    baudRate[1] = quint8((baud >> 8) & 0xFF);
    baudRate[2] = quint8((baud >> 16) & 0xFF);
}

QString ProtocolSystem::Frame_t::hardwareVersionText() const
{
    return QStringLiteral("%1.%2").arg(hardwareVersion[1]).arg(hardwareVersion[0]);
}

QString ProtocolSystem::Frame_t::firmwareVersionText() const
{
    // Stored in reverse: the bytes 0, 2, 1, 3 read 3.1.2, and 5, 2, 1, 3 read 3.1.2.5.
    QString text = QStringLiteral("%1.%2.%3").arg(firmwareVersion[3]).arg(firmwareVersion[2]).arg(firmwareVersion[1]);
    if (firmwareVersion[0] != 0)
        text += QStringLiteral(".%1").arg(firmwareVersion[0]);
    return text;
}

QVersionNumber ProtocolSystem::Frame_t::firmwareVersionNumber() const
{
    QVector<int> segments = {firmwareVersion[3], firmwareVersion[2], firmwareVersion[1]};
    if (firmwareVersion[0] != 0)
        segments << firmwareVersion[0];
    return QVersionNumber(segments);
}

void ProtocolSystem::Frame_t::updateCheckSum()
{
    // Viewing the frame as 32 bytes relies on the packed layout and the size asserted in the
    // header.
    updateFrameCheckSum(*reinterpret_cast<quint8(*)[32]>(this));
}

ProtocolSystem* ProtocolSystem::createInstance(QObject* parent)
{
    if (!me)
        me = new ProtocolSystem(parent);
    return me;
}

ProtocolSystem::ProtocolSystem(QObject* parent)
    : InsideReadWriteProtocol(kProtocolName, parent)
{
    isFixedLength_ = true;
    length_ = int(sizeof(Frame_t));
    minLength_ = int(sizeof(Frame_t));
    // The explicit length keeps the zero byte, which would otherwise end the string.
    header_ = QByteArray("\x52\x00", 2);
}

ProtocolSystem::~ProtocolSystem()
{
    // Done while frame_ and its mutex still exist, because handleData() uses both from the
    // frame-processing thread.
    withdrawFromReading();
    if (me == this)
        me = nullptr;
}

QByteArray ProtocolSystem::updateReadCommand()
{
    Frame_t command;
    command.command |= 0x01;
    command.updateCheckSum();
    return command.toByteArray();
}

QByteArray ProtocolSystem::updateWriteCommand()
{
    writeFrame_.command &= quint8(~0x01);
    // Comes after the command bit is cleared, since byte 2 is part of the sum.
    writeFrame_.updateCheckSum();
    return writeFrame_.toByteArray();
}

void ProtocolSystem::handleData(const QByteArray& frame)
{
    const Frame_t received = Frame_t::fromByteArray(frame);
    {
        // Held just for the copy; decoding and logging work on the local frame outside the lock.
        QMutexLocker locker(&frameMutex_);
        frame_ = received;
    }
    if (ZMessageHandler::isDebugOutputEnabled())
        zDebug().noquote() << Pellaron::roleIdText(Pellaron::Role(received.role), received.id) << "data:"
                           << frame.toHex(' ');
}

ProtocolSystem::Frame_t ProtocolSystem::frame() const
{
    QMutexLocker locker(&frameMutex_);
    return frame_;
}
