#pragma once

#include <QAccessibleWidget>
#include <QWidgetList>

class QAbstractScrollArea;

// What a screen reader reads a scroll area as (a QScrollArea, a chart's
// graphics view, any other area without an interface of its own): its
// viewport, each scroll bar shown (in the container Qt keeps it in) and the
// corner widget shown, as Qt tells them. Its children come and go as the
// content grows and shrinks (a value that gets wider shows a scroll bar):
// a reader that asks for a child by an index it was told before is given
// the child there now, or none. (Qt's own interface of a scroll area looks
// such an index up unchecked, and hands the bridge whatever lies past the
// end of its list.)
class ZAccessibleScrollArea : public QAccessibleWidget
{
public:
    explicit ZAccessibleScrollArea(QAbstractScrollArea* area);

    // The factory the program installs: this interface where Qt would give
    // a scroll area its own (the class names "QScrollArea" and
    // "QAbstractScrollArea": areas with an interface of their own, a text
    // edit, an item view, are given theirs before); none for other objects.
    static QAccessibleInterface* create(const QString& className, QObject* object);

    bool isValid() const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

private:
    QAbstractScrollArea* area() const;
    // The children in their order, as they stand now.
    QWidgetList children() const;
};
