/*
 * Drives a line chart whose X axis runs from 0 to a stored number of points, with the Y bounds and
 * grid counts kept in the item. updateSetting carries a column from the item to the axes and
 * boxes, and the signals connected in the constructor carry axis changes, such as a rubber-band
 * zoom, back to the item.
 */
#include "ModelView/View/Container/linecontainer.h"

#include "ModelView/Model/Container/linecontaineritem.h"
#include "ModelView/View/Container/zchartview.h"
#include "ModelView/View/viewlook.h"
#include "common/widgets/separatorlines.h"
#include "common/widgets/zpopupshadowwindow.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace QtCharts;

LineContainer::LineContainer(LineContainerItem* item, QWidget* parent)
    : ChartContainer2D(item, parent)
{
    view()->setAccessibleName(tr("Line chart"));
    view()->setRubberBand(QChartView::RectangleRubberBand);
    view()->setRenderHint(QPainter::Antialiasing);

    QVBoxLayout* contentLayout = createPlotSettings(tr("Plot settings"));
    QWidget* content = contentLayout->parentWidget();

    int row = 0;
    QGridLayout* axisGrid = createAxisGrid(row, tr("Axis Min"), tr("Axis Max"));
    auto* xMinBox = new QDoubleSpinBox();
    xMinBox->setDecimals(0);
    xMinBox->setEnabled(false);
    xMaxBox_ = new QDoubleSpinBox();
    xMaxBox_->setDecimals(0);
    // The minimum has no item column, hence -1: its box stays disabled at 0, the start that
    // updateSetting gives the X range.
    generateAxisWidget(axisGrid, row, tr("X"), -1, xMinBox, LineContainerItem::PointsColumn, xMaxBox_);
    xMinBox->setValue(0);
    yMinBox_ = new QDoubleSpinBox();
    yMaxBox_ = new QDoubleSpinBox();
    generateAxisWidget(axisGrid, row, tr("Y"), LineContainerItem::YMinColumn, yMinBox_, LineContainerItem::YMaxColumn,
                       yMaxBox_);
    contentLayout->addLayout(axisGrid);
    contentLayout->addWidget(generateHorizontalLine(content));
    auto* gridGrid = new QGridLayout();
    row = 0;
    xGridBox_ = generateGridWidget(gridGrid, row, tr("X Grids"), LineContainerItem::XGridsColumn);
    yGridBox_ = generateGridWidget(gridGrid, row, tr("Y Grids"), LineContainerItem::YGridsColumn);
    contentLayout->addLayout(gridGrid);

    connect(axisX(), &QValueAxis::rangeChanged, this, &LineContainer::handleXRangeChanged);
    connect(axisY(), &QValueAxis::minChanged, this,
            [this](qreal min) { item_->setData(LineContainerItem::YMinColumn, min); });
    connect(axisY(), &QValueAxis::maxChanged, this,
            [this](qreal max) { item_->setData(LineContainerItem::YMaxColumn, max); });
}

// Turns a range that leaves the kept points into a new point count. With 100 points, 20 to 60
// returns early and stays a zoom. A range of -10 to 50 is narrower than 100, so its width of 60
// becomes the count, while 20 to 150 is wider, so its end, 150, does.
void LineContainer::handleXRangeChanged(qreal min, qreal max)
{
    const int points = item_->data(LineContainerItem::PointsColumn, Qt::DisplayRole).toInt();
    // A zoom into a stretch of the kept points shows that stretch: the axis
    // keeps the range chosen and the lines keep their points.
    if (min > 0 && max <= points)
        return;
    const bool samePoints = qFuzzyCompare(max, double(points));
    double value;
    if (min == 0 && samePoints)
        value = max;
    else if (points > max - min)
        value = max - min;
    else
        value = max;
    item_->setData(LineContainerItem::PointsColumn, value);
}

void LineContainer::updateSetting(int column)
{
    const QVariant value = item_->data(column, Qt::DisplayRole);
    switch (column) {
    case LineContainerItem::PointsColumn:
        xMaxBox_->setValue(value.toInt());
        // This raises rangeChanged again when the range differs, but then with a minimum of 0 and
        // the stored count as maximum, so handleXRangeChanged writes the same number back.
        axisX()->setRange(0, value.toInt());
        break;
    case LineContainerItem::YMinColumn:
        showAxisMin(axisY(), value.toDouble(), yMinBox_, yMaxBox_,
                    LineContainerItem::YMinColumn, LineContainerItem::YMaxColumn);
        break;
    case LineContainerItem::YMaxColumn:
        showAxisMax(axisY(), value.toDouble(), yMinBox_, yMaxBox_,
                    LineContainerItem::YMinColumn, LineContainerItem::YMaxColumn);
        break;
    case LineContainerItem::XGridsColumn:
        showGridCount(axisX(), xGridBox_, value.toInt());
        break;
    case LineContainerItem::YGridsColumn:
        showGridCount(axisY(), yGridBox_, value.toInt());
        break;
    default:
        // Higher columns without a case are ignored.
        if (column <= ChartContainerItem::SeriesWidgetWidthColumn)
            ChartContainer2D::updateSetting(column);
        break;
    }
}
