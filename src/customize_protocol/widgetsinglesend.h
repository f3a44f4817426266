#pragma once

#include "customize_protocol/snapshotdata.h"
#include "device_link/serial/widgetsinglesend.h"

#include <QPointer>

namespace CustomizeProtocol {

class GeneralProtocol;

// One send snapshot of a protocol's window, stored in the group
// "<protocol>/Snapshoots/<name>". A click on its name button (or each tick
// of its timed send) writes the content to the port, hex digits or the text
// in the local 8-bit encoding, and has the protocol's item tree show the
// frame sent. While the port is closed its name button and timed send are
// disabled.
class WidgetSingleSend : public ::WidgetSingleSend
{
    Q_OBJECT
public:
    WidgetSingleSend(GeneralProtocol* protocol, ZSerialPort* port, const SnapshotData& data,
                     QWidget* parent = nullptr);

    // Sends the content once. With the port closed nothing is sent, a timed
    // send stops and the log says so.
    void send() override;

    // "<protocol>/Snapshoots"
    static QString snapshotsGroup(const QString& protocolName);

private:
    QPointer<GeneralProtocol> protocol_;
};

} // namespace CustomizeProtocol
