#pragma once

#include "ModelView/Model/Container/chartcontaineritem.h"

// A line chart: the number of samples shown (also the length every line of
// the chart keeps) and the y axis.
class LineContainerItem : public ChartContainerItem
{
    Q_OBJECT
public:
    class Data : public ChartContainerItem::Data
    {
    public:
        Data() { seriesWidgetWidth = 300; }
        int points = 500;   // 4 "Points"
        double yMin = -1.0; // 5 "YMin"
        double yMax = 11.0; // 6 "YMax"
        int xGrids = 10;    // 7 "XGrids"
        int yGrids = 10;    // 8 "YGrids"
    };

    enum { PointsColumn = 4, YMinColumn, YMaxColumn, XGridsColumn, YGridsColumn };

    LineContainerItem(Data* data, BaseModel* model);

    QVariant data(int column, int role) const override;
    int columns() const override;
    // Points is shared: every line keeps as many values as the chart shows.
    bool updateData(int column, const QVariant& value) override;

private:
    Data* lineData_;
};
