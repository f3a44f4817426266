#include "common/widgets/zmenubutton.h"

#include <QEvent>
#include <QMenu>
#include <QShortcutEvent>

ZMenuButton::ZMenuButton(QWidget* parent)
    : QToolButton(parent)
{
    setPopupMode(QToolButton::InstantPopup);
}

bool ZMenuButton::event(QEvent* event)
{
    // The button's one shortcut: its menu opens where the focus is, unless
    // it is open already; an ambiguous key is handled as by any button.
    if (event->type() == QEvent::Shortcut && menu() && isEnabled()
        && !static_cast<QShortcutEvent*>(event)->isAmbiguous()) {
        if (!menu()->isVisible())
            showMenu();
        return true;
    }
    return QToolButton::event(event);
}
