#pragma once

#include "ModelView/Model/Resource/baseresourceitem.h"

#include <QColor>
#include <QQuaternion>
#include <QVector3D>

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

    // How the 3-D views turn a model at Euler angles in degrees (x roll,
    // y pitch, z yaw; the views draw z vertically): roll about the view's
    // depth axis, then pitch, then yaw about the vertical axis, so that
    // (0, 0, 90) is the model as its mesh lies.
    static QQuaternion viewRotation(const QVector3D& angles);

private:
    Data* chartData_;
};
