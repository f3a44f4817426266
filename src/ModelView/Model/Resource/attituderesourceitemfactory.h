/*
 * Declares the factory for attitude rows, which leaves the first six columns to its base
 * factories.
 */
#pragma once

#include "ModelView/Model/Resource/chartresourceitemfactory.h"

// Creates attitude rows: 7 columns, version 1.1.1.1.
class AttitudeResourceItemFactory : public ChartResourceItemFactory
{
    Q_OBJECT
public:
    AttitudeResourceItemFactory();
    BaseItem* createResource(BaseItem::Data* data) override;
};
