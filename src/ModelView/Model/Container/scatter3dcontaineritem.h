#pragma once

#include "ModelView/Model/Container/chartcontaineritem.h"

// A 3-D scatter view: axes (single precision), segments and the length of
// the tracks of its resources. The view draws the z axis vertically.
class Scatter3DContainerItem : public ChartContainerItem
{
    Q_OBJECT
public:
    class Data : public ChartContainerItem::Data
    {
    public:
        float xMin = -1.f;     // 4 "XMin"
        float xMax = 11.f;     // 5 "XMax"
        float yMin = -1.f;     // 6 "YMin"
        float yMax = 11.f;     // 7 "YMax"
        float zMin = -3.f;     // 8 "ZMin"
        float zMax = 3.f;      // 9 "ZMax"
        int xGrids = 5;        // 10 "XGrids"
        int yGrids = 5;        // 11 "YGrids"
        int zGrids = 5;        // 12 "ZGrids"
        int trackLength = 500; // 13 "TrackLength"
    };

    enum {
        XMinColumn = 4,
        XMaxColumn,
        YMinColumn,
        YMaxColumn,
        ZMinColumn,
        ZMaxColumn,
        XGridsColumn,
        YGridsColumn,
        ZGridsColumn,
        TrackLengthColumn,
    };

    Scatter3DContainerItem(Data* data, BaseModel* model);

    QVariant data(int column, int role) const override;
    int columns() const override;
    // TrackLength is shared: every resource keeps a track that long.
    bool updateData(int column, const QVariant& value) override;

private:
    Data* scatter3DData_;
};
