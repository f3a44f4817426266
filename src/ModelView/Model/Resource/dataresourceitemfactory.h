#pragma once

#include "ModelView/Model/Resource/resourceitemfactory.h"

// Creates the rows of the Data table: the five common columns, version 1.1.1.
class DataResourceItemFactory : public ResourceItemFactory
{
    Q_OBJECT
public:
    DataResourceItemFactory();
    BaseItem* createResource(BaseItem::Data* data) override;
};
