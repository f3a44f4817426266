#pragma once

#include "ModelView/View/Resource/chartresource.h"

#include <QList>
#include <QPointer>
#include <QtCharts/QAbstractSeries>

// Base of the resources drawn with QtCharts series. The 2-D chart
// containers show every series of series(), in this order, and let them go
// again: in their chart, or a line series by an item of its own where the
// raster painter draws (ZLineSeriesItem). The resource owns them.
class ChartResource2D : public ChartResource
{
    Q_OBJECT
public:
    ChartResource2D(ChartResourceItem* item, ChartResourceSettingWidget* settingWidget, QObject* parent);
    // Deletes every series.
    ~ChartResource2D() override;

    // The series in creation order.
    QList<QtCharts::QAbstractSeries*> series() const { return series_; }

    void handleVisibleChanged(bool visible) override;
    void handleColorChanged(const QColor& color) override;

protected:
    // Appends a series the resource owns.
    void appendSeries(QtCharts::QAbstractSeries* series);

    QList<QtCharts::QAbstractSeries*> series_;

private:
    // A chart deletes the series it still holds when it goes; the guards
    // keep the resource from deleting them twice.
    QList<QPointer<QtCharts::QAbstractSeries>> ownedSeries_;
};
