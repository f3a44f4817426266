/*
 * Keeps the single manager, made at first use, and passes the port's state on to the registered
 * mix-ins. The static pointer is null before the first use and again after the destructor.
 */
#include "device_link/serial/zserialportinterfacemanager.h"

#include "device_link/serial/zserialportinterface.h"

ZSerialPortInterfaceManager* ZSerialPortInterfaceManager::me = nullptr;

ZSerialPortInterfaceManager* ZSerialPortInterfaceManager::instance()
{
    if (!me)
        me = new ZSerialPortInterfaceManager();
    return me;
}

ZSerialPortInterfaceManager::ZSerialPortInterfaceManager()
    : QObject(nullptr)
{
}

ZSerialPortInterfaceManager::~ZSerialPortInterfaceManager()
{
    if (me == this)
        me = nullptr;
}

void ZSerialPortInterfaceManager::handleConnectionStatusChanged(bool isOpen)
{
    // Stored before the loop, so that a mix-in that asks isConnected() while it is told gets the
    // new state.
    connected_ = isOpen;
    // A mix-in may delete another one while it is told; ask the live list
    // before each call.
    const QList<ZSerialPortInterface*> told = interfaces_;
    // Walks a copy, since handlers may change the list; a mix-in registered meanwhile is not told
    // of this change.
    for (ZSerialPortInterface* interface : told) {
        if (interfaces_.contains(interface))
            interface->handleConnectionStatusChanged(isOpen);
    }
}

void ZSerialPortInterfaceManager::setBaudRateHandle(const std::function<void(int)>& handle)
{
    baudRateHandle_ = handle;
}

void ZSerialPortInterfaceManager::registerInterface(ZSerialPortInterface* interface)
{
    interfaces_.append(interface);
}

void ZSerialPortInterfaceManager::unregisterInterface(ZSerialPortInterface* interface)
{
    interfaces_.removeOne(interface);
}
