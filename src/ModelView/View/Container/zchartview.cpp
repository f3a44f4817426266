#include "ModelView/View/Container/zchartview.h"

#include <QMouseEvent>

using namespace QtCharts;

ZChartView::ZChartView(QChart* chart, QWidget* parent)
    : QChartView(chart, parent)
{
}

void ZChartView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit mouseDoubleClicked(QPointF(event->pos()));
}

void ZChartView::mouseMoveEvent(QMouseEvent* event)
{
    emit mouseMoved(QPointF(event->pos()));
    QChartView::mouseMoveEvent(event);
}
