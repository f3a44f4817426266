#pragma once

#include "ModelView/View/Resource/chartresource2d.h"
#include "ModelView/View/Resource/markertype2d.h"

#include <QBrush>
#include <QPixmap>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>

class ScatterResourceItem;

// Draws a 2-D scatter item: the current position as a marker picture turned
// by the heading, the past positions as a line track and as a dot track.
class ScatterResource : public ChartResource2D
{
    Q_OBJECT
public:
    ScatterResource(ScatterResourceItem* item, QObject* parent);

    // Write columns 7, 8 and 9 of the item.
    void setShowMarker(bool show);
    void setShowLineTrack(bool show);
    void setShowScatterTrack(bool show);

    QtCharts::QScatterSeries* markerSeries() const { return markerSeries_; }
    QtCharts::QLineSeries* lineTrackSeries() const { return lineTrackSeries_; }
    QtCharts::QScatterSeries* scatterTrackSeries() const { return scatterTrackSeries_; }
    QPixmap markerPixmap() const { return markerPixmap_; }
    QBrush markerBrush() const { return markerBrush_; }
    double lastYaw() const { return lastYaw_; }

    void updateSetting(int column) override;
    void handleVisibleChanged(bool visible) override;
    // One refresh: the marker at the current position, both tracks.
    void handleDataChanged() override;
    void handleInitFinished() override;
    void handleColorChanged(const QColor& color) override;

    // Pictures of size x size pixels: a filled circle, and a triangle
    // inscribed in that circle with its apex at the top.
    static QPixmap circleMarkerPixmap(int size, QColor color);
    static QPixmap triangleMarkerPixmap(int size, QColor color);

private:
    // Rebuilds the marker picture (only once the settings are applied).
    void updateMarker(MarkerType2D type, int size, const QString& file);
    void updateMarkerFromItem();
    // Turns the picture about its centre; a heading equal to the last one
    // changes nothing.
    void updateYaw(double degrees);
    void updatePointLabelFormat(bool showName, bool showCoordinate);
    bool column(int column) const;

    ScatterResourceItem* scatterItem_;
    QtCharts::QScatterSeries* markerSeries_;
    QtCharts::QLineSeries* lineTrackSeries_;
    QtCharts::QScatterSeries* scatterTrackSeries_;
    QPixmap markerPixmap_;
    QBrush markerBrush_;
    double lastYaw_ = 0.000001;
};
