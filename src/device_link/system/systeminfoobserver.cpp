/*
 * Ties an observer's registration to its lifetime. The destructor first asks whether the manager
 * exists, so it does not create one.
 */
#include "device_link/system/systeminfoobserver.h"

#include "device_link/system/systeminfomanager.h"

SystemInfoObserver::SystemInfoObserver()
{
    SystemInfoManager::instance()->registerObserver(this);
}

SystemInfoObserver::~SystemInfoObserver()
{
    if (SystemInfoManager::exists())
        SystemInfoManager::instance()->unregisterObserver(this);
}
