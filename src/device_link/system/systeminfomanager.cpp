#include "device_link/system/systeminfomanager.h"

#include "device_link/system/systeminfoobserver.h"

SystemInfoManager* SystemInfoManager::me_ = nullptr;

SystemInfoManager* SystemInfoManager::instance()
{
    if (!me_)
        me_ = new SystemInfoManager;
    return me_;
}

bool SystemInfoManager::exists()
{
    return me_ != nullptr;
}

void SystemInfoManager::handleInfoChanged(bool recognized, ProtocolSystem::Frame_t frame)
{
    if (recognized == recognized_ && frame.toByteArray() == frame_.toByteArray())
        return;
    recognized_ = recognized;
    frame_ = frame;
    // An observer may go (or come) while it is told: the others are told
    // from a copy of the list, each only while it is still registered.
    const QList<SystemInfoObserver*> observers = observers_;
    for (SystemInfoObserver* observer : observers) {
        if (observers_.contains(observer))
            observer->handleSystemInfoChanged(recognized, frame);
    }
}

void SystemInfoManager::registerObserver(SystemInfoObserver* observer)
{
    observers_.append(observer);
}

void SystemInfoManager::unregisterObserver(SystemInfoObserver* observer)
{
    observers_.removeOne(observer);
}
