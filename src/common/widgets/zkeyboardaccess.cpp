#include "common/widgets/zkeyboardaccess.h"

#include "common/widgets/zaccessiblebutton.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QEvent>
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

} // namespace

ZKeyboardAccess::ZKeyboardAccess(QObject* parent)
    : QObject(parent)
{
}

void ZKeyboardAccess::install()
{
    static ZKeyboardAccess* filter = nullptr;
    if (filter || !qApp)
        return;
    filter = new ZKeyboardAccess(qApp);
    qApp->installEventFilter(filter);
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
    // A scroll area only holds controls: Tab goes to them, not to it.
    if (qobject_cast<QScrollArea*>(widget))
        widget->setFocusPolicy(Qt::NoFocus);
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

bool ZKeyboardAccess::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Polish:
    case QEvent::ToolTipChange:
        if (watched->isWidgetType())
            prepare(static_cast<QWidget*>(watched));
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
