#pragma once

#include "ModelView/Model/baseitemfactory.h"

// Factory base of every resource kind: the five common columns "Belong",
// "Name", "IsUsed", "ContainerName", "visible" come first, and the version
// part 1 in front of the kind's parts.
class ResourceItemFactory : public BaseItemFactory
{
    Q_OBJECT
public:
    ResourceItemFactory(const QStringList& columnNames, const QVector<int>& versionParts);
};
