/*
 * Adds the sample count and the y axis settings to the chart row, leaving columns 0 to 3 to the
 * base classes.
 */
#include "ModelView/Model/Container/linecontaineritem.h"

namespace {
// Counts in the resource's row, not in this one, where column 8 is YGrids.
constexpr int kResourceLengthColumn = 8;
}

LineContainerItem::LineContainerItem(Data* data, BaseModel* model)
    : ChartContainerItem(data, model)
    , lineData_(data)
{
    resourceType_ = ResourceType::Line;
    // Keeps the address of a field, so the record must stay in place while the row is used.
    shareLength(&lineData_->points, kResourceLengthColumn);
}

QVariant LineContainerItem::data(int column, int role) const
{
    if (column <= SeriesWidgetWidthColumn)
        return ChartContainerItem::data(column, role);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    // Locked only after the base columns are handed on, since the base takes this mutex itself.
    QMutexLocker locker(&valueMutex_);
    switch (column) {
    case PointsColumn:
        return lineData_->points;
    case YMinColumn:
        return lineData_->yMin;
    case YMaxColumn:
        return lineData_->yMax;
    case XGridsColumn:
        return lineData_->xGrids;
    case YGridsColumn:
        return lineData_->yGrids;
    default:
        return QVariant();
    }
}

int LineContainerItem::columns() const
{
    return 9;
}

bool LineContainerItem::updateData(int column, const QVariant& value)
{
    switch (column) {
    case PointsColumn:
        // Going from 500 to 800 also writes 800 to every listed line.
        return writeSharedLength(value.toInt());
    case YMinColumn:
        return writeDouble(lineData_->yMin, value.toDouble());
    case YMaxColumn:
        return writeDouble(lineData_->yMax, value.toDouble());
    case XGridsColumn:
        return write(lineData_->xGrids, value.toInt());
    case YGridsColumn:
        return write(lineData_->yGrids, value.toInt());
    default:
        // An unknown column such as 9 ends here with false.
        return column <= SeriesWidgetWidthColumn && ChartContainerItem::updateData(column, value);
    }
}
