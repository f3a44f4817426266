/*
 * Builds a kind's version and header text; subclass parts 2 and 3 give version 1.2.3, whose text
 * BaseModel compares on load.
 */
#include "ModelView/Model/baseitemfactory.h"

BaseItemFactory::BaseItemFactory(const QStringList& columnNames, const QVector<int>& versionParts, QObject* parent)
    : QObject(parent)
    , columnNames_(columnNames)
    , version_(QVersionNumber(QVector<int>{1} + versionParts))
{
}

QString BaseItemFactory::columnNames() const
{
    QString text;
    for (const QString& name : columnNames_)
        text += name + QLatin1Char('\t');
    return text;
}
