#pragma once

#include "ModelView/Model/Container/chartcontaineritemfactory.h"

// Creates line chart rows: 9 columns, version 1.2.2.1.
class LineContainerItemFactory : public ChartContainerItemFactory
{
    Q_OBJECT
public:
    LineContainerItemFactory();
    BaseItem* createResource(BaseItem::Data* data) override;
};
