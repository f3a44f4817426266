#pragma once

#include "ModelView/Model/Resource/baseresourceitem.h"

#include <QColor>

// Common base of the chart kinds: the colour column after the common ones.
class ChartResourceItem : public BaseResourceItem
{
    Q_OBJECT
public:
    class Data : public BaseResourceItem::Data
    {
    public:
        QColor color; // 5 "Color"; invalid until the model manager draws one
    };

    enum { ColorColumn = 5, ValueColumn = 6 };

    ChartResourceItem(Data* data, BaseModel* model);

    QVariant data(int column, int role) const override;
    int columns() const override;
    bool updateData(int column, const QVariant& value) override;

    QColor color() const;

private:
    Data* chartData_;
};
