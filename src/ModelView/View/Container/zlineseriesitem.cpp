#include "ModelView/View/Container/zlineseriesitem.h"

#include "ModelView/View/chartrendering.h"

#include <QPainter>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <cmath>

using namespace QtCharts;

namespace {

// Where the chart stacks its own series: above the plot area's background,
// the grid and the axes, below the legend.
constexpr qreal kSeriesZValue = 4;

} // namespace

ZLineSeriesItem::ZLineSeriesItem(QLineSeries* series, QChart* chart, QValueAxis* axisX, QValueAxis* axisY)
    : QGraphicsObject(chart)
    , series_(series)
    , axisX_(axisX)
    , axisY_(axisY)
{
    setZValue(kSeriesZValue);
    // The series' resource may go before the chart: the line goes with it.
    connect(series, &QObject::destroyed, this, [this] { delete this; });
    const auto repaint = [this] { update(); };
    connect(series, &QXYSeries::pointsReplaced, this, repaint);
    connect(series, &QXYSeries::pointReplaced, this, repaint);
    connect(series, &QXYSeries::pointAdded, this, repaint);
    connect(series, &QXYSeries::pointRemoved, this, repaint);
    connect(series, &QXYSeries::pointsRemoved, this, repaint);
    connect(series, &QXYSeries::penChanged, this, &ZLineSeriesItem::updateLook);
    connect(series, &QAbstractSeries::visibleChanged, this, &ZLineSeriesItem::updateLook);
    connect(series, &QAbstractSeries::opacityChanged, this, &ZLineSeriesItem::updateLook);
    connect(axisX, &QValueAxis::rangeChanged, this, repaint);
    connect(axisY, &QValueAxis::rangeChanged, this, repaint);
    connect(chart, &QChart::plotAreaChanged, this, &ZLineSeriesItem::updatePlotArea);
    updatePlotArea(chart->plotArea());
    updateLook();
}

bool ZLineSeriesItem::drawsSeries(const QAbstractSeries* series)
{
    return series->type() == QAbstractSeries::SeriesTypeLine && !ChartRendering::seriesUseOpenGL();
}

void ZLineSeriesItem::updatePlotArea(const QRectF& plotArea)
{
    prepareGeometryChange();
    setPos(plotArea.topLeft());
    plotSize_ = plotArea.size();
}

void ZLineSeriesItem::updateLook()
{
    if (!series_)
        return;
    const QPen pen = series_->pen();
    if (pen.widthF() != pen_.widthF())
        prepareGeometryChange();
    pen_ = pen;
    setOpacity(series_->opacity());
    setVisible(series_->isVisible());
    update();
}

QRectF ZLineSeriesItem::boundingRect() const
{
    const qreal margin = qMax<qreal>(pen_.widthF(), 1) + 1;
    return QRectF(QPointF(0, 0), plotSize_).adjusted(-margin, -margin, margin, margin);
}

bool ZLineSeriesItem::clipSegment(QPointF& from, QPointF& to, const QRectF& rect)
{
    // Liang and Barsky: the segment as from + t (to - from), t cut to the
    // part within each edge.
    const double dx = to.x() - from.x();
    const double dy = to.y() - from.y();
    if (!std::isfinite(dx) || !std::isfinite(dy))
        return false;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {from.x() - rect.left(), rect.right() - from.x(), from.y() - rect.top(),
                         rect.bottom() - from.y()};
    double t0 = 0;
    double t1 = 1;
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = qMax(t0, t);
        else
            t1 = qMin(t1, t);
        if (t0 > t1)
            return false;
    }
    const QPointF start = from;
    // A far end is cut on an edge; bounding keeps it there where its
    // coordinates are too large for the sum to be exact.
    const auto inside = [&rect](double x, double y) {
        return QPointF(qBound(rect.left(), x, rect.right()), qBound(rect.top(), y, rect.bottom()));
    };
    if (t0 > 0)
        from = inside(start.x() + t0 * dx, start.y() + t0 * dy);
    if (t1 < 1)
        to = inside(start.x() + t1 * dx, start.y() + t1 * dy);
    return true;
}

void ZLineSeriesItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    Q_UNUSED(option)
    Q_UNUSED(widget)
    if (!series_ || pen_.style() == Qt::NoPen)
        return;
    const QVector<QPointF> points = series_->pointsVector();
    const double minX = axisX_->min();
    const double minY = axisY_->min();
    const double width = plotSize_.width();
    const double height = plotSize_.height();
    if (points.size() < 2 || !(axisX_->max() > minX) || !(axisY_->max() > minY) || width <= 0 || height <= 0)
        return;
    const double scaleX = width / (axisX_->max() - minX);
    const double scaleY = height / (axisY_->max() - minY);

    // The plot area, half a pixel more where its edges fall between pixels
    // so that a line along an edge is drawn, never reaching beyond it.
    QRectF clip(QPointF(0, 0), plotSize_);
    const qreal x1 = pos().x() - int(pos().x());
    const qreal y1 = pos().y() - int(pos().y());
    const qreal x2 = (width + 0.5) - int(width + 0.5);
    const qreal y2 = (height + 0.5) - int(height + 0.5);
    clip.adjust(-x1, -y1, qMax(x1, x2), qMax(y1, y2));
    // Segments are cut a little outside it, where their ends (a square cap
    // each) cannot be seen: a value far off the axis reaches the painter as
    // a line of the plot area's size.
    const qreal margin = qMax<qreal>(pen_.widthF(), 1) + 2;
    const QRectF reach = clip.adjusted(-margin, -margin, margin, margin);

    segments_.clear();
    QPointF previous;
    bool previousDrawn = false;
    for (const QPointF& point : points) {
        const QPointF at((point.x() - minX) * scaleX, height - (point.y() - minY) * scaleY);
        const bool finite = std::isfinite(at.x()) && std::isfinite(at.y());
        if (finite && previousDrawn) {
            QPointF from = previous;
            QPointF to = at;
            if (clipSegment(from, to, reach))
                segments_.append(QLineF(from, to));
        }
        previous = at;
        previousDrawn = finite;
    }
    if (segments_.isEmpty())
        return;
    painter->save();
    painter->setClipRect(clip);
    painter->setPen(pen_);
    painter->drawLines(segments_);
    painter->restore();
}
