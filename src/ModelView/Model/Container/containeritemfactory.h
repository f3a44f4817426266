#pragma once

#include "ModelView/Model/baseitemfactory.h"

// Factory base of the container kinds: "Name", "Window", "AsDefault" come
// first, and the version part 2 in front of the kind's parts.
class ContainerItemFactory : public BaseItemFactory
{
    Q_OBJECT
public:
    ContainerItemFactory(const QStringList& columnNames, const QVector<int>& versionParts);
};
