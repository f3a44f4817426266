#pragma once

#include "ModelView/Model/Container/basecontaineritem.h"

// Common base of the chart containers: the width of the series panel.
class ChartContainerItem : public BaseContainerItem
{
    Q_OBJECT
public:
    class Data : public BaseContainerItem::Data
    {
    public:
        int seriesWidgetWidth = 100; // 3 "SeriesWidgetWidth": pixels
    };

    enum { SeriesWidgetWidthColumn = 3 };

    ChartContainerItem(Data* data, BaseModel* model);

    QVariant data(int column, int role) const override;
    int columns() const override;
    bool updateData(int column, const QVariant& value) override;

private:
    Data* chartData_;
};
