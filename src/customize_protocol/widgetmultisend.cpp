/*
 * Ties the generic snapshot list to one protocol by supplying its settings group and, through
 * createItem, its own kind of panel.
 */
#include "customize_protocol/widgetmultisend.h"

#include "customize_protocol/generalprotocol.h"
#include "customize_protocol/widgetsinglesend.h"

namespace CustomizeProtocol {

WidgetMultiSend::WidgetMultiSend(GeneralProtocol* protocol, ZSerialPort* port, QWidget* parent)
    : ::WidgetMultiSend(port, WidgetSingleSend::snapshotsGroup(protocol->name()), false, parent)
    , protocol_(protocol)
{
    // Called here because during the base constructor a virtual call would not reach this class's
    // createItem, and protocol_ would not be set.
    restoreItems();
}

WidgetSingleSend* WidgetMultiSend::addNewItemManual(const SnapshotData& data)
{
    // The cast relies on createItem returning this namespace's WidgetSingleSend.
    return static_cast<WidgetSingleSend*>(addNewItem(data));
}

::WidgetSingleSend* WidgetMultiSend::createItem(const SnapshotData& data, QWidget* parent)
{
    return new WidgetSingleSend(protocol_, port(), data, parent);
}

} // namespace CustomizeProtocol
