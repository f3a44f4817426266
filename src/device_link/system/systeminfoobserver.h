#pragma once

#include "device_link/system/protocolsystem.h"

// Mix-in of the windows that want every recognition result. Constructing one
// registers it with SystemInfoManager, destroying one unregisters it.
class SystemInfoObserver
{
public:
    SystemInfoObserver();
    virtual ~SystemInfoObserver();

    SystemInfoObserver(const SystemInfoObserver&) = delete;
    SystemInfoObserver& operator=(const SystemInfoObserver&) = delete;

    // A recognition ended: whether a device was recognised, and the system
    // frame it answered (after a failure, the last frame received).
    virtual void handleSystemInfoChanged(bool recognized, const ProtocolSystem::Frame_t& frame) = 0;
};
