#pragma once

#include "products/pellaron/displays/framewindowfactory.h"
#include "products/pellaron/displays/headlabels.h"
#include "products/pellaron/displays/navigationrows.h"
#include "products/pellaron/displays/widgetnode2.h"
#include "products/pellaron/displays/widgetnodeframebase.h"

namespace Pellaron {

// The window of node frame 2: the sender's plr (with the diagnostics
// feature), local time, system time and voltage side by side, then its
// position, eop, velocity, angles, gyroscope, accelerometer and quaternion;
// one WidgetNode2 per node.
class WidgetNodeFrame2 : public WidgetNodeFrameBase<WidgetNode2, ProtocolNodeFrame2::Data>
{
    Q_OBJECT
public:
    static const QSize kNodeSize; // 300 x 120

    WidgetNodeFrame2(const QSize& nodeSize, DataResourceItem* item, QWidget* parent);
    static DataWidgetBase* createWindow(DataResourceItem* item, QWidget* parent);

    QList<Record> takeAllDatas() override;
    void clearLabelData() override;
    void updateLabelData(const ProtocolNodeFrame2::Data& record) override;

    ZLabel* plrLabel() const { return plrLabel_; }
    const HeadLabels& headLabels() const { return head_; }
    const NavigationRows& navigationRows() const { return rows_; }

private:
    ZLabel* plrLabel_ = nullptr; // only with the diagnostics feature
    HeadLabels head_;
    NavigationRows rows_;
};

using WidgetNodeFrame2Factory = FrameWindowFactory<WidgetNodeFrame2>;

} // namespace Pellaron
