#pragma once

#include "ModelView/Model/Container/basecontaineritem.h"

// A data panel: only the three common columns.
class DataContainerItem : public BaseContainerItem
{
    Q_OBJECT
public:
    DataContainerItem(BaseContainerItem::Data* data, BaseModel* model);
};
