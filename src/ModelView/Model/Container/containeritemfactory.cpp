/*
 * Puts the common columns and a version part first: the parts {2, 1} go on as {2, 2, 1}.
 */
#include "ModelView/Model/Container/containeritemfactory.h"

ContainerItemFactory::ContainerItemFactory(const QStringList& columnNames, const QVector<int>& versionParts)
    : BaseItemFactory(QStringList{QStringLiteral("Name"), QStringLiteral("Window"), QStringLiteral("AsDefault")}
                          + columnNames,
                      QVector<int>{2} + versionParts, nullptr)
{
}
