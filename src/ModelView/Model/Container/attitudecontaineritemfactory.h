#pragma once

#include "ModelView/Model/Container/chartcontaineritemfactory.h"

// Creates attitude view rows: 4 columns, version 1.2.2.1.
class AttitudeContainerItemFactory : public ChartContainerItemFactory
{
    Q_OBJECT
public:
    AttitudeContainerItemFactory();
    BaseItem* createResource(BaseItem::Data* data) override;
};
