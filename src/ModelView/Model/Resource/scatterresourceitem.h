#pragma once

#include "ModelView/Model/Resource/chartresourceitem.h"
#include "ModelView/Model/Resource/scattervalue.h"
#include "ModelView/Model/Resource/trackbuffer.h"

#include <QPointF>
#include <QVector>

// A moving 2-D position with its track: the current value and at most
// TrackLength of the newest positions, oldest first, under the item's lock.
class ScatterResourceItem : public ChartResourceItem
{
    Q_OBJECT
public:
    class Data : public ChartResourceItem::Data
    {
    public:
        bool showMarker = true;       // 7 "ShowMarker"
        bool showLineTrack = true;    // 8 "ShowLineTrack"
        bool showScatterTrack = false; // 9 "ShowScatterTrack"
        int markerType = 0;           // 10 "MarkerType": 0 circle, 1 triangle, 2 the image of column 11
        QString markerFilePath;       // 11 "MarkerFilePath"
        int markerSize = 30;          // 12 "MarkerSize": pixels
        bool showName = true;         // 13 "ShowName"
        bool showCoordinate = false;  // 14 "ShowCoordinate"
        int trackWidth = 5;           // 15 "TrackWidth": pixels
        int trackLength = 500;        // 16 "TrackLength": positions kept, at least 0
    };

    enum {
        ShowMarkerColumn = 7,
        ShowLineTrackColumn,
        ShowScatterTrackColumn,
        MarkerTypeColumn,
        MarkerFilePathColumn,
        MarkerSizeColumn,
        ShowNameColumn,
        ShowCoordinateColumn,
        TrackWidthColumn,
        TrackLengthColumn,
    };

    ScatterResourceItem(Data* data, BaseModel* model);

    QVariant data(int column, int role) const override;
    int columns() const override;
    bool updateData(int column, const QVariant& value) override;
    void handleDataCleared() override;

    // Copies taken under the item's lock; the track's last point is the newest.
    ScatterValue value() const;
    QVector<QPointF> track() const;

    // The marker becomes the image file: the path first, then the type.
    void setUseMarkerFile(const QString& path);

private:
    Data* scatterData_;
    ScatterValue value_;
    TrackBuffer<QPointF> track_;
};
