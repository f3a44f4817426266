/*
 * Enters each mix-in in the manager's list for its lifetime and passes its calls on to the
 * manager's handles. Sending alone has a gate in front, which depends on the closing state and on
 * the count of ClosingSends scopes.
 */
#include "device_link/serial/zserialportinterface.h"

#include "common/zlog.h"
#include "common/ztimermanager.h"
#include "device_link/serial/zserialportinterfacemanager.h"

#include <QByteArray>

ZSerialPortInterface::ZSerialPortInterface()
{
    ZSerialPortInterfaceManager::instance()->registerInterface(this);
}

ZSerialPortInterface::~ZSerialPortInterface()
{
    // Asks the static pointer and not instance(), which would make a new manager here when the old
    // one has already gone.
    if (ZSerialPortInterfaceManager::me)
        ZSerialPortInterfaceManager::me->unregisterInterface(this);
}

namespace {
// A count and not a flag, so that scopes may nest: when the inner of two ends, 1 is left and sends
// still pass.
int closingSends = 0; // ClosingSends scopes alive
} // namespace

ZSerialPortInterface::ClosingSends::ClosingSends()
{
    ++closingSends;
}

ZSerialPortInterface::ClosingSends::~ClosingSends()
{
    --closingSends;
}

bool ZSerialPortInterface::sendData(const QByteArray& bytes)
{
    if (ZTimerManager::isClosing() && closingSends == 0) {
        zInfo() << "the program closes:" << bytes.size() << "bytes are not sent";
        return false;
    }
    return ZSerialPortInterfaceManager::instance()->sendDataHandle(bytes);
}

bool ZSerialPortInterface::isConnected() const
{
    return ZSerialPortInterfaceManager::instance()->isConnected();
}

int ZSerialPortInterface::msWaitReturnInfo(int bytes, int extraMs)
{
    return ZSerialPortInterfaceManager::instance()->msWaitReturnInfoHandle(bytes, extraMs);
}

void ZSerialPortInterface::setBaudRate(int rate)
{
    ZSerialPortInterfaceManager::instance()->baudRateHandle()(rate);
}

void ZSerialPortInterface::handleConnectionStatusChanged(bool /*isOpen*/)
{
}
