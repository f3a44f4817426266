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
        QPen pen(lineItem_->color());
        pen.setWidth(lineItem_->width());
        lineSeries_->setPen(pen);
    }
}

void LineResource::handleDataChanged()
{
    const QList<double> values = lineItem_->values();
    const int count = values.size();
    points_.resize(count);
    for (int i = 0; i < count; ++i)
        points_[i] = QPointF(i, values.at(i));
    handOverToGui([this, points = points_] { lineSeries_->replace(points); });
}
