#pragma once

#include "ModelView/Model/Resource/resourceitemfactory.h"

// Factory base of the chart kinds: "Color" in front of the kind's columns and
// the version part 1 in front of the kind's parts.
class ChartResourceItemFactory : public ResourceItemFactory
{
    Q_OBJECT
public:
    ChartResourceItemFactory(const QStringList& columnNames, const QVector<int>& versionParts);
};
