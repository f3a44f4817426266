#pragma once

#include "ModelView/View/Resource/chartresource3d.h"

#include <QPointer>
#include <QtDataVisualization/QScatter3DSeries>

class Scatter3DResourceItem;

// Draws a 3-D scatter item: the past positions as a track of small shapes
// and the newest one as a marker. The 3-D scatter container adds both series
// to its graph.
class Scatter3DResource : public ChartResource3D
{
    Q_OBJECT
public:
    Scatter3DResource(Scatter3DResourceItem* item, QObject* parent);
    ~Scatter3DResource() override;

    QtDataVisualization::QScatter3DSeries* trackSeries() const { return trackSeries_; }
    QtDataVisualization::QScatter3DSeries* marker() const { return marker_; }

    // Write columns 7 and 8 of the item.
    void setShowMarker(bool show);
    void setShowScatterTrack(bool show);

    void updateSetting(int column) override;
    void handleVisibleChanged(bool visible) override;
    // One refresh: every point of the track, and the newest as the marker.
    void handleDataChanged() override;
    void handleColorChanged(const QColor& color) override;

private:
    void updateMarkerMesh();

    Scatter3DResourceItem* scatter3DItem_;
    QPointer<QtDataVisualization::QScatter3DSeries> trackSeries_;
    QPointer<QtDataVisualization::QScatter3DSeries> marker_;
};
