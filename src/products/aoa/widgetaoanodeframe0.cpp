/*
 * Connects the node frame's decoder to its window: records are taken from the decoder's queue, and
 * the head labels are filled from a record's raw head fields. The node tiles are left to the base
 * class.
 */
#include "products/aoa/widgetaoanodeframe0.h"

#include "products/pellaron/displays/takerecords.h"

#include <QLayout>

namespace Pellaron {

const QSize WidgetAoaNodeFrame0::kNodeSize(400, 130);

WidgetAoaNodeFrame0::WidgetAoaNodeFrame0(const QSize& nodeSize, DataResourceItem* item, QWidget* parent)
    : WidgetNodeFrameBase(nodeSize, protocolNameOf(ProtocolAoaNodeFrame0::me, kProtocolAoaNodeFrame0), item, parent)
{
    // The labels have to exist before addTo can place them in the header row.
    head_.create(this);
    head_.addTo(addHeaderRow());
}

DataWidgetBase* WidgetAoaNodeFrame0::createWindow(DataResourceItem* item, QWidget* parent)
{
    return new WidgetAoaNodeFrame0(kNodeSize, item, parent);
}

QList<WidgetAoaNodeFrame0::Record> WidgetAoaNodeFrame0::takeAllDatas()
{
    return takeRecordsOf<ProtocolAoaNodeFrame0>();
}

void WidgetAoaNodeFrame0::clearLabelData()
{
    head_.clear();
}

void WidgetAoaNodeFrame0::updateLabelData(const ProtocolAoaNodeFrame0::Data& record)
{
    head_.show(record.frame.localTime.value(), record.frame.systemTime.value(), record.frame.voltage.value());
}

} // namespace Pellaron
