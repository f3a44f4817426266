#pragma once

#include "ModelView/Model/Container/chartcontaineritem.h"

// An attitude view: the chart columns only.
class AttitudeContainerItem : public ChartContainerItem
{
    Q_OBJECT
public:
    AttitudeContainerItem(ChartContainerItem::Data* data, BaseModel* model);
};
