#pragma once

#include "device_link/serial/zserialportinterface.h"

#include <QObject>

namespace Pellaron {

// Tells a frame window when its nodes can no longer be heard: when the
// serial port closes, whether the user closed it or its device went away
// (unplugged, or its line hung up). From then until the port opens again or
// a replay starts, isHeld() holds: the frames still on their way through the
// pipeline were sent before the loss and light no node. A port that closes
// while a replay runs changes nothing, the nodes shown are the recorded
// ones. GUI thread only.
class LinkLossWatch : public QObject, public ZSerialPortInterface
{
    Q_OBJECT
public:
    explicit LinkLossWatch(QObject* parent);

    bool isHeld() const { return held_; }

    void handleConnectionStatusChanged(bool isOpen) override;

signals:
    // The port closed: no node is heard any more.
    void lost();

private:
    bool held_ = false;
};

} // namespace Pellaron
