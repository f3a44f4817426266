#include "ModelView/View/Container/chartcontainer2d.h"

#include "ModelView/Model/Container/chartcontaineritem.h"
#include "ModelView/View/Container/zchartview.h"
#include "ModelView/View/Container/zlineseriesitem.h"
#include "ModelView/View/Resource/chartresource2d.h"
#include "ModelView/View/chartrendering.h"
#include "ModelView/View/viewlook.h"

#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QLabel>
#include <QOpenGLWidget>
#include <QPainter>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace QtCharts;

ChartContainer2D::ChartContainer2D(ChartContainerItem* item, QWidget* parent)
    : ChartContainer(item, parent)
{
    chart_ = new QChart();
    chart_->setMargins(QMargins(0, 0, 0, 0));
    chart_->layout()->setContentsMargins(0, 0, 0, 0);
    chart_->setBackgroundRoundness(0);
    chart_->setPlotAreaBackgroundVisible(true);

    view_ = new ZChartView(chart_, this);
    view_->setProperty("noBorder", true);
    view_->setRubberBand(QChartView::RectangleRubberBand);
    view_->setRenderHint(QPainter::Antialiasing);
    // The chart's background covers the whole view: what lies beneath need
    // not be painted again each time the series change.
    view_->viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // The series move at every refresh: an index of the scene's items would
    // be rebuilt each time for a scene of a few hundred items that it does
    // not speed up.
    view_->scene()->setItemIndexMethod(QGraphicsScene::NoIndex);
    chartLayout_->addWidget(view_);

    axisX_ = new QValueAxis(this);
    axisX_->setTitleText(tr("Axis X"));
    axisX_->setTitleVisible(false);
    axisY_ = new QValueAxis(this);
    axisY_->setTitleText(tr("Axis Y"));
    axisY_->setTitleVisible(false);
    chart_->addAxis(axisX_, Qt::AlignBottom);
    chart_->addAxis(axisY_, Qt::AlignLeft);
    chart_->legend()->setMarkerShape(QLegend::MarkerShapeCircle);
    chart_->legend()->hide();
    updateRightMargin();
    connect(axisX_, &QAbstractAxis::labelsFontChanged, this, &ChartContainer2D::updateRightMargin);

    // Maps view positions to chart values; never shown.
    coordinateSeries_ = new QLineSeries(this);
    coordinateSeries_->setUseOpenGL(ChartRendering::seriesUseOpenGL());
    chart_->addSeries(coordinateSeries_);
    coordinateSeries_->attachAxis(axisX_);
    coordinateSeries_->attachAxis(axisY_);
    coordinateSeries_->hide();
    openGLWidget_ = view_->findChild<QOpenGLWidget*>();

    xLabel_ = new QLabel(this);
    yLabel_ = new QLabel(this);
    headerExtraLayout_->addWidget(xLabel_);
    headerExtraLayout_->addWidget(yLabel_);
    connect(view_, &ZChartView::mouseMoved, this, &ChartContainer2D::updateCoordinate);

    applyAxisColors();
    setBackGroundTransparent(false);
}

void ChartContainer2D::applyAxisColors()
{
    const QColor grid = viewColor(ZColorSchemeManager::kBorderColorNormal, QColor(Qt::lightGray));
    const QColor labels = viewColor(ZColorSchemeManager::kForegroundColorNormal, QColor(Qt::black));
    for (QValueAxis* axis : {axisX_, axisY_}) {
        axis->setGridLineColor(grid);
        axis->setLabelsColor(labels);
    }
}

void ChartContainer2D::changeEvent(QEvent* event)
{
    ChartContainer::changeEvent(event);
    if (event->type() != QEvent::StyleChange)
        return;
    applyAxisColors();
    setBackGroundTransparent(false);
}

ChartContainer2D::~ChartContainer2D()
{
    // The series belong to their resources.
    for (BaseResource* resource : qAsConst(resources_))
        detachSeries(resource);
}

void ChartContainer2D::handleResourceAdded(BaseResource* resource)
{
    ChartContainer::handleResourceAdded(resource);
    auto* chartResource = qobject_cast<ChartResource2D*>(resource);
    if (!chartResource)
        return;
    for (QAbstractSeries* series : chartResource->series()) {
        if (ZLineSeriesItem::drawsSeries(series)) {
            lineItems_.insert(series, new ZLineSeriesItem(static_cast<QLineSeries*>(series), chart_, axisX_, axisY_));
            continue;
        }
        chart_->addSeries(series);
        series->attachAxis(axisX_);
        series->attachAxis(axisY_);
    }
}

bool ChartContainer2D::showsSeries(QAbstractSeries* series) const
{
    return lineItems_.value(series) || chart_->series().contains(series);
}

