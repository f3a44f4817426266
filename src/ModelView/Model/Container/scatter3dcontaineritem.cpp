/*
 * Adds the ranges and grid counts of three axes and a track length to the chart row. Columns 0 to
 * 3 go to the base classes; the track length is shared, so a change of it also reaches the
 * resources listed in the container.
 */
#include "ModelView/Model/Container/scatter3dcontaineritem.h"

namespace {
// A column of the resource's row; in this row 12 is ZGrids and the track length is 13.
constexpr int kResourceTrackLengthColumn = 12;
}

Scatter3DContainerItem::Scatter3DContainerItem(Data* data, BaseModel* model)
    : ChartContainerItem(data, model)
    , scatter3DData_(data)
{
    resourceType_ = ResourceType::Scatter3D;
    // The base keeps this address and writes through it, so the record must not be replaced while
    // the row is in use.
    shareLength(&scatter3DData_->trackLength, kResourceTrackLengthColumn);
}

QVariant Scatter3DContainerItem::data(int column, int role) const
{
    if (column <= SeriesWidgetWidthColumn)
        return ChartContainerItem::data(column, role);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    // The base has returned by now; it locks the same mutex for its own columns.
    QMutexLocker locker(&valueMutex_);
    const Data& d = *scatter3DData_;
    switch (column) {
    case XMinColumn:
        return d.xMin;
    case XMaxColumn:
        return d.xMax;
    case YMinColumn:
        return d.yMin;
    case YMaxColumn:
        return d.yMax;
    case ZMinColumn:
        return d.zMin;
    case ZMaxColumn:
        return d.zMax;
    case XGridsColumn:
        return d.xGrids;
    case YGridsColumn:
        return d.yGrids;
    case ZGridsColumn:
        return d.zGrids;
    case TrackLengthColumn:
        return d.trackLength;
    default:
        return QVariant();
    }
}

int Scatter3DContainerItem::columns() const
{
    // Four chart columns, six limits, three grid counts and the track length; must grow with the
    // column list.
    return 14;
}

bool Scatter3DContainerItem::updateData(int column, const QVariant& value)
{
    Data& d = *scatter3DData_;
    switch (column) {
    case XMinColumn:
        // The limits are floats, so a double is narrowed before it is stored.
        return writeFloat(d.xMin, value.toFloat());
    case XMaxColumn:
        return writeFloat(d.xMax, value.toFloat());
    case YMinColumn:
        return writeFloat(d.yMin, value.toFloat());
    case YMaxColumn:
        return writeFloat(d.yMax, value.toFloat());
    case ZMinColumn:
        return writeFloat(d.zMin, value.toFloat());
    case ZMaxColumn:
        return writeFloat(d.zMax, value.toFloat());
    case XGridsColumn:
        return write(d.xGrids, value.toInt());
    case YGridsColumn:
        return write(d.yGrids, value.toInt());
    case ZGridsColumn:
        return write(d.zGrids, value.toInt());
    case TrackLengthColumn:
        return writeSharedLength(value.toInt());
    default:
        // Only columns up to 3 go to the base; 14 and above change nothing and give false.
        return column <= SeriesWidgetWidthColumn && ChartContainerItem::updateData(column, value);
    }
}
