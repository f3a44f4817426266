#pragma once

#include "products/pellaron/displays/framewindowfactory.h"
#include "products/pellaron/displays/headlabels.h"
#include "products/pellaron/displays/widgetnodeframebase.h"
#include "products/pellaron/displays/widgettag.h"

namespace Pellaron {

// The window of node frame 4: the sender's local time, system time and
// voltage one below the other, one WidgetTag box per tag.
class WidgetNodeFrame4 : public WidgetNodeFrameBase<WidgetTag, ProtocolNodeFrame4::Data>
{
    Q_OBJECT
public:
    static const QSize kNodeSize; // 350 x 200

    WidgetNodeFrame4(const QSize& nodeSize, DataResourceItem* item, QWidget* parent);
    static DataWidgetBase* createWindow(DataResourceItem* item, QWidget* parent);

    QList<Record> takeAllDatas() override;
    void clearLabelData() override;
    void updateLabelData(const ProtocolNodeFrame4::Data& record) override;

    const HeadLabels& headLabels() const { return head_; }

private:
    HeadLabels head_;
};

using WidgetNodeFrame4Factory = FrameWindowFactory<WidgetNodeFrame4>;

} // namespace Pellaron
