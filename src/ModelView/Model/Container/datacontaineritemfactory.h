#pragma once

#include "ModelView/Model/Container/containeritemfactory.h"

// Creates data panel rows: 3 columns, version 1.2.1.
class DataContainerItemFactory : public ContainerItemFactory
{
    Q_OBJECT
public:
    DataContainerItemFactory();
    BaseItem* createResource(BaseItem::Data* data) override;
};
