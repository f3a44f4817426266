#pragma once

#include "ModelView/Model/Resource/chartresourceitem.h"

#include <QList>

// A series of a line chart: the newest value and at most Length of the newest
// values, oldest first, kept under the item's lock.
class LineResourceItem : public ChartResourceItem
{
    Q_OBJECT
public:
    class Data : public ChartResourceItem::Data
    {
    public:
        int width = 2;    // 7 "Width": pen width in pixels
        int length = 200; // 8 "Length": how many of the newest values are kept, at least 1
    };

    enum { WidthColumn = 7, LengthColumn = 8 };

    LineResourceItem(Data* data, BaseModel* model);

    QVariant data(int column, int role) const override;
    int columns() const override;
    bool updateData(int column, const QVariant& value) override;
    void handleDataCleared() override;

    // Copies taken under the item's lock.
    double value() const;
    QList<double> values() const;
    int width() const;
    int length() const;

private:
    Data* lineData_;
    double value_ = 0.;
    QList<double> values_;
};
