/*
 * Keeps the live position, the drawing settings and the track of a 3-D scatter series. A new value
 * enters through updateData(), which converts it to a point in view coordinates, appends that to
 * the track and then replaces the current value. Readers get copies through data(), value() and
 * track(). The value and the track change together under valueMutex_; columns not handled here go
 * to the base class.
 */
#include "ModelView/Model/Resource/scatter3dresourceitem.h"

#include "common/zlog.h"

#include <cmath>

Scatter3DResourceItem::Scatter3DResourceItem(Data* data, BaseModel* model)
    : ChartResourceItem(data, model)
    , scatter3DData_(data)
{
    resourceType_ = ResourceType::Scatter3D;
    // A record passed in may hold a negative length, so it is clamped here just as updateData()
    // clamps later edits.
    scatter3DData_->trackLength = qMax(0, scatter3DData_->trackLength);
}

QStringList Scatter3DResourceItem::markerTypeNames()
{
    static const QStringList names{QStringLiteral("Sphere"), QStringLiteral("Pyramid"), QStringLiteral("Airplane")};
    return names;
}

QVariant Scatter3DResourceItem::data(int column, int role) const
{
    if (column < ValueColumn)
        return ChartResourceItem::data(column, role);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    QMutexLocker locker(&valueMutex_);
    const Data& d = *scatter3DData_;
    switch (column) {
    case ValueColumn:
        return QVariant::fromValue(value_);
    case ShowMarkerColumn:
        return d.showMarker;
    case ShowScatterTrackColumn:
        return d.showScatterTrack;
    case MarkerTypeColumn:
        return d.markerType;
    case MarkerSizeColumn:
        return d.markerSize;
    case TrackWidthColumn:
        return d.trackWidth;
    case TrackLengthColumn:
        return d.trackLength;
    default:
        return QVariant();
    }
}

int Scatter3DResourceItem::columns() const
{
    return 13;
}

bool Scatter3DResourceItem::updateData(int column, const QVariant& value)
{
    Data& d = *scatter3DData_;
    switch (column) {
    case ValueColumn: {
        if (!value.canConvert<Scatter3DValue>())
            return false;
        // The point is built before the lock is taken, which keeps the locked part short. A value
        // at (1, 2, 3) becomes the view point (1, 3, 2).
        const Scatter3DValue v = value.value<Scatter3DValue>();
        // The view's vertical axis carries the value's z.
        const QtDataVisualization::QScatterDataItem point(
            QVector3D(v.px, v.pz, v.py), viewRotation(QVector3D(v.ex, v.ey, v.ez)));
        QMutexLocker locker(&valueMutex_);
        // Appended before the comparison: a repeated value still adds a point, so an object
        // standing still gradually pushes its older points out of the track. The result false
        // below means that the value is unchanged, not that nothing was stored.
        track_.append(point, d.trackLength);
        setUpdated(true);
        const bool same = v.px == value_.px && v.py == value_.py && v.pz == value_.pz && v.ex == value_.ex
            && v.ey == value_.ey && v.ez == value_.ez;
        if (same)
            return false;
        value_ = v;
        return true;
    }
    case ShowMarkerColumn:
        return write(d.showMarker, value.toBool());
    case ShowScatterTrackColumn:
        return write(d.showScatterTrack, value.toBool());
    case MarkerTypeColumn:
        return write(d.markerType, value.toInt());
    case MarkerSizeColumn: {
        float size = value.toFloat();
        // Text that is not a number converts to 0 and so also ends up as 0.1.
        if (std::abs(size) <= 0.00001f) {
            zCritical().noquote() << "scatter3d markersize=0,auto replaced with 0.1f";
            size = 0.1f;
        }
        return writeFloat(d.markerSize, size);
    }
    case TrackWidthColumn:
        return writeFloat(d.trackWidth, value.toFloat());
    // The track itself is cut by the next value: after a change from 500 to 100, track() can still
    // return 500 points until then.
    case TrackLengthColumn:
        // A negative length (a hand-edited layout) keeps no points.
        return write(d.trackLength, qMax(0, value.toInt()));
    default:
        return ChartResourceItem::updateData(column, value);
    }
}

void Scatter3DResourceItem::handleDataCleared()
{
    // The last value and the settings stay; the history alone is dropped.
    QMutexLocker locker(&valueMutex_);
    track_.clear();
}

Scatter3DValue Scatter3DResourceItem::value() const
{
    return read(value_);
}

Scatter3DResourceItem::Track Scatter3DResourceItem::track() const
{
    QMutexLocker locker(&valueMutex_);
    return track_.points();
}
