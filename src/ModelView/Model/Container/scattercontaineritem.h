#pragma once

#include "ModelView/Model/Container/chartcontaineritem.h"

// A 2-D scatter chart: axes, grids, the background map and the length of the
// tracks of its resources.
class ScatterContainerItem : public ChartContainerItem
{
    Q_OBJECT
public:
    class Data : public ChartContainerItem::Data
    {
    public:
        double xMin = -1.0;      // 4 "XMin"
        double xMax = 11.0;      // 5 "XMax"
        double yMin = -1.0;      // 6 "YMin"
        double yMax = 11.0;      // 7 "YMax"
        int xGrids = 10;         // 8 "XGrids"
        int yGrids = 10;         // 9 "YGrids"
        bool equalRatio = false; // 10 "EqualRatio"
        bool useMap = false;     // 11 "UseMap"
        double mapXMin = -1.0;   // 12 "MapXMin"
        double mapXMax = 11.0;   // 13 "MapXMax"
        double mapYMin = -1.0;   // 14 "MapYMin"
        double mapYMax = 11.0;   // 15 "MapYMax"
        QString mapFilePath;     // 16 "MapFilePath"
        int trackLength = 500;   // 17 "TrackLength"
    };

    enum {
        XMinColumn = 4,
        XMaxColumn,
        YMinColumn,
        YMaxColumn,
        XGridsColumn,
        YGridsColumn,
        EqualRatioColumn,
        UseMapColumn,
        MapXMinColumn,
        MapXMaxColumn,
        MapYMinColumn,
        MapYMaxColumn,
        MapFilePathColumn,
        TrackLengthColumn,
    };

    ScatterContainerItem(Data* data, BaseModel* model);

    QVariant data(int column, int role) const override;
    int columns() const override;
    // TrackLength is shared: every resource keeps a track that long.
    bool updateData(int column, const QVariant& value) override;

private:
    Data* scatterData_;
};
