#include "ModelView/View/Resource/lineresource.h"

#include "ModelView/Model/Resource/lineresourceitem.h"
#include "ModelView/View/Resource/lineresourcesettingwidget.h"
#include "ModelView/View/chartrendering.h"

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
        pen.setWidth(lineItem_->width());
        lineSeries_->setPen(pen);
    }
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
    handOverToGui([this, points = points_] { lineSeries_->replace(points); });
}
