/*
 * Makes the window for node frame 0 once and passes later updates on to it.
 */
#include "products/pellaron/displays/widgetnodeframe0item.h"

#include "products/pellaron/displays/widgetnodeframe0.h"

namespace Pellaron {

WidgetNodeFrame0Item::WidgetNodeFrame0Item(QObject* parent)
    : DecoderSpecialItem(parent)
{
}

WidgetNodeFrame0* WidgetNodeFrame0Item::window() const
{
    return window_;
}

void WidgetNodeFrame0Item::handleResourceGenerated()
{
    // Keeps an existing window with its tiles; if it was destroyed, the QPointer is null and a new
    // one is made.
    if (window_)
        return;
    window_ = new WidgetNodeFrame0(WidgetNodeFrame0::kNodeSize, this, nullptr);
    window_->hide();
    adoptWindow(window_, window_->actionVisible());
}

void WidgetNodeFrame0Item::handleResourceUpdated()
{
    if (window_)
        window_->updateData();
}

} // namespace Pellaron
