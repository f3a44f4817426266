#include "common/widgets/zmenubutton.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QShortcutEvent>

ZMenuButton::ZMenuButton(QWidget* parent)
    : QToolButton(parent)
{
    setPopupMode(QToolButton::InstantPopup);
    qApp->installEventFilter(this);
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

void ZMenuButton::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Down || event->key() == Qt::Key_Up)
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier
        && menu() && isEnabled()) {
        event->accept();
        showMenu();
        return;
    }
    QToolButton::keyPressEvent(event);
}

bool ZMenuButton::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && menu() && menu()->isVisible() && QApplication::activePopupWidget()
        && !shortcut().isEmpty()) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int pressed = int(key->modifiers() & ~Qt::KeypadModifier) | key->key();
        if (QKeySequence(pressed) == shortcut()) {
            // the menu with what it opened over it (a submenu, a box's list)
            while (QWidget* popup = QApplication::activePopupWidget()) {
                popup->hide();
                if (popup == menu() || popup->isVisible())
                    break;
            }
            return true;
        }
    }
    return QToolButton::eventFilter(watched, event);
}
