/*
 * Puts the shared columns and version part ahead of what a kind passes: the parts {1, 2} go on to
 * the base as {1, 1, 2}.
 */
#include "ModelView/Model/Resource/resourceitemfactory.h"

ResourceItemFactory::ResourceItemFactory(const QStringList& columnNames, const QVector<int>& versionParts)
    : BaseItemFactory(QStringList{QStringLiteral("Belong"), QStringLiteral("Name"), QStringLiteral("IsUsed"),
                                  QStringLiteral("ContainerName"), QStringLiteral("visible")}
                          + columnNames,
                      QVector<int>{1} + versionParts, nullptr)
{
}
