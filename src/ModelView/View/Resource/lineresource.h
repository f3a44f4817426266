#pragma once

#include "ModelView/View/Resource/chartresource2d.h"

#include <QPointF>
#include <QVector>
#include <QtCharts/QLineSeries>

class LineResourceItem;
class LineResourceSettingWidget;

// Draws a line item as one line series: the kept values, oldest at x 0.
class LineResource : public ChartResource2D
{
    Q_OBJECT
public:
    LineResource(LineResourceItem* item, QObject* parent);

    QtCharts::QLineSeries* lineSeries() const { return lineSeries_; }

    // Columns up to 5 as ChartResource; column 7 ("Width") sets a pen of the
    // item's colour and width.
    void updateSetting(int column) override;
    // As every 2-D resource; while the line is drawn, its row's value is
    // shown by the refresh that draws it.
    void handleVisibleChanged(bool visible) override;
    // One refresh: the kept values as points (x the place in the window,
    // y the value), handed to the series in one replace together with the
    // row's value. A run of equal values is handed over as its first and
    // last point.
    void handleDataChanged() override;

private:
    LineResourceSettingWidget* lineSettingWidget() const;

    LineResourceItem* lineItem_;
    QtCharts::QLineSeries* lineSeries_;
    // Reused from one refresh to the next (refresh thread).
    QVector<QPointF> points_;
};
