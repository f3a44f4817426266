#pragma once

#include "ModelView/View/Container/chartcontainer.h"

#include <QHash>
#include <QPointer>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

class QLabel;
class ZChartView;
class ZLineSeriesItem;

// Base of the 2-D chart containers: a QtCharts chart with a bottom X and a
// left Y value axis, the cursor position in chart values, and screenshots of
// the chart.
class ChartContainer2D : public ChartContainer
{
    Q_OBJECT
public:
    ChartContainer2D(ChartContainerItem* item, QWidget* parent);
    // Gives the series still shown back to their resources.
    ~ChartContainer2D() override;

    // Adds every series of the resource to the chart, on both axes; a line
    // series that a ZLineSeriesItem draws gets one of its own instead.
    void handleResourceAdded(BaseResource* resource) override;
    void handleResourceRemoved(BaseResource* resource) override;
    // The chart on a transparent background, the OpenGL-drawn series
    // painted in.
    void handleScreenShot() override;
    virtual void setBackGroundTransparent(bool transparent);
    // The picture a screenshot saves.
    QImage renderScreenShot();
    // Sets the axis to the item's range of the two columns in one step, so
    // that a minimum above the axis's old maximum (or a maximum below its old
    // minimum) cannot drag the other end along and have it written back into
    // the item.
    void applyAxisRange(QtCharts::QValueAxis* axis, int minColumn, int maxColumn);
    // A bound the item holds for the axis: its box shows it, the other
    // bound's box may not pass it, and the axis takes the item's range.
    void showAxisMin(QtCharts::QValueAxis* axis, double value, QDoubleSpinBox* minBox, QDoubleSpinBox* maxBox,
                     int minColumn, int maxColumn);
    void showAxisMax(QtCharts::QValueAxis* axis, double value, QDoubleSpinBox* minBox, QDoubleSpinBox* maxBox,
                     int minColumn, int maxColumn);
    // A grid count the item holds for the axis: its box shows it, the axis
    // gets one tick more.
    static void showGridCount(QtCharts::QValueAxis* axis, QSpinBox* box, int count);

    // Whether the chart shows the series, drawing it itself or by an item.
    bool showsSeries(QtCharts::QAbstractSeries* series) const;

    ZChartView* view() const { return view_; }
    QtCharts::QChart* chart() const { return chart_; }
    QtCharts::QValueAxis* axisX() const { return axisX_; }
    QtCharts::QValueAxis* axisY() const { return axisY_; }
    QLabel* xLabel() const { return xLabel_; }
    QLabel* yLabel() const { return yLabel_; }

protected:
    // A new colour scheme: the axes and the background take its colours.
    void changeEvent(QEvent* event) override;

public slots:
    // Shows the chart values under a view position.
    void updateCoordinate(const QPointF& pos);

private:
    void detachSeries(BaseResource* resource);
    void applyAxisColors();
    // Room right of the plot for the X axis's last label.
    void updateRightMargin();
    QWidget* openGLWidget();

    QtCharts::QChart* chart_;
    ZChartView* view_;
    QtCharts::QValueAxis* axisX_;
    QtCharts::QValueAxis* axisY_;
    QtCharts::QLineSeries* coordinateSeries_;
    // The items drawing line series in place of the chart (children of the
    // chart, which deletes them if it goes first).
    QHash<QtCharts::QAbstractSeries*, QPointer<ZLineSeriesItem>> lineItems_;
    QPointer<QWidget> openGLWidget_;
    QLabel* xLabel_;
    QLabel* yLabel_;
};
