/*
 * Shows the sender's values of node frame 4 in the left layout and gives the base class the
 * records from which it fills the tag boxes.
 */
#include "products/pellaron/displays/widgetnodeframe4.h"

#include <QVBoxLayout>

namespace Pellaron {

const QSize WidgetNodeFrame4::kNodeSize(350, 200);

WidgetNodeFrame4::WidgetNodeFrame4(const QSize& nodeSize, DataResourceItem* item, QWidget* parent)
    : WidgetNodeFrameBase(nodeSize, protocolNameOf(ProtocolNodeFrame4::me, kProtocolNodeFrame4), item, parent)
{
    head_.create(this);
    head_.addTo(leftLayout_);
}

DataWidgetBase* WidgetNodeFrame4::createWindow(DataResourceItem* item, QWidget* parent)
{
    return new WidgetNodeFrame4(kNodeSize, item, parent);
}

// Must leave the decoder's queue empty, or the next pass would show the same records again.
QList<WidgetNodeFrame4::Record> WidgetNodeFrame4::takeAllDatas()
{
    return takeRecordsOf<ProtocolNodeFrame4>();
}

void WidgetNodeFrame4::clearLabelData()
{
    head_.clear();
}

// The base calls this before it flushes the tiles, so header and boxes change in the same pass.
void WidgetNodeFrame4::updateLabelData(const ProtocolNodeFrame4::Data& record)
{
    head_.show(record.frame.localTime.value(), record.frame.systemTime.value(), record.frame.voltage.value());
}

} // namespace Pellaron
