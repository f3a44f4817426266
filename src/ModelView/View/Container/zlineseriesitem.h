#pragma once

#include <QGraphicsObject>
#include <QLineF>
#include <QPen>
#include <QPointer>
#include <QVector>

namespace QtCharts {
class QAbstractSeries;
class QChart;
class QLineSeries;
class QValueAxis;
} // namespace QtCharts

// Draws a line series of a 2-D chart with the raster painter in place of the
// chart's own line item. That item builds a stroked outline of the whole line
// for hit-testing each time the points change, which at every refresh of
// every line costs more than drawing it; nothing here asks a line for hits.
//
// The series keeps its points, pen, visibility and opacity and is not added
// to the chart. At each paint the points are mapped through the two axes'
// ranges onto the plot area and drawn as the chart draws them: segment by
// segment with the series' pen, clipped to the plot area, stacked with the
// chart's own series in the order they were added. A point that is not a
// finite number leaves a gap.
class ZLineSeriesItem : public QGraphicsObject
{
    Q_OBJECT
public:
    // A child of the chart, drawing the series against the two axes; it is
    // deleted with the series.
    ZLineSeriesItem(QtCharts::QLineSeries* series, QtCharts::QChart* chart, QtCharts::QValueAxis* axisX,
                    QtCharts::QValueAxis* axisY);

    // Whether a series of a 2-D chart is drawn by an item of this kind: a
    // line series where the series draw with the raster painter.
    static bool drawsSeries(const QtCharts::QAbstractSeries* series);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    void updatePlotArea(const QRectF& plotArea);
    void updateLook();
    // The part of the segment inside the rectangle, or false where none is.
    static bool clipSegment(QPointF& from, QPointF& to, const QRectF& rect);

    QPointer<QtCharts::QLineSeries> series_;
    QtCharts::QValueAxis* axisX_;
    QtCharts::QValueAxis* axisY_;
    QSizeF plotSize_;
    QPen pen_;
    // Reused from one paint to the next.
    QVector<QLineF> segments_;
};
