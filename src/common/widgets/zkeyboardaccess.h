#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

class QWidget;

// Keyboard reach and spoken names of the program's controls, applied to
// every widget as Qt polishes it:
// - tool-bar buttons take the focus by Tab (Qt gives them none), so every
//   tool-bar action is in the focus order;
// - a focusable control that has neither a text, an accessible name nor a
//   label naming it (a label's buddy) is named after its action's text, its
//   tool tip or its placeholder text; a tool bar's overflow button is named
//   "More tools";
// - Tab leaves a table or list (the arrows move within it) and a text pane
//   (also one the user types in: no tab character is typed), and passes a
//   tab bar without tabs; a scroll area
//   that holds a control taking the focus by Tab is no stop of its own (its
//   controls are), one that holds none but labels is, and its arrow and
//   page keys scroll it, an empty one is none; it follows its controls as
//   they come, go, show, hide or are enabled;
// - a control that gets the focus other than by a click is scrolled into
//   view in each scroll area around it, wherever the focus came from; not
//   one that gets back the focus it had as its window gets back the
//   keyboard (from another window, a message box, a pop-up) and the
//   program moved it nowhere meanwhile: the window stays where the user
//   scrolled it;
// - Tab and Shift+Tab follow the reading order of each window's layouts
//   (a grid's and a form's row by row, a box's from its start, the main
//   window's bars and areas top down and each row from the left), as the
//   window is activated and at each Tab; what a layout does not place
//   keeps its place in the focus chain;
// - a window activated without a focus gives it to its first control in
//   that order (not to an embedded window, see ZWindowHost);
// - a button's accessible "Press" and "Toggle" click it;
// - a scroll area tells a screen reader its children as they stand when it
//   asks, also by an index it was told before the area changed;
// - a line edit and a spin box tell the word and the sentence at any offset
//   (ZAccessibleTextField), a list, a table and a tree view no cell outside
//   them as they stand (ZAccessibleItemView).
// The names follow later tool-tip changes. GUI thread.
class ZKeyboardAccess : public QObject
{
    Q_OBJECT
public:
    // Installs the one filter on the application and applies it to the
    // widgets that exist already; later calls do nothing.
    static void install();

    // Applies the rules to one widget (install() does so for each).
    static void prepare(QWidget* widget);
    // The name a screen reader reads for a widget: its accessible name, a
    // button's own text, or the text of the label naming it; empty when
    // none.
    static QString spokenName(const QWidget* widget);
    // The widgets of the window that take the focus by Tab, in the reading
    // order of its layouts (hidden and disabled ones included).
    static QWidgetList stopsInReadingOrder(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ZKeyboardAccess(QObject* parent);

    // The scroll areas around the widget (and the widget, when it is one)
    // are settled once the events at hand are handled, or before a Tab.
    void settleLater(QWidget* widget);
    void settleScrollAreas();
    // Puts the window's focus chain into reading order.
    static void orderTabs(QWidget* window);
    static void giveFirstFocus(QWidget* window);

    // Held as objects: an area is looked at as one only while it is one,
    // not while it is destroyed.
    QList<QPointer<QObject>> unsettled_;
    bool settleQueued_ = false;
};
