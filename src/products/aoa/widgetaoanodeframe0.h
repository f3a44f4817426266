#pragma once

#include "products/aoa/widgetaoanode0.h"
#include "products/pellaron/displays/framewindowfactory.h"
#include "products/pellaron/displays/headlabels.h"
#include "products/pellaron/displays/widgetnodeframebase.h"

namespace Pellaron {

// The window of the angle-of-arrival node frame: the reporting node's local
// time, system time and voltage side by side below its raw frames, one
// WidgetAoaNode0 per node ranged with. Tile size under
// "Zolta_Pellaron_AOA_Node_Frame0/NodeWidth" and "/NodeHeight".
class WidgetAoaNodeFrame0 : public WidgetNodeFrameBase<WidgetAoaNode0, ProtocolAoaNodeFrame0::Data>
{
    Q_OBJECT
public:
    static const QSize kNodeSize; // 400 x 130

    WidgetAoaNodeFrame0(const QSize& nodeSize, DataResourceItem* item, QWidget* parent);
    static DataWidgetBase* createWindow(DataResourceItem* item, QWidget* parent);

    QList<Record> takeAllDatas() override;
    void clearLabelData() override;
    // The head of the newest record: its local and system time, its voltage.
    void updateLabelData(const ProtocolAoaNodeFrame0::Data& record) override;

    const HeadLabels& headLabels() const { return head_; }

private:
    HeadLabels head_;
};

// Made hidden; the data view shows it where it belongs.
using WidgetAoaNodeFrame0Factory = FrameWindowFactory<WidgetAoaNodeFrame0>;

} // namespace Pellaron
