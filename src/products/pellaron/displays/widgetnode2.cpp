/*
 * Adds nothing to WidgetRangeNode but frame 2's node type.
 */
#include "products/pellaron/displays/widgetnode2.h"

namespace Pellaron {

WidgetNode2::WidgetNode2(QWidget* parent)
    : WidgetRangeNode(parent)
{
}

} // namespace Pellaron
