/*
 * Makes pane sizes change by dragging only: the press lifts the size limits of the panes beside
 * the handle, the base class does the dragging, and the release turns the sizes reached into new
 * limits.
 */
#include "common/widgets/fixedsplitterhandle.h"

#include <QMouseEvent>
#include <QSplitter>

FixedSplitterHandle::FixedSplitterHandle(Qt::Orientation orientation, QSplitter* parent)
    : QSplitterHandle(orientation, parent)
{
}

void FixedSplitterHandle::mousePressEvent(QMouseEvent* event)
{
    QSplitterHandle::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    QSplitter* owner = splitter();
    // Handle i lies between panes i-1 and i. Both must be freed, as a pane fixed by an earlier
    // release would block the drag.
    const int index = owner->indexOf(this);
    const bool horizontal = orientation() == Qt::Horizontal;
    for (QWidget* pane : {owner->widget(index - 1), owner->widget(index)}) {
        if (!pane)
            continue;
        if (horizontal) {
            pane->setMinimumWidth(0);
            pane->setMaximumWidth(kFreeMaximum);
        } else {
            pane->setMinimumHeight(0);
            pane->setMaximumHeight(kFreeMaximum);
        }
    }
}

void FixedSplitterHandle::mouseReleaseEvent(QMouseEvent* event)
{
    // The base class goes first because a splitter without opaque resizing moves its panes only on
    // release, and the sizes are read below.
    QSplitterHandle::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    QSplitter* owner = splitter();
    const int index = owner->indexOf(this);
    const bool horizontal = orientation() == Qt::Horizontal;
    auto fix = [horizontal](QWidget* pane) {
        if (!pane)
            return;
        if (horizontal)
            pane->setFixedWidth(pane->width());
        else
            pane->setFixedHeight(pane->height());
    };
    fix(owner->widget(index - 1));
    // With three panes, handle 1 fixes panes 0 and 1, but handle 2 fixes pane 1 alone: pane 2 must
    // be able to take up a change of the window's size.
    if (index != owner->count() - 1)
        fix(owner->widget(index));
}
