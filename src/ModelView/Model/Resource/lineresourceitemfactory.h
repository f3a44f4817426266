#pragma once

#include "ModelView/Model/Resource/chartresourceitemfactory.h"

// Creates line series rows: 9 columns, version 1.1.1.1.
class LineResourceItemFactory : public ChartResourceItemFactory
{
    Q_OBJECT
public:
    LineResourceItemFactory();
    BaseItem* createResource(BaseItem::Data* data) override;
};
