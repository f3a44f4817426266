#pragma once

#include "ModelView/Model/Container/chartcontaineritemfactory.h"

// Creates 2-D scatter chart rows: 18 columns, version 1.2.2.1.
class ScatterContainerItemFactory : public ChartContainerItemFactory
{
    Q_OBJECT
public:
    ScatterContainerItemFactory();
    BaseItem* createResource(BaseItem::Data* data) override;
};
