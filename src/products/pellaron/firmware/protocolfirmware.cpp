/*
 * Keeps the one frame buffer the firmware goes out in. Setters change single header fields and
 * leave the sum stale until updateWriteCommand() computes it, so that call comes last before each
 * send.
 */
#include "products/pellaron/firmware/protocolfirmware.h"

#include "common/zalgo.h"
#include "common/zlog.h"
#include "common/zmessagehandler.h"

#include <cstring>

ProtocolFirmware* ProtocolFirmware::me = nullptr;

ProtocolFirmware* ProtocolFirmware::createInstance(QObject* parent)
{
    if (!me)
        me = new ProtocolFirmware(parent);
    return me;
}

ProtocolFirmware::ProtocolFirmware(QObject* parent)
    : QObject(parent)
{
    reset();
}

ProtocolFirmware::~ProtocolFirmware()
{
    if (me == this)
        me = nullptr;
}

void ProtocolFirmware::reset()
{
    std::memset(frame_, 0, sizeof frame_);
    frame_[0] = 0x52;
    frame_[1] = 0x01;
}

void ProtocolFirmware::setFlag(quint8 flag, bool on)
{
    if (on)
        frame_[kFlagsOffset] |= flag;
    else
        frame_[kFlagsOffset] &= quint8(~flag);
}

void ProtocolFirmware::setAddress(quint32 address)
{
    for (int i = 0; i < 4; ++i)
        frame_[kAddressOffset + i] = quint8((address >> (8 * i)) & 0xFF);
}

QByteArray ProtocolFirmware::updateWriteCommand()
{
    // The sum stops before its own byte, so repeated calls on an unchanged buffer give the same
    // frame. A buffer just reset sums to 0x52 + 0x01 = 0x53.
    const quint64 sum = ZAlgo::getCheckSum(frame_, kSumOffset);
    frame_[kSumOffset] = quint8(sum & 0xFF);
    if (ZMessageHandler::isDebugOutputEnabled())
        zDebug() << "std::accumulate:" << sum;
    return QByteArray(reinterpret_cast<const char*>(frame_), kFrameLength);
}
