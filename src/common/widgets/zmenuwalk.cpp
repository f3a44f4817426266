#include "common/widgets/zmenuwalk.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QWidgetAction>

namespace {

bool isPartOfAnother(const QWidget* widget)
{
    const QWidget* parent = widget->parentWidget();
    return parent && (qobject_cast<const QAbstractSpinBox*>(parent) || qobject_cast<const QComboBox*>(parent));
}

// -1 for a step up, 1 for a step down, 0 for another key.
int stepOf(const QKeyEvent* event)
{
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return 0;
    switch (event->key()) {
    case Qt::Key_Down:
    case Qt::Key_Tab:
        return 1;
    case Qt::Key_Up:
    case Qt::Key_Backtab:
        return -1;
    default:
        return 0;
    }
}

bool isEnter(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

// A box the user types into: a spin box, an editable combo box.
bool hasText(const QWidget* box)
{
    if (auto* spin = qobject_cast<const QAbstractSpinBox*>(box))
        return !spin->isReadOnly();
    auto* combo = qobject_cast<const QComboBox*>(box);
    return combo && combo->isEditable();
}

QString textOf(const QWidget* box)
{
    if (auto* spin = qobject_cast<const QAbstractSpinBox*>(box))
        return spin->text();
    auto* combo = qobject_cast<const QComboBox*>(box);
    return combo ? combo->currentText() : QString();
}

// A key that may change the text typed into a box.
bool editsText(const QKeyEvent* event)
{
    const QString text = event->text();
    if (!text.isEmpty() && text.at(0).isPrint()
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return true;
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)
        return true;
    for (QKeySequence::StandardKey edit : {QKeySequence::Paste, QKeySequence::Cut, QKeySequence::Undo,
                                           QKeySequence::Redo, QKeySequence::DeleteStartOfWord,
                                           QKeySequence::DeleteEndOfWord, QKeySequence::DeleteEndOfLine}) {
        if (event->matches(edit))
            return true;
    }
    return false;
}

} // namespace

ZMenuWalk::ZMenuWalk(QMenu* menu)
    : QObject(menu)
    , menu_(menu)
{
}

void ZMenuWalk::install(QMenu* menu)
{
    if (!menu || menu->findChild<ZMenuWalk*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    auto* walk = new ZMenuWalk(menu);
    menu->installEventFilter(walk);
    walk->watchBoxes();
}

void ZMenuWalk::watchBoxes()
{
    for (QAction* action : menu_->actions()) {
        auto* widgetAction = qobject_cast<QWidgetAction*>(action);
        QWidget* page = widgetAction ? widgetAction->defaultWidget() : nullptr;
        if (!page)
            continue;
        QList<QWidget*> widgets = page->findChildren<QWidget*>();
        widgets << page;
        for (QWidget* widget : widgets) {
            // installed once: a filter installed again moves to the front
            widget->removeEventFilter(this);
            widget->installEventFilter(this);
        }
    }
}

QList<QWidget*> ZMenuWalk::boxesAround(QWidget* widget) const
{
    for (QAction* action : menu_->actions()) {
        auto* widgetAction = qobject_cast<QWidgetAction*>(action);
        QWidget* page = widgetAction ? widgetAction->defaultWidget() : nullptr;
        if (!page || !widget || (page != widget && !page->isAncestorOf(widget)))
            continue;
        QList<QWidget*> boxes;
        QList<QWidget*> widgets{page};
        widgets << page->findChildren<QWidget*>();
        for (QWidget* candidate : widgets) {
            if ((candidate->focusPolicy() & Qt::TabFocus) && !candidate->focusProxy() && !isPartOfAnother(candidate)
                && candidate->isVisibleTo(page) && candidate->isEnabled())
                boxes << candidate;
        }
        return boxes;
    }
    return {};
}

QWidget* ZMenuWalk::boxOf(QWidget* widget) const
{
    if (!widget)
        return nullptr;
    QWidget* box = isPartOfAnother(widget) ? widget->parentWidget() : widget;
    return boxesAround(box).contains(box) ? box : nullptr;
}

void ZMenuWalk::step(QWidget* box, bool forward)
{
    const QList<QWidget*> boxes = boxesAround(box);
    const int at = boxes.indexOf(box);
    const int to = at + (forward ? 1 : -1);
    if (at >= 0 && to >= 0 && to < boxes.size()) {
        boxes.at(to)->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return;
    }
    // On to the next entry as the menu goes by its arrows, from the page's
    // entry (a menu opened again gives the focus back to its box while no
    // entry is active yet); into a page of boxes from below at its last box.
    for (QAction* action : menu_->actions()) {
        auto* page = qobject_cast<QWidgetAction*>(action);
        if (box && page && page->defaultWidget() && page->defaultWidget()->isAncestorOf(box)
            && menu_->activeAction() != action) {
            menu_->setActiveAction(action);
            box->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        }
    }
    // A page of boxes is entered here, the focus going at once to its first
    // box from above, to its last from below: the menu's arrow would hand it
    // to the page's first box on the way (a screen reader reads each).
    const auto boxesOf = [this](QAction* action) {
        auto* widgetAction = qobject_cast<QWidgetAction*>(action);
        return widgetAction && widgetAction->defaultWidget() ? boxesAround(widgetAction->defaultWidget())
                                                             : QList<QWidget*>();
    };
    QAction* next = entryAfter(menu_->activeAction(), forward);
    QList<QWidget*> entered = boxesOf(next);
    if (entered.isEmpty()) {
        QKeyEvent arrow(QEvent::KeyPress, forward ? Qt::Key_Down : Qt::Key_Up, Qt::NoModifier);
        passing_ = true;
        QCoreApplication::sendEvent(menu_, &arrow);
        passing_ = false;
        entered = boxesOf(menu_->activeAction());
    } else {
        menu_->setActiveAction(next);
    }
    if (entered.isEmpty()) {
        // an entry of its own: the menu takes the keys again
        if (!menu_->hasFocus())
            menu_->setFocus(Qt::PopupFocusReason);
        return;
    }
    (forward ? entered.first() : entered.last())->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

QAction* ZMenuWalk::entryAfter(QAction* from, bool forward) const
{
    const QList<QAction*> actions = menu_->actions();
    const int count = actions.size();
    const int at = actions.indexOf(from);
    for (int distance = 1; distance <= count; ++distance) {
        int index = at < 0 ? (forward ? distance - 1 : count - distance) : at + (forward ? distance : -distance);
        index = (index % count + count) % count;
        QAction* action = actions.at(index);
        if (!action->isSeparator() && action->isVisible() && action->isEnabled()
            && !menu_->actionGeometry(action).isNull())
            return action;
    }
    return nullptr;
}

bool ZMenuWalk::boxKey(QWidget* box, QWidget* receiver, QKeyEvent* event)
{
    const bool isButton = qobject_cast<QAbstractButton*>(box);
    if (editing_ == box) {
        if (isEnter(event) || event->key() == Qt::Key_Escape) {
            // The box takes Enter to end its edit; the menu never sees it.
            editing_ = nullptr;
            if (event->key() == Qt::Key_Escape)
                return true;
            passing_ = true;
            QCoreApplication::sendEvent(box->focusProxy() ? box->focusProxy() : box, event);
            passing_ = false;
            return true;
        }
        return false;
    }
    if (const int direction = stepOf(event)) {
        step(box, direction > 0);
        return true;
    }
    if (isEnter(event) || event->key() == Qt::Key_F2) {
        if (isButton)
            return isEnter(event);
        editing_ = box;
        return true;
    }
    if (isButton)
        return false;
    // A box passed by takes no key but one that types into it (which enters
    // it): the others are the menu's (Escape closes it, Home and End go to
    // its first and last entry), none changes the box. Space presses no box
    // (the menu would trigger the box's entry, a number box take it for
    // typing), nor does a key with Ctrl or Alt.
    if (event->key() == Qt::Key_Space)
        return true;
    if (hasText(box) && editsText(event)) {
        // typed into: the box is entered where its text changes
        const QString before = textOf(box);
        passing_ = true;
        QCoreApplication::sendEvent(receiver, event);
        passing_ = false;
        if (textOf(box) != before)
            editing_ = box;
        return true;
    }
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return true;
    passing_ = true;
    QCoreApplication::sendEvent(menu_, event);
    passing_ = false;
    return true;
}

bool ZMenuWalk::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in a box ends there, also when the box hands it on.
    if (watched == menu_ && event->type() == QEvent::KeyPress && isEnter(static_cast<QKeyEvent*>(event))
        && boxOf(QApplication::focusWidget()))
        return true;
    if (passing_)
        return false;
    switch (event->type()) {
    case QEvent::ActionAdded:
        if (watched == menu_)
            watchBoxes();
        break;
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched != menu_) {
            QWidget* box = boxOf(static_cast<QWidget*>(watched));
            return box && box->hasFocus() ? boxKey(box, static_cast<QWidget*>(watched), key) : false;
        }
        if (QWidget* box = boxOf(QApplication::focusWidget())) {
            // Handed on by a box that did not take it: the arrows walk on.
            if (const int direction = stepOf(key)) {
                step(box, direction > 0);
                return true;
            }
            return false;
        }
        if (const int direction = stepOf(key)) {
            step(nullptr, direction > 0);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonPress:
        if (watched != menu_) {
            if (QWidget* box = boxOf(static_cast<QWidget*>(watched)))
                editing_ = box;
        }
        break;
    case QEvent::FocusOut:
        if (editing_ && watched != menu_ && boxOf(static_cast<QWidget*>(watched)) == editing_
            && !editing_->hasFocus())
            editing_ = nullptr;
        break;
    default:
        break;
    }
    return false;
}
