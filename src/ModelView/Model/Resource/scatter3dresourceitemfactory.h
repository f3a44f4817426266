#pragma once

#include "ModelView/Model/Resource/chartresourceitemfactory.h"

// Creates 3-D scatter rows: 13 columns, version 1.1.1.2.
class Scatter3DResourceItemFactory : public ChartResourceItemFactory
{
    Q_OBJECT
public:
    Scatter3DResourceItemFactory();
    BaseItem* createResource(BaseItem::Data* data) override;
};
