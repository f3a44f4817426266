#pragma once

#include "products/pellaron/displays/widgetrangenode.h"
#include "products/pellaron/protocols/protocolnodeframe2.h"

namespace Pellaron {

// The tile of a node in node frame 2: dis(m), fpRssi(dB) and rxRssi(dB).
class WidgetNode2 : public WidgetRangeNode<ProtocolNodeFrame2::Node_t>
{
    Q_OBJECT
public:
    explicit WidgetNode2(QWidget* parent);
};

} // namespace Pellaron
