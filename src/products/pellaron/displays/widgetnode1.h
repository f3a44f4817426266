#pragma once

#include "products/pellaron/displays/widgetnodebase.h"
#include "products/pellaron/protocols/protocolnodeframe1.h"

namespace Pellaron {

class WidgetVector3D;

// The tile of a node in node frame 1: its position pos(m).
class WidgetNode1 : public WidgetNodeBase<ProtocolNodeFrame1::Node_t>
{
    Q_OBJECT
public:
    explicit WidgetNode1(QWidget* parent);

    // The position of the last entry.
    void handleFlush(const QList<Data>& records) override;

    WidgetVector3D* posWidget() const { return posWidget_; }

private:
    WidgetVector3D* posWidget_;
};

} // namespace Pellaron
