#pragma once

#include <QAccessibleWidget>

class QAbstractButton;

// What a screen reader works a button with: its "Press" and, on a button
// that can be checked, its "Toggle" both click it, as the mouse does, so that whatever the program
// does on a click follows (a bare toggle would only move the check mark).
// Its name is its accessible name, else its own text as it reads (see
// readableText), else what names any widget (a label naming it, the title
// of the group box it stands in). A default push button tells so, and that
// Enter presses it.
class ZAccessibleButton : public QAccessibleWidget
{
public:
    explicit ZAccessibleButton(QAbstractButton* button);

    // The factory the program installs: this interface for a button
    // without a menu, none for other objects.
    static QAccessibleInterface* create(const QString& className, QObject* object);

    // A button's or an action's text as it reads: the "&" marking the
    // mnemonic is dropped, "&&" reads "&".
    static QString readableText(const QString& text);

    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

private:
    QAbstractButton* button() const;
};
