#pragma once

#include "products/pellaron/displays/framewindowfactory.h"
#include "products/pellaron/displays/headlabels.h"
#include "products/pellaron/displays/widgetnode3.h"
#include "products/pellaron/displays/widgetnodeframebase.h"

namespace Pellaron {

// The window of node frame 3: the sender's local time, system time and
// voltage one below the other, one WidgetNode3 per node.
class WidgetNodeFrame3 : public WidgetNodeFrameBase<WidgetNode3, ProtocolNodeFrame3::Data>
{
    Q_OBJECT
public:
    static const QSize kNodeSize; // 300 x 120

    WidgetNodeFrame3(const QSize& nodeSize, DataResourceItem* item, QWidget* parent);
    static DataWidgetBase* createWindow(DataResourceItem* item, QWidget* parent);

    QList<Record> takeAllDatas() override;
    void clearLabelData() override;
    void updateLabelData(const ProtocolNodeFrame3::Data& record) override;

    const HeadLabels& headLabels() const { return head_; }

private:
    HeadLabels head_;
};

using WidgetNodeFrame3Factory = FrameWindowFactory<WidgetNodeFrame3>;

} // namespace Pellaron
