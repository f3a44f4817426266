/*
 * Applies visibility and colour to all the series of one resource and deletes them at the end.
 * Derived classes register their series through appendSeries(), which fills two lists: a plain one
 * for drawing and a guarded one for clean-up.
 */
#include "ModelView/View/Resource/chartresource2d.h"

#include <QtCharts/QChart>
#include <QtCharts/QXYSeries>

using namespace QtCharts;

ChartResource2D::ChartResource2D(ChartResourceItem* item, ChartResourceSettingWidget* settingWidget, QObject* parent)
    : ChartResource(item, settingWidget, parent)
{
}

ChartResource2D::~ChartResource2D()
{
    for (const QPointer<QAbstractSeries>& series : qAsConst(ownedSeries_)) {
        // Null here means that the series was already deleted elsewhere, for example by its chart.
        if (!series)
            continue;
        // A series still in a chart must leave it before it goes.
        if (QChart* chart = series->chart())
            chart->removeSeries(series);
        delete series.data();
    }
}

void ChartResource2D::appendSeries(QAbstractSeries* series)
{
    series_.append(series);
    ownedSeries_.append(series);
}

void ChartResource2D::handleVisibleChanged(bool visible)
{
    for (QAbstractSeries* series : qAsConst(series_))
        series->setVisible(visible);
}

void ChartResource2D::handleColorChanged(const QColor& color)
{
    for (QAbstractSeries* series : qAsConst(series_)) {
        // Only line, spline and scatter kinds derive from QXYSeries; a series of another kind
        // keeps its colours.
        if (auto* xy = qobject_cast<QXYSeries*>(series))
            xy->setColor(color);
    }
}
