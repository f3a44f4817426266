/*
 * Describes menu-less buttons to accessibility clients and carries out the actions they ask for.
 * create() decides which buttons get the interface. After that the role, state, text and actions
 * are read from the live button on each call, so no copy can go stale when the button changes.
 * What is not answered here falls through to QAccessibleWidget.
 */
#include "common/widgets/zaccessiblebutton.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QKeySequence>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace {

// As Qt tells them: a button that can be checked is a check box.
QAccessible::Role roleOf(const QAbstractButton* button)
{
    // Radio buttons come first because they are checkable as well: the next test would turn them
    // into check boxes.
    if (qobject_cast<const QRadioButton*>(button))
        return QAccessible::RadioButton;
    if (qobject_cast<const QCheckBox*>(button) || button->isCheckable())
        return QAccessible::CheckBox;
    return QAccessible::Button;
}

} // namespace

ZAccessibleButton::ZAccessibleButton(QAbstractButton* button)
    : QAccessibleWidget(button, roleOf(button))
{
}

// Walks the text once and copies all but the marking ampersands. "Save && E&xit" gives "Save &
// Exit": at the pair, ++i steps onto the second "&" and copies it, while the single one is skipped
// and "x" follows as usual. A lone "&" at the very end is dropped; the bound on i + 1 keeps the
// look ahead inside the text.
QString ZAccessibleButton::readableText(const QString& text)
{
    QString readable;
    readable.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&')) {
            readable += text.at(i);
            continue;
        }
        // "&&" is one "&"; a single one marks the next character
        if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&'))
            readable += text.at(++i);
    }
    return readable;
}

QAccessibleInterface* ZAccessibleButton::create(const QString&, QObject* object)
{
    // Every button without a menu: it may be made checkable after its
    // interface was asked for (a change of its text asks for it).
    auto* button = qobject_cast<QAbstractButton*>(object);
    // A null object ends here too, as qobject_cast gives null for it.
    if (!button)
        return nullptr;
    if (auto* push = qobject_cast<QPushButton*>(button); push && push->menu())
        return nullptr;
    if (auto* tool = qobject_cast<QToolButton*>(button)) {
        // a tool bar's extension button and menu buttons keep Qt's own
        if (tool->menu() || (tool->defaultAction() && tool->defaultAction()->menu())
            || tool->objectName() == QLatin1String("qt_toolbar_ext_button"))
            return nullptr;
    }
    return new ZAccessibleButton(button);
}

QAbstractButton* ZAccessibleButton::button() const
{
    // The static cast holds because the constructor takes nothing but a QAbstractButton.
    return static_cast<QAbstractButton*>(object());
}

// Worked out afresh, since the role handed to the base class at construction is out of date once
// the button is made checkable.
QAccessible::Role ZAccessibleButton::role() const
{
    return roleOf(button());
}

QAccessible::State ZAccessibleButton::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    QAbstractButton* b = button();
    state.checkable = b->isCheckable();
    state.checked = b->isChecked();
    state.pressed = b->isDown();
    // isChecked() is true for a partially checked box as well, so the third state needs its own
    // flag.
    if (auto* box = qobject_cast<QCheckBox*>(b))
        state.checkStateMixed = box->checkState() == Qt::PartiallyChecked;
    if (auto* push = qobject_cast<QPushButton*>(b))
        state.defaultButton = push->isDefault();
    return state;
}

// Leaves the text empty for whatever it has no answer to, and the last line then asks the base
// class. That covers the other kinds of text, a button without name or label, and a label without
// a mnemonic.
QString ZAccessibleButton::text(QAccessible::Text t) const
{
    QString text;
    if (t == QAccessible::Name) {
        text = widget()->accessibleName();
        if (text.isEmpty())
            text = readableText(button()->text());
    } else if (t == QAccessible::Accelerator) {
        // Enter presses a default button; else its mnemonic does
        auto* push = qobject_cast<QPushButton*>(button());
        text = push && push->isDefault() ? QKeySequence(Qt::Key_Enter).toString(QKeySequence::NativeText)
                                         : QKeySequence::mnemonic(button()->text()).toString(QKeySequence::NativeText);
    }
    return text.isEmpty() ? QAccessibleWidget::text(t) : text;
}

QStringList ZAccessibleButton::actionNames() const
{
    // A plain button offers Press, a check box Toggle and Press, a radio button Toggle alone. A
    // disabled button keeps just what the base class lists.
    QStringList names;
    if (widget()->isEnabled()) {
        if (button()->isCheckable())
            names << toggleAction();
        if (role() != QAccessible::RadioButton)
            names << pressAction();
    }
    return names + QAccessibleWidget::actionNames();
}

void ZAccessibleButton::doAction(const QString& actionName)
{
    // This stops the base class's actions too; click() by itself already does nothing on a
    // disabled button.
    if (!widget()->isEnabled())
        return;
    if (actionName == pressAction() || actionName == toggleAction())
        button()->click();
    else
        QAccessibleWidget::doAction(actionName);
}

QStringList ZAccessibleButton::keyBindingsForAction(const QString& actionName) const
{
    // The shortcut is told for Press alone; Toggle goes to the base class. toString() gives the
    // portable spelling here, whereas text() asks for the native one.
    if (actionName == pressAction() && !button()->shortcut().isEmpty())
        return {button()->shortcut().toString()};
    return QAccessibleWidget::keyBindingsForAction(actionName);
}
