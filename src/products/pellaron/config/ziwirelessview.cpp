/*
 * Supplies the view's default behaviour: the two operations ignore their arguments, and show and
 * hide events pass through QWidget before visibilityChanged goes out, so listeners run after the
 * base handling.
 */
#include "products/pellaron/config/ziwirelessview.h"

#include <QHideEvent>
#include <QShowEvent>

namespace Pellaron {

ZIWirelessView::ZIWirelessView(QWidget* parent)
    : QWidget(parent)
{
}

void ZIWirelessView::handleCurrentRoleChanged(LPSMode /*mode*/, Role /*role*/)
{
}

void ZIWirelessView::findExistedNodes(int /*ms*/)
{
}

void ZIWirelessView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    emit visibilityChanged(true);
}

void ZIWirelessView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    emit visibilityChanged(false);
}

} // namespace Pellaron
