#pragma once

#include "ModelView/Model/Resource/chartresourceitemfactory.h"

// Creates 2-D scatter rows: 17 columns, version 1.1.1.2.
class ScatterResourceItemFactory : public ChartResourceItemFactory
{
    Q_OBJECT
public:
    ScatterResourceItemFactory();
    BaseItem* createResource(BaseItem::Data* data) override;
};
