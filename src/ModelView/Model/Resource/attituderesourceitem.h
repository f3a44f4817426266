#pragma once

#include "ModelView/Model/Resource/chartresourceitem.h"

#include <QVector3D>

// An attitude: Euler angles in degrees (x roll, y pitch, z yaw) under the
// item's lock. Only a different value marks the item updated.
class AttitudeResourceItem : public ChartResourceItem
{
    Q_OBJECT
public:
    AttitudeResourceItem(ChartResourceItem::Data* data, BaseModel* model);

    QVariant data(int column, int role) const override;
    int columns() const override;
    bool updateData(int column, const QVariant& value) override;
    void handleDataCleared() override;

    QVector3D value() const;

private:
    QVector3D value_;
};
