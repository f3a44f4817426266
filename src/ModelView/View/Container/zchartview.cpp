#include "ModelView/View/Container/zchartview.h"

#include <QGraphicsLineItem>
#include <QGraphicsScene>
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

void ZChartView::paintEvent(QPaintEvent* event)
{
    // The chart makes its lines as its axes need them: new ones are cached
    // on the first paint they take part in.
    if (QGraphicsScene* chartScene = scene()) {
        const QList<QGraphicsItem*> items = chartScene->items();
        for (QGraphicsItem* item : items) {
            if (item->type() == QGraphicsLineItem::Type && item->cacheMode() == QGraphicsItem::NoCache)
                item->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
        }
    }
    QChartView::paintEvent(event);
}
