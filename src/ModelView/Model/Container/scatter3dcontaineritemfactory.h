#pragma once

#include "ModelView/Model/Container/chartcontaineritemfactory.h"

// Creates 3-D scatter view rows: 14 columns, version 1.2.2.1.
class Scatter3DContainerItemFactory : public ChartContainerItemFactory
{
    Q_OBJECT
public:
    Scatter3DContainerItemFactory();
    BaseItem* createResource(BaseItem::Data* data) override;
};
