/*
 * Shows node frame 2 with the sender's header row and navigation rows, while the base class drives
 * the refresh and keeps the node tiles.
 */
#include "products/pellaron/displays/widgetnodeframe2.h"

#include <QLayout>

namespace Pellaron {

const QSize WidgetNodeFrame2::kNodeSize(300, 120);

WidgetNodeFrame2::WidgetNodeFrame2(const QSize& nodeSize, DataResourceItem* item, QWidget* parent)
    : WidgetNodeFrameBase(nodeSize, protocolNameOf(ProtocolNodeFrame2::me, kProtocolNodeFrame2), item, parent)
{
    // Decided once, at construction: without diagnostics the label stays null, and each later use
    // has to test for it.
    if (ProtocolNodeFrame2::me && ProtocolNodeFrame2::me->isDiagnosticsEnabled())
        plrLabel_ = generateNameLabel(Name::packetLossRate, this);
    head_.create(this);
    rows_.create(this);
    QLayout* row = addHeaderRow();
    // Added before the head labels so that it stands first in the row.
    if (plrLabel_)
        row->addWidget(plrLabel_);
    head_.addTo(row);
    rows_.addTo(leftLayout_);
}

DataWidgetBase* WidgetNodeFrame2::createWindow(DataResourceItem* item, QWidget* parent)
{
    return new WidgetNodeFrame2(kNodeSize, item, parent);
}

QList<WidgetNodeFrame2::Record> WidgetNodeFrame2::takeAllDatas()
{
    return takeRecordsOf<ProtocolNodeFrame2>();
}

void WidgetNodeFrame2::clearLabelData()
{
    if (plrLabel_)
        clearLabel(plrLabel_);
    head_.clear();
    rows_.clear();
}

void WidgetNodeFrame2::updateLabelData(const ProtocolNodeFrame2::Data& record)
{
    const ProtocolNodeFrame2::Frame_t& frame = record.frame;
    // The cast keeps the fraction that an integer division would drop: a plr of 300 gives 0.5, not
    // 0.
    if (plrLabel_)
        setLabelNumber(plrLabel_, float(frame.plr.value()) / 600.0f);
    head_.show(frame.localTime.value(), frame.systemTime.value(), frame.voltage.value());
    rows_.show(frame);
}

} // namespace Pellaron