void ChartContainer2D::handleResourceRemoved(BaseResource* resource)
{
    ChartContainer::handleResourceRemoved(resource);
    detachSeries(resource);
}

void ChartContainer2D::detachSeries(BaseResource* resource)
{
    auto* chartResource = qobject_cast<ChartResource2D*>(resource);
    if (!chartResource)
        return;
    const QList<QAbstractSeries*> shown = chart_->series();
    for (QAbstractSeries* series : chartResource->series()) {
        if (lineItems_.contains(series)) {
            delete lineItems_.take(series).data();
        } else if (shown.contains(series)) {
            chart_->removeSeries(series);
            series->setParent(nullptr);
        }
    }
}

void ChartContainer2D::updateRightMargin()
{
    // The last label of the X axis is centred on the right end of the plot,
    // and the chart leaves it no more than half its width there: without a
    // margin it reaches the view's edge, where its last digit is cut. A
    // digit's width of margin keeps it whole.
    const int room = QFontMetrics(axisX_->labelsFont()).horizontalAdvance(QLatin1Char('0'));
    chart_->setMargins(QMargins(0, 0, room, 0));
}

void ChartContainer2D::applyAxisRange(QValueAxis* axis, int minColumn, int maxColumn)
{
    const double min = item_->data(minColumn, Qt::DisplayRole).toDouble();
    const double max = item_->data(maxColumn, Qt::DisplayRole).toDouble();
    if (min <= max) {
        axis->setRange(min, max);
    } else {
        // A reversed pair (a hand-edited layout) as the axis takes it.
        axis->setMin(min);
        axis->setMax(max);
    }
}

void ChartContainer2D::showAxisMin(QValueAxis* axis, double value, QDoubleSpinBox* minBox, QDoubleSpinBox* maxBox,
                                   int minColumn, int maxColumn)
{
    minBox->setValue(value);
    maxBox->setMinimum(value);
    applyAxisRange(axis, minColumn, maxColumn);
}

void ChartContainer2D::showAxisMax(QValueAxis* axis, double value, QDoubleSpinBox* minBox, QDoubleSpinBox* maxBox,
                                   int minColumn, int maxColumn)
{
    maxBox->setValue(value);
    minBox->setMaximum(value);
    applyAxisRange(axis, minColumn, maxColumn);
}

void ChartContainer2D::showGridCount(QValueAxis* axis, QSpinBox* box, int count)
{
    box->setValue(count);
    axis->setTickCount(count + 1);
}

void ChartContainer2D::updateCoordinate(const QPointF& pos)
{
    const QPointF value = chart_->mapToValue(pos, coordinateSeries_);
    xLabel_->setText(QStringLiteral("X:%1").arg(value.x(), -12, 'g', -1, QLatin1Char(' ')));
    yLabel_->setText(QStringLiteral("Y:%1").arg(value.y(), -12, 'g', -1, QLatin1Char(' ')));
}

void ChartContainer2D::setBackGroundTransparent(bool transparent)
{
    // A transparent chart shows what lies beneath, which must then be
    // painted first.
    view_->viewport()->setAttribute(Qt::WA_OpaquePaintEvent, !transparent);
    if (transparent) {
        chart_->setPlotAreaBackgroundVisible(false);
        chart_->setBackgroundBrush(QBrush(Qt::transparent, Qt::SolidPattern));
        view_->setBackgroundBrush(Qt::NoBrush);
    } else {
        chart_->setPlotAreaBackgroundVisible(true);
        const QColor background = viewColor(ZColorSchemeManager::kBackgroundColorNormal, QColor(Qt::white));
        chart_->setBackgroundBrush(QBrush(background, Qt::SolidPattern));
        view_->setBackgroundBrush(QBrush(background, Qt::SolidPattern));
    }
}

QWidget* ChartContainer2D::openGLWidget()
{
    // The view makes its OpenGL widget once it draws series with OpenGL.
    if (!openGLWidget_)
        openGLWidget_ = view_->findChild<QOpenGLWidget*>();
    return openGLWidget_;
}

QImage ChartContainer2D::renderScreenShot()
{
    setBackGroundTransparent(true);
    QPixmap pixmap = view_->grab();
    if (auto* gl = qobject_cast<QOpenGLWidget*>(openGLWidget())) {
        const QImage frame = gl->grabFramebuffer();
        QPainter painter(&pixmap);
        painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        painter.drawImage(gl->mapToGlobal(QPoint(0, 0)) - view_->mapToGlobal(QPoint(0, 0)), frame);
    }
    setBackGroundTransparent(false);
    return pixmap.toImage();
}

void ChartContainer2D::handleScreenShot()
{
    saveScreenShot(renderScreenShot());
}
