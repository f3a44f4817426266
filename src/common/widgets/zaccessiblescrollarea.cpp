/*
 * Presents the visible parts of a scroll area as accessible children. children() builds the list
 * anew from the widgets on each call, and counting, lookup by index, reverse lookup and hit
 * testing all draw on it, so they share one order. An index is therefore good only until a bar or
 * the corner widget is shown or hidden.
 */
#include "common/widgets/zaccessiblescrollarea.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

ZAccessibleScrollArea::ZAccessibleScrollArea(QAbstractScrollArea* area)
    : QAccessibleWidget(area, QAccessible::Client)
{
}

QAccessibleInterface* ZAccessibleScrollArea::create(const QString& className, QObject* object)
{
    // Qt asks with one class name after another up the inheritance chain, so a subclass without an
    // interface of its own arrives under one of these names. The cast alone would also catch a
    // text edit asked for under its own name.
    if (className != QLatin1String("QScrollArea") && className != QLatin1String("QAbstractScrollArea"))
        return nullptr;
    auto* area = qobject_cast<QAbstractScrollArea*>(object);
    return area ? new ZAccessibleScrollArea(area) : nullptr;
}

QAbstractScrollArea* ZAccessibleScrollArea::area() const
{
    return static_cast<QAbstractScrollArea*>(object());
}

bool ZAccessibleScrollArea::isValid() const
{
    return QAccessibleWidget::isValid() && area()->viewport();
}

// The order is viewport, horizontal bar, vertical bar, corner. With just the vertical bar shown,
// its container is child 1; once the horizontal one appears as well, it moves to 2.
QWidgetList ZAccessibleScrollArea::children() const
{
    QWidgetList children;
    QAbstractScrollArea* scrollArea = area();
    if (QWidget* viewport = scrollArea->viewport())
        children << viewport;
    // Each scroll bar stands in a container of its own, which the reader
    // reaches it through.
    for (const QScrollBar* bar : {scrollArea->horizontalScrollBar(), scrollArea->verticalScrollBar()}) {
        if (bar && bar->isVisible() && bar->parentWidget())
            children << bar->parentWidget();
    }
    if (QWidget* corner = scrollArea->cornerWidget(); corner && corner->isVisible())
        children << corner;
    return children;
}

int ZAccessibleScrollArea::childCount() const
{
    return children().size();
}

QAccessibleInterface* ZAccessibleScrollArea::child(int index) const
{
    // One list serves both the range check and the lookup; a second call could give another
    // length.
    const QWidgetList all = children();
    if (index < 0 || index >= all.size())
        return nullptr;
    return QAccessible::queryAccessibleInterface(all.at(index));
}

int ZAccessibleScrollArea::indexOfChild(const QAccessibleInterface* child) const
{
    // The widget test must come before the static cast below. A widget that is not in the list
    // gives -1 as well, from indexOf().
    if (!child || !child->object() || !child->object()->isWidgetType())
        return -1;
    return children().indexOf(static_cast<QWidget*>(child->object()));
}

QAccessibleInterface* ZAccessibleScrollArea::childAt(int x, int y) const
{
    if (!area()->isVisible())
        return nullptr;
    const QPoint point(x, y);
    for (QWidget* child : children()) {
        // The point is in screen coordinates, so each child's rectangle is moved there before the
        // test.
        if (QRect(child->mapToGlobal(QPoint(0, 0)), child->size()).contains(point))
            return QAccessible::queryAccessibleInterface(child);
    }
    return nullptr;
}
