#include "device_link/serial/zserialportinterface.h"

#include "device_link/serial/zserialportinterfacemanager.h"

#include <QByteArray>

ZSerialPortInterface::ZSerialPortInterface()
{
    ZSerialPortInterfaceManager::instance()->registerInterface(this);
}

ZSerialPortInterface::~ZSerialPortInterface()
{
    if (ZSerialPortInterfaceManager::me)
        ZSerialPortInterfaceManager::me->unregisterInterface(this);
}

bool ZSerialPortInterface::sendData(const QByteArray& bytes)
{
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
