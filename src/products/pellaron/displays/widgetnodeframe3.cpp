/*
 * Shows the sender's values of node frame 3 directly in the left layout, without a header row; the
 * base class fills the node tiles.
 */
#include "products/pellaron/displays/widgetnodeframe3.h"

#include <QVBoxLayout>

namespace Pellaron {

const QSize WidgetNodeFrame3::kNodeSize(300, 120);

WidgetNodeFrame3::WidgetNodeFrame3(const QSize& nodeSize, DataResourceItem* item, QWidget* parent)
    : WidgetNodeFrameBase(nodeSize, protocolNameOf(ProtocolNodeFrame3::me, kProtocolNodeFrame3), item, parent)
{
    head_.create(this);
    head_.addTo(leftLayout_);
}

DataWidgetBase* WidgetNodeFrame3::createWindow(DataResourceItem* item, QWidget* parent)
{
    return new WidgetNodeFrame3(kNodeSize, item, parent);
}

QList<WidgetNodeFrame3::Record> WidgetNodeFrame3::takeAllDatas()
{
    return takeRecordsOf<ProtocolNodeFrame3>();
}

// Empties the header alone; the base class removes the raw text and the tiles itself.
void WidgetNodeFrame3::clearLabelData()
{
    head_.clear();
}

// Runs once per pass that brought records, with the newest one; older records still reach the raw
// pane and the tiles.
void WidgetNodeFrame3::updateLabelData(const ProtocolNodeFrame3::Data& record)
{
    head_.show(record.frame.localTime.value(), record.frame.systemTime.value(), record.frame.voltage.value());
}

} // namespace Pellaron
