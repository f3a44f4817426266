#pragma once

#include "products/pellaron/displays/framewindowfactory.h"
#include "products/pellaron/displays/headlabels.h"
#include "products/pellaron/displays/widgetnode1.h"
#include "products/pellaron/displays/widgetnodeframebase.h"

namespace Pellaron {

// The window of node frame 1: the sender's local time, system time and
// voltage side by side, one WidgetNode1 per node.
class WidgetNodeFrame1 : public WidgetNodeFrameBase<WidgetNode1, ProtocolNodeFrame1::Data>
{
    Q_OBJECT
public:
    static const QSize kNodeSize; // 400 x 100

    WidgetNodeFrame1(const QSize& nodeSize, DataResourceItem* item, QWidget* parent);
    static DataWidgetBase* createWindow(DataResourceItem* item, QWidget* parent);

    QList<Record> takeAllDatas() override;
    void clearLabelData() override;
    void updateLabelData(const ProtocolNodeFrame1::Data& record) override;

    const HeadLabels& headLabels() const { return head_; }

private:
    HeadLabels head_;
};

using WidgetNodeFrame1Factory = FrameWindowFactory<WidgetNodeFrame1>;

} // namespace Pellaron
