#pragma once

#include "ModelView/Model/Container/containeritemfactory.h"

// Factory base of the chart containers: "SeriesWidgetWidth" in front of the
// kind's columns and the version part 2 in front of the kind's parts.
class ChartContainerItemFactory : public ContainerItemFactory
{
    Q_OBJECT
public:
    ChartContainerItemFactory(const QStringList& columnNames, const QVector<int>& versionParts);
    BaseItem* createResource(BaseItem::Data* data) override;
};
