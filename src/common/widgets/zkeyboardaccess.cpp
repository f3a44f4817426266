#include "common/widgets/zkeyboardaccess.h"

#include "common/widgets/zaccessiblebutton.h"
#include "common/widgets/zaccessibleitemview.h"
#include "common/widgets/zaccessiblescrollarea.h"
#include "common/widgets/zaccessibletextfield.h"
#include "common/widgets/zwindowhost.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSplitter>
#include <QTabBar>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <climits>

namespace {

// The name given here to a widget (it follows its tool tip while the widget
// keeps it; a name the program gives it later stays).
const char* const kNamedHere = "zNamedByKeyboardAccess";
const char* const kOverflowButton = "qt_toolbar_ext_button";
// A tab bar whose tab count its focus follows.
const char* const kTabsFollowed = "zTabsFollowedByKeyboardAccess";
// On a window: the control that had the focus as the window gave the
// keyboard away (to another window, a message box, a pop-up), while the
// focus stays where it was.
const char* const kFocusLeft = "zFocusLeftByKeyboardAccess";
// On a window's handle: the program's focus moves in it are followed.
const char* const kFocusMovesFollowed = "zFocusMovesFollowedByKeyboardAccess";

QString plain(const QString& text)
{
    QString result = Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
    // a picture in a rich text reads as nothing
    result.remove(QChar::ObjectReplacementCharacter);
    return result.simplified();
}

// A text that may mark a mnemonic (a button's, an action's), as it reads.
QString readable(const QString& text)
{
    return plain(ZAccessibleButton::readableText(text));
}

// The name the widget itself suggests: an action's text, a tool tip, a
// placeholder text.
QString suggestedName(const QWidget* widget)
{
    if (widget->objectName() == QLatin1String(kOverflowButton))
        return ZKeyboardAccess::tr("More tools");
    if (auto* button = qobject_cast<const QToolButton*>(widget)) {
        if (QAction* action = button->defaultAction()) {
            if (!readable(action->text()).isEmpty())
                return readable(action->text());
            if (!plain(action->toolTip()).isEmpty())
                return plain(action->toolTip());
        }
    }
    if (!plain(widget->toolTip()).isEmpty())
        return plain(widget->toolTip());
    if (auto* line = qobject_cast<const QLineEdit*>(widget))
        return plain(line->placeholderText());
    if (auto* text = qobject_cast<const QPlainTextEdit*>(widget))
        return plain(text->placeholderText());
    if (auto* text = qobject_cast<const QTextEdit*>(widget))
        return plain(text->placeholderText());
    return QString();
}

// What a scroll area holds, for the keyboard.
enum class Holding { Nothing, Labels, TabStop };

// Whether a control in the area takes the focus by Tab (one in a scroll
// area within it counts: the inner area or its controls do), else whether
// it shows anything at all.
Holding holdingOf(const QScrollArea* area)
{
    const QWidget* content = area->widget();
    if (!content)
        return Holding::Nothing;
    Holding holding = Holding::Nothing;
    const QList<QWidget*> widgets = content->findChildren<QWidget*>();
    for (const QWidget* widget : qAsConst(widgets)) {
        if (widget->window() != area->window() || !widget->isVisibleTo(area))
            continue;
        if (widget->isEnabledTo(area)
            && ((widget->focusPolicy() & Qt::TabFocus) || qobject_cast<const QScrollArea*>(widget)))
            return Holding::TabStop;
        holding = Holding::Labels;
    }
    if (content->focusPolicy() & Qt::TabFocus && content->isEnabledTo(area))
        return Holding::TabStop;
    return holding;
}

// A scroll area is a Tab stop of its own only while it holds none but
// shows something (labels): then its keys scroll it. An empty one (a list
// without items) is nothing to stop at.
void settle(QScrollArea* area)
{
    const Qt::FocusPolicy policy = holdingOf(area) == Holding::Labels ? Qt::StrongFocus : Qt::NoFocus;
    if (area->focusPolicy() != policy)
        area->setFocusPolicy(policy);
}

// Scrolls each scroll area around the control that got the focus so that
// it shows it, the innermost first (an outer area then shows where the
// inner one scrolled to). The control is the one whose part has the focus
// (a spin box, not its editor).
void scrollIntoView(QWidget* focus)
{
    QWidget* control = focus;
    while (control->parentWidget() && !control->isWindow() && control->parentWidget()->focusProxy() == control)
        control = control->parentWidget();
    for (QWidget* up = control->parentWidget(); up && !up->isWindow(); up = up->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(up);
        if (area && area->widget() && area->widget()->isAncestorOf(control))
            area->ensureWidgetVisible(control);
    }
}

// Qt gives the focus back to the control that had it as its window has the
// keyboard again (from another window) or a pop-up closes.
bool givesFocusBack(Qt::FocusReason reason)
{
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

// Notes the control that has the focus as its window gives the keyboard
// away. The note goes once the program moves the window's focus while the
// window is without the keyboard (no focus event tells that), even to the
// same control: the control the focus is given to then is shown.
void noteFocusLeft(QWidget* focus)
{
    QWidget* window = focus->window();
    window->setProperty(kFocusLeft, QVariant::fromValue(QPointer<QWidget>(focus)));
    QWindow* handle = window->windowHandle();
    if (!handle || handle->property(kFocusMovesFollowed).toBool())
        return;
    handle->setProperty(kFocusMovesFollowed, true);
    QObject::connect(handle, &QWindow::focusObjectChanged, window, [window] {
        if (!window->isActiveWindow() && window->property(kFocusLeft).isValid())
            window->setProperty(kFocusLeft, QVariant());
    });
}

// Whether the focus comes back to the control that had it as its window
// gave the keyboard away, unmoved since; the note is gone with any focus
// the window gets.
bool takeFocusBack(QWidget* focus, Qt::FocusReason reason)
{
    QWidget* window = focus->window();
    const QVariant left = window->property(kFocusLeft);
    if (!left.isValid())
        return false;
    window->setProperty(kFocusLeft, QVariant());
    return givesFocusBack(reason) && left.value<QPointer<QWidget>>() == focus;
}

// The widgets a layout holds (those in layouts within it included), in
// the order they read: a grid's and a form's row by row, a box's from its
// start.
void appendLaidOut(QLayout* layout, QWidgetList* widgets)
{
    struct Placed
    {
        int row;
        int column;
        QLayoutItem* item;
    };
    QVector<Placed> items;
    auto* grid = qobject_cast<QGridLayout*>(layout);
    auto* form = qobject_cast<QFormLayout*>(layout);
    for (int i = 0; i < layout->count(); ++i) {
        int row = i;
        int column = 0;
        if (grid) {
            int rowSpan = 0;
            int columnSpan = 0;
            grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        } else if (form) {
            QFormLayout::ItemRole role = QFormLayout::LabelRole;
            form->getItemPosition(i, &row, &role);
            column = int(role);
        }
        items.append(Placed{row, column, layout->itemAt(i)});
    }
    std::stable_sort(items.begin(), items.end(), [](const Placed& a, const Placed& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    auto* box = qobject_cast<QBoxLayout*>(layout);
    if (box && (box->direction() == QBoxLayout::RightToLeft || box->direction() == QBoxLayout::BottomToTop))
        std::reverse(items.begin(), items.end());
    for (const Placed& placed : qAsConst(items)) {
        if (QWidget* widget = placed.item->widget())
            widgets->append(widget);
        else if (QLayout* inner = placed.item->layout())
            appendLaidOut(inner, widgets);
    }
}

// The child widgets of a widget in the order they read: the main window's
// bars and areas as they stand (top down, each row from the left), a
// splitter's panes in turn, those in its layout as the layout reads; the
// others (placed by their parent itself) where the focus chain has them.
QWidgetList childrenInReadingOrder(QWidget* parent, const QHash<QWidget*, int>& chain)
{
    QWidgetList children;
    for (QObject* object : parent->children()) {
        if (object->isWidgetType() && !static_cast<QWidget*>(object)->isWindow())
            children << static_cast<QWidget*>(object);
    }
    // where in the chain the child or the first of its widgets is
    const auto chainPlace = [&chain](QWidget* child) {
        int place = chain.value(child, INT_MAX);
        for (QWidget* inside : child->findChildren<QWidget*>())
            place = qMin(place, chain.value(inside, INT_MAX));
        return place;
    };
    QWidgetList ordered;
    if (qobject_cast<QMainWindow*>(parent)) {
        ordered = children;
        std::stable_sort(ordered.begin(), ordered.end(), [](QWidget* a, QWidget* b) {
            return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
        });
        return ordered;
    }
    if (auto* splitter = qobject_cast<QSplitter*>(parent)) {
        for (int i = 0; i < splitter->count(); ++i)
            ordered << splitter->widget(i);
    } else if (QLayout* layout = parent->layout()) {
        appendLaidOut(layout, &ordered);
    }
    // only its own children, each once
    QWidgetList placed;
    for (QWidget* widget : qAsConst(ordered)) {
        if (children.contains(widget) && !placed.contains(widget))
            placed << widget;
    }
    QVector<QPair<int, QWidget*>> rest;
    for (QWidget* child : qAsConst(children)) {
        if (!placed.contains(child))
            rest.append(qMakePair(chainPlace(child), child));
    }
    std::stable_sort(rest.begin(), rest.end(),
                     [](const QPair<int, QWidget*>& a, const QPair<int, QWidget*>& b) { return a.first < b.first; });
    for (const auto& child : qAsConst(rest))
        placed << child.second;
    return placed;
}

bool takesTab(const QWidget* widget)
{
    return widget->focusPolicy() & Qt::TabFocus;
}

void appendStops(QWidget* widget, const QHash<QWidget*, int>& chain, QWidgetList* stops)
{
    for (QWidget* child : childrenInReadingOrder(widget, chain)) {
        if (takesTab(child))
            stops->append(child);
        // a control whose focus goes to a part of it (a spin box's editor)
        // is one stop: its parts move with it
        QWidget* proxy = child->focusProxy();
        if (proxy && child->isAncestorOf(proxy))
            continue;
        appendStops(child, chain, stops);
    }
}

// The focus chain of the window from the window on.
QHash<QWidget*, int> chainOf(QWidget* window)
{
    QHash<QWidget*, int> chain;
    int place = 0;
    QWidget* widget = window;
    do {
        chain.insert(widget, place++);
        widget = widget->nextInFocusChain();
    } while (widget && widget != window && !chain.contains(widget));
    return chain;
}

ZKeyboardAccess* theFilter = nullptr;

} // namespace

ZKeyboardAccess::ZKeyboardAccess(QObject* parent)
    : QObject(parent)
{
}

void ZKeyboardAccess::install()
{
    if (theFilter || !qApp)
        return;
    theFilter = new ZKeyboardAccess(qApp);
    qApp->installEventFilter(theFilter);
    QAccessible::installFactory(&ZAccessibleButton::create);
    QAccessible::installFactory(&ZAccessibleScrollArea::create);
    QAccessible::installFactory(&ZAccessibleTextField::create);
    QAccessible::installFactory(&ZAccessibleItemView::create);
    for (QWidget* widget : QApplication::allWidgets()) {
        if (widget->testAttribute(Qt::WA_WState_Polished))
            prepare(widget);
    }
}

QString ZKeyboardAccess::spokenName(const QWidget* widget)
{
    if (!widget->accessibleName().isEmpty())
        return widget->accessibleName();
    // A button's own text comes before a label's (the title of the group
    // box it stands in names the group, not the button).
    auto* button = qobject_cast<const QAbstractButton*>(widget);
    if (button && !readable(button->text()).isEmpty())
        return readable(button->text());
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(widget));
    if (accessible) {
        const auto labels = accessible->relations(QAccessible::Label);
        for (const auto& label : labels) {
            if (label.first && !plain(label.first->text(QAccessible::Name)).isEmpty())
                return plain(label.first->text(QAccessible::Name));
        }
    }
    return QString();
}

void ZKeyboardAccess::prepare(QWidget* widget)
{
    if (qobject_cast<QToolButton*>(widget) && qobject_cast<QToolBar*>(widget->parentWidget())
        && widget->focusPolicy() == Qt::NoFocus)
        widget->setFocusPolicy(Qt::TabFocus);
    // Tab moves on from a table, the arrows move within it.
    if (auto* view = qobject_cast<QAbstractItemView*>(widget))
        view->setTabKeyNavigation(false);
    // A tab bar is a stop while it has tabs (it reads as the tab it is on).
    if (auto* bar = qobject_cast<QTabBar*>(widget)) {
        if (!bar->property(kTabsFollowed).toBool()) {
            bar->setProperty(kTabsFollowed, true);
            const Qt::FocusPolicy policy = bar->focusPolicy();
            const auto follow = [bar, policy] { bar->setFocusPolicy(bar->count() > 0 ? policy : Qt::NoFocus); };
            QObject::connect(bar, &QTabBar::currentChanged, bar, follow);
            follow();
        }
    }
    // Tab moves on from a text pane, also one the user types in (a tab
    // character would keep the keyboard there).
    if (auto* text = qobject_cast<QPlainTextEdit*>(widget))
        text->setTabChangesFocus(true);
    else if (auto* text = qobject_cast<QTextEdit*>(widget))
        text->setTabChangesFocus(true);
    // Tab goes to the controls of a scroll area, or to it where it holds none.
    if (auto* area = qobject_cast<QScrollArea*>(widget))
        settle(area);
    if (!(widget->focusPolicy() & Qt::TabFocus))
        return;
    const bool namedHere = !widget->accessibleName().isEmpty()
        && widget->property(kNamedHere).toString() == widget->accessibleName();
    if (!namedHere && !spokenName(widget).isEmpty())
        return;
    const QString name = suggestedName(widget);
    if (name.isEmpty() || name == widget->accessibleName())
        return;
    widget->setAccessibleName(name);
    widget->setProperty(kNamedHere, name);
}

QWidgetList ZKeyboardAccess::stopsInReadingOrder(QWidget* window)
{
    QWidgetList stops;
    if (window)
        appendStops(window, chainOf(window), &stops);
    return stops;
}

void ZKeyboardAccess::orderTabs(QWidget* window)
{
    // (a pop-up's keys are its own)
    if (!window || window->windowType() == Qt::Popup)
        return;
    const QHash<QWidget*, int> chain = chainOf(window);
    QWidgetList stops;
    appendStops(window, chain, &stops);
    // as the chain has them now
    QWidgetList current = stops;
    std::stable_sort(current.begin(), current.end(),
                     [&chain](QWidget* a, QWidget* b) { return chain.value(a, INT_MAX) < chain.value(b, INT_MAX); });
    if (current == stops)
        return;
    for (int i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops.at(i - 1), stops.at(i));
}

void ZKeyboardAccess::giveFirstFocus(QWidget* window)
{
    if (window->focusWidget())
        return;
    for (QWidget* stop : stopsInReadingOrder(window)) {
        if (stop->isVisibleTo(window) && stop->isEnabled() && !ZWindowHost::isHostedContainer(stop)) {
            stop->setFocus(Qt::ActiveWindowFocusReason);
            return;
        }
    }
}

void ZKeyboardAccess::settleLater(QWidget* widget)
{
    for (QWidget* up = widget; up && !up->isWindow(); up = up->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(up);
        if (!area || unsettled_.contains(QPointer<QObject>(area)))
            continue;
        if (area == widget || (area->widget() && (area->widget() == widget || area->widget()->isAncestorOf(widget))))
            unsettled_ << area;
    }
    if (unsettled_.isEmpty() || settleQueued_)
        return;
    settleQueued_ = true;
    QMetaObject::invokeMethod(this, &ZKeyboardAccess::settleScrollAreas, Qt::QueuedConnection);
}

void ZKeyboardAccess::settleScrollAreas()
{
    settleQueued_ = false;
    const QList<QPointer<QObject>> areas = std::move(unsettled_);
    unsettled_.clear();
    for (const QPointer<QObject>& object : areas) {
        // (qobject_cast: no longer one while it is destroyed)
        if (auto* area = qobject_cast<QScrollArea*>(object.data()))
            settle(area);
    }
}

bool ZKeyboardAccess::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    auto* widget = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::Polish:
        prepare(widget);
        settleLater(widget);
        break;
    case QEvent::ToolTipChange:
        prepare(widget);
        break;
    case QEvent::FocusIn: {
        // A control the keyboard or the program gave the focus is shown,
        // wherever the focus came from (a scroll area follows Tab between
        // its own controls only); one clicked is where the user sees it,
        // and one that gets back the focus it had as its window gets back
        // the keyboard stays where the user scrolled since.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (!takeFocusBack(widget, reason) && reason != Qt::MouseFocusReason)
            scrollIntoView(widget);
        break;
    }
    case QEvent::FocusOut:
        if (givesFocusBack(static_cast<QFocusEvent*>(event)->reason()))
            noteFocusLeft(widget);
        break;
    // a control that comes, goes, shows, hides or is enabled
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
    case QEvent::EnabledChange:
    case QEvent::ParentChange:
    case QEvent::ChildRemoved:
        settleLater(widget);
        break;
    case QEvent::KeyPress: {
        // Tab finds every area settled, and the stops in reading order
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            if (!unsettled_.isEmpty())
                settleScrollAreas();
            orderTabs(widget->window());
        }
        break;
    }
    case QEvent::WindowActivate:
        // before the window's first focus is chosen (a pop-up's keys are
        // its own)
        if (widget->isWindow() && widget->windowType() != Qt::Popup) {
            if (!unsettled_.isEmpty())
                settleScrollAreas();
            orderTabs(widget);
            giveFirstFocus(widget);
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
