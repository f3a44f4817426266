/*
 * Serves the columns of a 2-D scatter chart from its record. Columns 0 to 3 go to the base class,
 * and 4 to 17 map to fields of scatterData_, read in data() under valueMutex_ and written in
 * updateData(). The track length differs from the rest, because the base class shares it with the
 * resources of the chart.
 */
#include "ModelView/Model/Container/scattercontaineritem.h"

namespace {
// Counted in the resource's row, not in this one: here 16 is MapFilePath and the track length is
// 17.
constexpr int kResourceTrackLengthColumn = 16;
}

ScatterContainerItem::ScatterContainerItem(Data* data, BaseModel* model)
    : ChartContainerItem(data, model)
    , scatterData_(data)
{
    resourceType_ = ResourceType::Scatter;
    // The base gets the address of the field rather than its value, so the record must stay in
    // place while the base uses it.
    shareLength(&scatterData_->trackLength, kResourceTrackLengthColumn);
}

QVariant ScatterContainerItem::data(int column, int role) const
{
    if (column <= SeriesWidgetWidthColumn)
        return ChartContainerItem::data(column, role);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    // Taken after the early returns, so the base call above runs without this lock; the QVariant
    // is built before it is released.
    QMutexLocker locker(&valueMutex_);
    const Data& d = *scatterData_;
    switch (column) {
    case XMinColumn:
        return d.xMin;
    case XMaxColumn:
        return d.xMax;
    case YMinColumn:
        return d.yMin;
    case YMaxColumn:
        return d.yMax;
    case XGridsColumn:
        return d.xGrids;
    case YGridsColumn:
        return d.yGrids;
    case EqualRatioColumn:
        return d.equalRatio;
    case UseMapColumn:
        return d.useMap;
    case MapXMinColumn:
        return d.mapXMin;
    case MapXMaxColumn:
        return d.mapXMax;
    case MapYMinColumn:
        return d.mapYMin;
    case MapYMaxColumn:
        return d.mapYMax;
    case MapFilePathColumn:
        return d.mapFilePath;
    case TrackLengthColumn:
        return d.trackLength;
    default:
        return QVariant();
    }
}

int ScatterContainerItem::columns() const
{
    // Four common columns plus the 14 from XMin to TrackLength; a new column changes the enum,
    // this count and the factory's names.
    return 18;
}

bool ScatterContainerItem::updateData(int column, const QVariant& value)
{
    Data& d = *scatterData_;
    switch (column) {
    case XMinColumn:
        return writeDouble(d.xMin, value.toDouble());
    case XMaxColumn:
        return writeDouble(d.xMax, value.toDouble());
    case YMinColumn:
        return writeDouble(d.yMin, value.toDouble());
    case YMaxColumn:
        return writeDouble(d.yMax, value.toDouble());
    case XGridsColumn:
        return write(d.xGrids, value.toInt());
    case YGridsColumn:
        return write(d.yGrids, value.toInt());
    case EqualRatioColumn:
        return write(d.equalRatio, value.toBool());
    case UseMapColumn:
        return write(d.useMap, value.toBool());
    case MapXMinColumn:
        return writeDouble(d.mapXMin, value.toDouble());
    case MapXMaxColumn:
        return writeDouble(d.mapXMax, value.toDouble());
    case MapYMinColumn:
        return writeDouble(d.mapYMin, value.toDouble());
    case MapYMaxColumn:
        return writeDouble(d.mapYMax, value.toDouble());
    case MapFilePathColumn:
        return write(d.mapFilePath, value.toString());
    case TrackLengthColumn:
        // Goes through the shared length rather than a plain write, so that the tracks of the
        // resources follow.
        return writeSharedLength(value.toInt());
    default:
        // The range test comes first, so a column past TrackLength, such as 18, gives false
        // without reaching the base.
        return column <= SeriesWidgetWidthColumn && ChartContainerItem::updateData(column, value);
    }
}
