/*
 * Makes the pane at index 0 resizable only between a left press and its release; outside a drag it
 * keeps a fixed width.
 */
#include "ModelView/View/Container/chartcontainersplitterhandle.h"

#include "ModelView/View/Container/chartcontainersplitter.h"

#include <QMouseEvent>

ChartContainerSplitterHandle::ChartContainerSplitterHandle(Qt::Orientation orientation, ChartContainerSplitter* parent)
    : QSplitterHandle(orientation, parent)
    , chartSplitter_(parent)
{
}

void ChartContainerSplitterHandle::mousePressEvent(QMouseEvent* event)
{
    QSplitterHandle::mousePressEvent(event);
    if (event->button() != Qt::LeftButton || chartSplitter_->count() < 2)
        return;
    QWidget* left = chartSplitter_->widget(0);
    QWidget* right = chartSplitter_->widget(1);
    // The last release left the pane with a fixed width, which would block this drag, so both
    // limits are opened first.
    left->setMinimumWidth(0);
    left->setMaximumWidth(10000);
    // Setting the present widths again keeps the panes still when the limits go.
    chartSplitter_->setSizes({left->width(), right->width()});
}

void ChartContainerSplitterHandle::mouseReleaseEvent(QMouseEvent* event)
{
    QSplitterHandle::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || chartSplitter_->count() < 2)
        return;
    const int width = chartSplitter_->sizes().value(0);
    chartSplitter_->widget(0)->setFixedWidth(width);
    emit chartSplitter_->moveFinished(width);
}
