#include "common/widgets/zkeyboardaccess.h"

#include "common/widgets/zaccessiblebutton.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

namespace {

// The name given here to a widget (it follows its tool tip while the widget
// keeps it; a name the program gives it later stays).
const char* const kNamedHere = "zNamedByKeyboardAccess";
const char* const kOverflowButton = "qt_toolbar_ext_button";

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

// Whether a control in the area takes the focus by Tab (one in a scroll
// area within it counts: the inner area or its controls do).
bool holdsTabStop(const QScrollArea* area)
{
    const QWidget* content = area->widget();
    if (!content)
        return false;
    QList<QWidget*> widgets = content->findChildren<QWidget*>();
    widgets.prepend(const_cast<QWidget*>(content));
    for (const QWidget* widget : qAsConst(widgets)) {
        if (widget->window() == area->window() && widget->isVisibleTo(area) && widget->isEnabledTo(area)
            && ((widget->focusPolicy() & Qt::TabFocus) || qobject_cast<const QScrollArea*>(widget)))
            return true;
    }
    return false;
}

// A scroll area is a Tab stop of its own only while it holds none: then its
// keys scroll it.
void settle(QScrollArea* area)
{
    const Qt::FocusPolicy policy = holdsTabStop(area) ? Qt::NoFocus : Qt::StrongFocus;
    if (area->focusPolicy() != policy)
        area->setFocusPolicy(policy);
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

void ZKeyboardAccess::settleLater(QWidget* widget)
{
    for (QWidget* up = widget; up && !up->isWindow(); up = up->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(up);
        if (!area || unsettled_.contains(area))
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
    const QList<QPointer<QScrollArea>> areas = std::move(unsettled_);
    unsettled_.clear();
    for (const QPointer<QScrollArea>& area : areas) {
        if (area)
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
    // a control that comes, goes, shows, hides or is enabled
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
    case QEvent::EnabledChange:
    case QEvent::ParentChange:
    case QEvent::ChildRemoved:
        settleLater(widget);
        break;
    case QEvent::KeyPress: {
        // Tab finds every area settled
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && !unsettled_.isEmpty())
            settleScrollAreas();
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
