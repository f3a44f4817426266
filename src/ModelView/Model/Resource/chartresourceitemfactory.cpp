/*
 * Prepends the shared parts before the base constructor runs, so {"Value"} becomes {"Color",
 * "Value"}.
 */
#include "ModelView/Model/Resource/chartresourceitemfactory.h"

ChartResourceItemFactory::ChartResourceItemFactory(const QStringList& columnNames, const QVector<int>& versionParts)
    : ResourceItemFactory(QStringList{QStringLiteral("Color")} + columnNames, QVector<int>{1} + versionParts)
{
}
