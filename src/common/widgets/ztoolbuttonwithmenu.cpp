/*
 * Opens the menu when the left mouse button is released, after running the callable.
 */
#include "common/widgets/ztoolbuttonwithmenu.h"

#include <QMenu>
#include <QMouseEvent>

ZToolButtonWithMenu::ZToolButtonWithMenu(QMenu* menu, QWidget* parent, std::function<void()> beforeShow)
    : QToolButton(parent)
    , beforeShow_(std::move(beforeShow))
{
    setMenu(menu);
    setText(menu ? menu->title() : QString());
    // With DelayedPopup a short click does not open the menu by itself; mouseReleaseEvent does.
    setPopupMode(QToolButton::DelayedPopup);
    setObjectName(QStringLiteral("QToolButton_Without_menu_indicator"));
}

void ZToolButtonWithMenu::mouseReleaseEvent(QMouseEvent* event)
{
    QToolButton::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // Calling an empty std::function would throw.
    if (beforeShow_)
        beforeShow_();
    showMenu();
}
