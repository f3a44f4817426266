/*
 * Meets the item interface with empty bodies, since windows take no child nodes.
 */
#include "ModelView/View/Window/windowwidget.h"

void WindowWidget::insertItem(WindowItemInterface* item, int index)
{
    Q_UNUSED(item)
    Q_UNUSED(index)
}

void WindowWidget::removeItem(WindowItemInterface* item)
{
    Q_UNUSED(item)
}
