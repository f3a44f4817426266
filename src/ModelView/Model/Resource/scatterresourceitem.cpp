/*
 * Keeps the live position, the drawing settings and the track of a 2-D scatter series. A new value
 * enters through updateData(), which extends the track first and then decides whether the current
 * value has changed. Readers get copies through data(), value() and track(), taken under the same
 * valueMutex_ that guards the update. Columns not handled here go to the base class.
 */
#include "ModelView/Model/Resource/scatterresourceitem.h"

ScatterResourceItem::ScatterResourceItem(Data* data, BaseModel* model)
    : ChartResourceItem(data, model)
    , scatterData_(data)
{
    resourceType_ = ResourceType::Scatter;
    // Clamped here as in updateData(), so that a record with a negative length starts with 0.
    scatterData_->trackLength = qMax(0, scatterData_->trackLength);
}

QVariant ScatterResourceItem::data(int column, int role) const
{
    if (column < ValueColumn)
        return ChartResourceItem::data(column, role);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    QMutexLocker locker(&valueMutex_);
    const Data& d = *scatterData_;
    switch (column) {
    case ValueColumn:
        return QVariant::fromValue(value_);
    case ShowMarkerColumn:
        return d.showMarker;
    case ShowLineTrackColumn:
        return d.showLineTrack;
    case ShowScatterTrackColumn:
        return d.showScatterTrack;
    case MarkerTypeColumn:
        return d.markerType;
    case MarkerFilePathColumn:
        return d.markerFilePath;
    case MarkerSizeColumn:
        return d.markerSize;
    case ShowNameColumn:
        return d.showName;
    case ShowCoordinateColumn:
        return d.showCoordinate;
    case TrackWidthColumn:
        return d.trackWidth;
    case TrackLengthColumn:
        return d.trackLength;
    default:
        return QVariant();
    }
}

int ScatterResourceItem::columns() const
{
    return 17;
}

bool ScatterResourceItem::updateData(int column, const QVariant& value)
{
    Data& d = *scatterData_;
    switch (column) {
    case ValueColumn: {
        if (!value.canConvert<ScatterValue>())
            return false;
        const ScatterValue v = value.value<ScatterValue>();
        QMutexLocker locker(&valueMutex_);
        // The heading is not part of the track. The point is added even if the value turns out to
        // be unchanged, so the track counts updates, not movements.
        track_.append(QPointF(v.px, v.py), d.trackLength);
        setUpdated(true);
        // The comparison is relative, about one part in 100000: at 1000 a step of 0.005 counts as
        // unchanged, a step of 0.02 does not. Since value_ is kept when unchanged, small steps add
        // up against it until they count as a change.
        if (qFuzzyCompare(value_.px, v.px) && qFuzzyCompare(value_.py, v.py) && qFuzzyCompare(value_.ez, v.ez))
            return false;
        value_ = v;
        return true;
    }
    case ShowMarkerColumn:
        return write(d.showMarker, value.toBool());
    case ShowLineTrackColumn:
        return write(d.showLineTrack, value.toBool());
    case ShowScatterTrackColumn:
        return write(d.showScatterTrack, value.toBool());
    case MarkerTypeColumn:
        return write(d.markerType, value.toInt());
    case MarkerFilePathColumn:
        return write(d.markerFilePath, value.toString());
    case MarkerSizeColumn:
        return write(d.markerSize, value.toInt());
    case ShowNameColumn:
        return write(d.showName, value.toBool());
    case ShowCoordinateColumn:
        return write(d.showCoordinate, value.toBool());
    case TrackWidthColumn:
        return write(d.trackWidth, value.toInt());
    // A shorter length cuts the track with the next value, not here.
    case TrackLengthColumn:
        // A negative length (a hand-edited layout) keeps no positions.
        return write(d.trackLength, qMax(0, value.toInt()));
    default:
        return ChartResourceItem::updateData(column, value);
    }
}

void ScatterResourceItem::handleDataCleared()
{
    // TrackBuffer has no lock of its own, so clearing needs the one that updateData() holds while
    // appending.
    QMutexLocker locker(&valueMutex_);
    track_.clear();
}

ScatterValue ScatterResourceItem::value() const
{
    return read(value_);
}

QVector<QPointF> ScatterResourceItem::track() const
{
    QMutexLocker locker(&valueMutex_);
    return track_.points();
}

void ScatterResourceItem::setUseMarkerFile(const QString& path)
{
    // Type 2 draws the image named by the path column, so the path has to be in place before the
    // type changes; in the other order a reader could meet type 2 with the former path.
    setData(MarkerFilePathColumn, path);
    setData(MarkerTypeColumn, 2);
}
