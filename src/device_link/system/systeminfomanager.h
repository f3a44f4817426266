#pragma once

#include "device_link/system/protocolsystem.h"

#include <QList>

class SystemInfoObserver;

// Hands every changed recognition result to the registered observers, in
// registration order. Made on first use, kept until the process ends. GUI
// thread only.
class SystemInfoManager
{
public:
    static SystemInfoManager* instance();
    static bool exists();

    // Unless the pair equals the last one (flag and all 32 bytes), stores it
    // and tells every observer.
    void handleInfoChanged(bool recognized, ProtocolSystem::Frame_t frame);

    void registerObserver(SystemInfoObserver* observer);
    // Removes the first occurrence.
    void unregisterObserver(SystemInfoObserver* observer);
    QList<SystemInfoObserver*> observers() const { return observers_; }

    bool recognized() const { return recognized_; }
    ProtocolSystem::Frame_t frame() const { return frame_; }

private:
    SystemInfoManager() = default;

    bool recognized_ = false;
    ProtocolSystem::Frame_t frame_;
    QList<SystemInfoObserver*> observers_;
    static SystemInfoManager* me_;
};
