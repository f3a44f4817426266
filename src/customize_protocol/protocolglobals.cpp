/*
 * Holds the lists that items fill while a description is parsed, and reads the descriptions'
 * integers. Each append chooses its target at the moment of the call: the list of the calling
 * thread's current ParseScope if that supplies one, otherwise the global list. Names are appended
 * with repeats, resource kinds once each.
 */
#include "customize_protocol/protocolglobals.h"

#include "customize_protocol/parseexception.h"
#include "customize_protocol/parsescope.h"

#include <cmath>
#include <limits>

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

int intOf(const Json& description, const char* key)
{
    // A missing key throws here already, so callers test for optional keys first.
    const Json& value = description.at(key);
    if (value.is_number_float() || value.is_number_unsigned() || value.is_number_integer()) {
        // The range is tested after the cut: 2147483647.9 passes as 2147483647, 2147483648 throws.
        // The negated condition also refuses NaN, for which every comparison is false.
        const double number = std::trunc(value.get<double>());
        if (!(number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max()))
            throw ParseException(description, QStringLiteral("%1 %2 is out of range")
                                                  .arg(QLatin1String(key), QString::fromStdString(value.dump())));
        // The check above must come first, since converting a double beyond the int range is
        // undefined.
        if (value.is_number_float())
            return int(number);
    }
    // Integers known to fit end here, as do values that are no number, which are left to the JSON
    // library.
    return value.get<int>();
}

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
