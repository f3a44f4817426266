#pragma once

#include "ModelView/Model/Resource/chartresourceitem.h"
#include "ModelView/Model/Resource/scatter3dvalue.h"
#include "ModelView/Model/Resource/trackbuffer.h"

#include <QVector>
#include <QtDataVisualization/QScatterDataItem>

// A moving 3-D position with attitude and its track: the current value and
// at most TrackLength of the newest points (position and rotation as the 3-D
// view draws them), oldest first, under the item's lock.
class Scatter3DResourceItem : public ChartResourceItem
{
    Q_OBJECT
public:
    enum MarkerType { Sphere = 0, Pyramid = 1, Airplane = 2 };
    Q_ENUM(MarkerType)

    class Data : public ChartResourceItem::Data
    {
    public:
        bool showMarker = true;       // 7 "ShowMarker"
        bool showScatterTrack = true; // 8 "ShowScatterTrack"
        int markerType = Airplane;    // 9 "MarkerType"
        float markerSize = 0.2f;      // 10 "MarkerSize": relative to the graph, 0 to 1
        float trackWidth = 0.1f;      // 11 "TrackWidth": same scale
        int trackLength = 500;        // 12 "TrackLength": points kept, at least 0
    };

    enum {
        ShowMarkerColumn = 7,
        ShowScatterTrackColumn,
        MarkerTypeColumn,
        MarkerSizeColumn,
        TrackWidthColumn,
        TrackLengthColumn,
    };

    using Track = QVector<QtDataVisualization::QScatterDataItem>;

    Scatter3DResourceItem(Data* data, BaseModel* model);

    QVariant data(int column, int role) const override;
    int columns() const override;
    bool updateData(int column, const QVariant& value) override;
    void handleDataCleared() override;

    // Copies taken under the item's lock; the track's last point is the newest.
    Scatter3DValue value() const;
    Track track() const;

    // "Sphere", "Pyramid", "Airplane", indexed by MarkerType.
    static QStringList markerTypeNames();

private:
    Data* scatter3DData_;
    Scatter3DValue value_;
    TrackBuffer<QtDataVisualization::QScatterDataItem> track_;
};
