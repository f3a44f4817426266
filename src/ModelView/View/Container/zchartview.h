#pragma once

#include <QtCharts/QChartView>

// The view of the 2-D charts: reports the mouse position (for the cursor
// coordinates) and a left double click, which does not reset the zoom.
// The chart's straight lines (grid, axis lines, ticks) are kept as pictures
// and drawn again only when they change: the raster painter draws an
// antialiased line pixel by pixel, and the series, which change at every
// refresh, repaint the whole plot area and so every grid line with it.
class ZChartView : public QtCharts::QChartView
{
    Q_OBJECT
public:
    ZChartView(QtCharts::QChart* chart, QWidget* parent);

signals:
    void mouseMoved(QPointF pos);
    void mouseDoubleClicked(QPointF pos);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
