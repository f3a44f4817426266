#include "ModelView/View/Resource/lineresource.h"

#include "ModelView/Model/Resource/lineresourceitem.h"
#include "ModelView/View/Resource/lineresourcesettingwidget.h"
#include "ModelView/View/chartrendering.h"

#include <QGuiApplication>
#include <QPen>

using namespace QtCharts;

LineResource::LineResource(LineResourceItem* item, QObject* parent)
    : ChartResource2D(item, new LineResourceSettingWidget(item, nullptr), parent)
    , lineItem_(item)
    , lineSeries_(new QLineSeries())
{
    lineSeries_->setUseOpenGL(ChartRendering::seriesUseOpenGL());
    appendSeries(lineSeries_);
}

void LineResource::updateSetting(int column)
{
    if (column <= LineResourceItem::ColorColumn) {
        ChartResource2D::updateSetting(column);
    } else if (column == LineResourceItem::WidthColumn) {
        QPen pen(shownColor());
        if (ChartRendering::seriesUseOpenGL()) {
            pen.setWidth(lineItem_->width());
        } else {
            // The raster painter draws a line of a cosmetic pen (its width
            // in device pixels) for little more than half of what the same
            // line costs with a scaled pen. The chart is drawn unscaled, so
            // the line looks the same.
            pen.setCosmetic(true);
            pen.setWidthF(lineItem_->width() * qApp->devicePixelRatio());
        }
        lineSeries_->setPen(pen);
    }
}

void LineResource::handleVisibleChanged(bool visible)
{
    ChartResource2D::handleVisibleChanged(visible);
    if (LineResourceSettingWidget* row = lineSettingWidget())
        row->setValueFollowsRefresh(visible);
}

LineResourceSettingWidget* LineResource::lineSettingWidget() const
{
    return static_cast<LineResourceSettingWidget*>(settingWidget());
}

void LineResource::handleDataChanged()
{
    const QList<double> values = lineItem_->values();
    const int count = values.size();
    // Of a run of equal values only its two ends are handed over: the line
    // drawn is the same, and a quiet channel costs two points, not hundreds.
    points_.resize(count);
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        const double value = values.at(i);
        if (i > 0 && i < count - 1 && value == values.at(i - 1) && value == values.at(i + 1))
            continue;
        points_[kept++] = QPointF(i, value);
    }
    points_.resize(kept);
    handOverToGui([this, points = points_] {
        lineSeries_->replace(points);
        if (LineResourceSettingWidget* row = lineSettingWidget())
            row->showValue();
    });
}
