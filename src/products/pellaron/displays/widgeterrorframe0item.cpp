/*
 * Creates the error window when its resource is generated and passes later updates on to it.
 */
#include "products/pellaron/displays/widgeterrorframe0item.h"

#include "products/pellaron/displays/widgeterrorframe0.h"

namespace Pellaron {

WidgetErrorFrame0Item::WidgetErrorFrame0Item(QObject* parent)
    : DecoderSpecialItem(parent)
{
}

WidgetErrorFrame0* WidgetErrorFrame0Item::window() const
{
    return window_;
}

void WidgetErrorFrame0Item::handleResourceGenerated()
{
    // A repeated call keeps the existing window, so its table and alert state survive.
    if (window_)
        return;
    window_ = new WidgetErrorFrame0(nullptr);
    window_->hide();
    adoptWindow(window_, window_->actionVisible());
}

void WidgetErrorFrame0Item::handleResourceUpdated()
{
    if (window_)
        window_->updateData();
}

} // namespace Pellaron
