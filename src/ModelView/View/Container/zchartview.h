#pragma once

#include <QtCharts/QChartView>

// The view of the 2-D charts: reports the mouse position (for the cursor
// coordinates) and a left double click, which does not reset the zoom.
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
};
