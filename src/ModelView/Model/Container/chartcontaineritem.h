#pragma once

#include "ModelView/Model/Container/basecontaineritem.h"

// Common base of the chart containers: the width of the series panel, and
// the length a container may share with its resources (the samples a line
// keeps, the points of a track).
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
    // A joining resource takes the shared length.
    void handleResourceItemAdded(BaseResourceItem* item) override;

protected:
    // Makes the record's field the shared length, given to the resources in
    // their column resourceColumn. Called once, by the constructor.
    void shareLength(int* field, int resourceColumn);
    // Stores the shared length and, when it changed, gives it to every
    // listed resource; returns whether it changed.
    bool writeSharedLength(int length);

private:
    Data* chartData_;
    int* sharedLength_ = nullptr;
    int resourceLengthColumn_ = -1;
};
