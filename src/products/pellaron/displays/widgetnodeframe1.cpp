/*
 * Shows the sender's values of node frame 1 in a header row, while the base class takes the
 * records through takeAllDatas and keeps the node tiles.
 */
#include "products/pellaron/displays/widgetnodeframe1.h"

#include <QLayout>

namespace Pellaron {

const QSize WidgetNodeFrame1::kNodeSize(400, 100);

WidgetNodeFrame1::WidgetNodeFrame1(const QSize& nodeSize, DataResourceItem* item, QWidget* parent)
    : WidgetNodeFrameBase(nodeSize, protocolNameOf(ProtocolNodeFrame1::me, kProtocolNodeFrame1), item, parent)
{
    head_.create(this);
    head_.addTo(addHeaderRow());
}

DataWidgetBase* WidgetNodeFrame1::createWindow(DataResourceItem* item, QWidget* parent)
{
    return new WidgetNodeFrame1(kNodeSize, item, parent);
}

QList<WidgetNodeFrame1::Record> WidgetNodeFrame1::takeAllDatas()
{
    return takeRecordsOf<ProtocolNodeFrame1>();
}

// Called by the base when the window is cleared, before it deletes the tiles.
void WidgetNodeFrame1::clearLabelData()
{
    head_.clear();
}

// Gets the newest record of a pass, so of several queued frames the last alone reaches the header.
void WidgetNodeFrame1::updateLabelData(const ProtocolNodeFrame1::Data& record)
{
    head_.show(record.frame.localTime.value(), record.frame.systemTime.value(), record.frame.voltage.value());
}

} // namespace Pellaron
