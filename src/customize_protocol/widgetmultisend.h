#pragma once

#include "customize_protocol/snapshotdata.h"
#include "device_link/serial/widgetmultisend.h"

#include <QPointer>

namespace CustomizeProtocol {

class GeneralProtocol;
class WidgetSingleSend;

// The send snapshots of a protocol's window: one panel per child group of
// "<protocol>/Snapshoots", restored when the list is made and all saved
// when it goes.
class WidgetMultiSend : public ::WidgetMultiSend
{
    Q_OBJECT
public:
    WidgetMultiSend(GeneralProtocol* protocol, ZSerialPort* port, QWidget* parent = nullptr);

    // Adds a panel for the snapshot and opens its name editor. A name that
    // another panel has gets a number ("unnamed 2").
    WidgetSingleSend* addNewItemManual(const SnapshotData& data);

protected:
    ::WidgetSingleSend* createItem(const SnapshotData& data, QWidget* parent) override;

private:
    QPointer<GeneralProtocol> protocol_;
};

} // namespace CustomizeProtocol
