#pragma once

#include "products/pellaron/displays/widgetnodebase.h"
#include "products/pellaron/protocols/protocolanchorframe0.h"

namespace Pellaron {

class WidgetArray;
class WidgetVector3D;

// The tile of an anchor in anchor frame 0: its position pos(m) and its eight
// distances dis(m).
class WidgetAnchor0 : public WidgetNodeBase<ProtocolAnchorFrame0::Node_t>
{
    Q_OBJECT
public:
    explicit WidgetAnchor0(QWidget* parent);

    // The position and distances of the last entry.
    void handleFlush(const QList<Data>& records) override;

    WidgetVector3D* posWidget() const { return posWidget_; }
    WidgetArray* disArray() const { return disArray_; }

private:
    WidgetVector3D* posWidget_;
    WidgetArray* disArray_;
};

} // namespace Pellaron
