#include "customize_protocol/protocolglobals.h"

#include "customize_protocol/parsescope.h"

namespace CustomizeProtocol {

const QStringList ReadWriteTypeStrings = {QStringLiteral("read"), QStringLiteral("write"),
                                          QStringLiteral("read_write")};

QStringList gVariantNames_;

namespace {

QStringList& variantNamesTarget()
{
    ParseScope* scope = ParseScope::current();
    return scope && scope->variantNames() ? *scope->variantNames() : gVariantNames_;
}

QList<ResourceType>& neededTypesTarget()
{
    ParseScope* scope = ParseScope::current();
    return scope && scope->neededTypes() ? *scope->neededTypes() : gNeededResourceTypes;
}

} // namespace

void appendVariantName(const QString& name)
{
    variantNamesTarget().append(name);
}

void appendVariantNames(const QStringList& names)
{
    variantNamesTarget().append(names);
}

void appendNeededResourceTypes(const QList<ResourceType>& types)
{
    QList<ResourceType>& target = neededTypesTarget();
    for (ResourceType type : types) {
        if (!target.contains(type))
            target.append(type);
    }
}

} // namespace CustomizeProtocol

QList<ResourceType> gNeededResourceTypes;
