#pragma once

#include <QObject>
#include <QPointer>

class QAction;
class QKeyEvent;
class QMenu;
class QWidget;

// The arrow keys of a menu that holds boxes (spin boxes, combo boxes in a
// widget action): Down, Up, Tab and Backtab walk from entry to entry and
// from box to box, wrapping round as the menu does, and never change a box.
// A box is edited once entered: by Enter, F2, typing into it or a click;
// then the arrows are the box's until Enter ends the edit or the focus
// leaves it. A box only passed by takes no other key: those are the menu's
// (Escape, Home, End, a letter), so that no key changes a box the walk
// passes. Enter in a box never triggers an entry of the menu. GUI thread.
class ZMenuWalk : public QObject
{
    Q_OBJECT
public:
    // Lets the menu be walked so; the walk lives as long as the menu.
    static void install(QMenu* menu);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ZMenuWalk(QMenu* menu);

    void watchBoxes();
    // The boxes of the menu's widget action that holds the widget, in their
    // order; empty when it is in none.
    QList<QWidget*> boxesAround(QWidget* widget) const;
    // The box a widget is part of (the editor of a spin box is the box's).
    QWidget* boxOf(QWidget* widget) const;
    // One step from the box (or from the menu when null) on.
    void step(QWidget* box, bool forward);
    // The entry the menu's arrows go to from an entry (from none: the first
    // or the last): the next shown, enabled one, round the menu.
    QAction* entryAfter(QAction* from, bool forward) const;
    // A key pressed in a box (sent to receiver, the box or its editor).
    bool boxKey(QWidget* box, QWidget* receiver, QKeyEvent* event);

    QMenu* menu_;
    QPointer<QWidget> editing_;
    bool passing_ = false;
};
