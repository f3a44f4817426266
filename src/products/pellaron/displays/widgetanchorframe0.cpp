/*
 * Supplies what is specific to this frame in a node window: the header labels, the source of
 * records and the sender's key. The loss label may be absent, so clearing and updating both test
 * its pointer first.
 */
#include "products/pellaron/displays/widgetanchorframe0.h"

#include <QLayout>

namespace Pellaron {

const QSize WidgetAnchorFrame0::kNodeSize(400, 200);

WidgetAnchorFrame0::WidgetAnchorFrame0(const QSize& nodeSize, DataResourceItem* item, QWidget* parent)
    : WidgetNodeFrameBase(nodeSize, protocolNameOf(ProtocolAnchorFrame0::me, kProtocolAnchorFrame0), item, parent)
{
    QLayout* row = addHeaderRow();
    // The feature is read once, here; switching it later adds no label to an open window.
    if (ProtocolAnchorFrame0::me && ProtocolAnchorFrame0::me->isDiagnosticsEnabled()) {
        plrLabel_ = generateNameLabel(Name::packetLossRate, this);
        row->addWidget(plrLabel_);
    }
    head_.create(this);
    head_.addTo(row);
}

DataWidgetBase* WidgetAnchorFrame0::createWindow(DataResourceItem* item, QWidget* parent)
{
    return new WidgetAnchorFrame0(kNodeSize, item, parent);
}

QList<WidgetAnchorFrame0::Record> WidgetAnchorFrame0::takeAllDatas()
{
    return takeRecordsOf<ProtocolAnchorFrame0>();
}

void WidgetAnchorFrame0::clearLabelData()
{
    if (plrLabel_)
        clearLabel(plrLabel_);
    head_.clear();
}

void WidgetAnchorFrame0::updateLabelData(const ProtocolAnchorFrame0::Data& record)
{
    const ProtocolAnchorFrame0::Frame_t& frame = record.frame;
    // The cast precedes the division, so the fraction is kept: a raw 300 shows as 0.5.
    if (plrLabel_)
        setLabelNumber(plrLabel_, float(frame.plr.value()) / 600.0f);
    head_.show(frame.localTime.value(), frame.systemTime.value(), frame.voltage.value());
}

NodeKey WidgetAnchorFrame0::senderKeyOf(const ProtocolAnchorFrame0::Data& record) const
{
    return NodeKey{record.frame.role, record.frame.id};
}

} // namespace Pellaron
