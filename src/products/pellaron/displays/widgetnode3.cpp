/*
 * Adds nothing to WidgetRangeNode but frame 3's node type.
 */
#include "products/pellaron/displays/widgetnode3.h"

namespace Pellaron {

WidgetNode3::WidgetNode3(QWidget* parent)
    : WidgetRangeNode(parent)
{
}

} // namespace Pellaron
