#pragma once

#include "products/pellaron/displays/framewindowfactory.h"
#include "products/pellaron/displays/headlabels.h"
#include "products/pellaron/displays/widgetanchor0.h"
#include "products/pellaron/displays/widgetnodeframebase.h"

namespace Pellaron {

// The window of anchor frame 0: the reporting node's plr (with the
// diagnostics feature), local time, system time and voltage in a row, one
// WidgetAnchor0 per anchor.
class WidgetAnchorFrame0 : public WidgetNodeFrameBase<WidgetAnchor0, ProtocolAnchorFrame0::Data>
{
    Q_OBJECT
public:
    static const QSize kNodeSize; // 400 x 200

    WidgetAnchorFrame0(const QSize& nodeSize, DataResourceItem* item, QWidget* parent);
    static DataWidgetBase* createWindow(DataResourceItem* item, QWidget* parent);

    QList<Record> takeAllDatas() override;
    void clearLabelData() override;
    void updateLabelData(const ProtocolAnchorFrame0::Data& record) override;

    ZLabel* plrLabel() const { return plrLabel_; }
    const HeadLabels& headLabels() const { return head_; }

protected:
    // Bytes 894 (role) and 893 (id) of the frame.
    NodeKey senderKeyOf(const ProtocolAnchorFrame0::Data& record) const override;

private:
    ZLabel* plrLabel_ = nullptr; // only with the diagnostics feature
    HeadLabels head_;
};

using WidgetAnchorFrame0Factory = FrameWindowFactory<WidgetAnchorFrame0>;

} // namespace Pellaron
