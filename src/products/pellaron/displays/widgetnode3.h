#pragma once

#include "products/pellaron/displays/widgetrangenode.h"
#include "products/pellaron/protocols/protocolnodeframe3.h"

namespace Pellaron {

// The tile of a node in node frame 3: dis(m), fpRssi(dB) and rxRssi(dB).
class WidgetNode3 : public WidgetRangeNode<ProtocolNodeFrame3::Node_t>
{
    Q_OBJECT
public:
    explicit WidgetNode3(QWidget* parent);
};

} // namespace Pellaron
