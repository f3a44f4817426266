/*
 * Keeps the type names in one list ordered by ResourceType value and looks them up by index.
 */
#include "ModelView/Model/resourcetype.h"

QStringList resourceTypeNames()
{
    // Built once, on first use, by whichever thread asks first.
    static const QStringList names{QStringLiteral("Data"), QStringLiteral("Line"), QStringLiteral("2D"),
                                   QStringLiteral("Altitude"), QStringLiteral("3D")};
    return names;
}

QString resourceTypeName(int type)
{
    const QStringList names = resourceTypeNames();
    // 3 gives "Altitude"; -1 and 5 fail the test and never reach at(), which requires a valid
    // index.
    return type >= 0 && type < names.size() ? names.at(type) : QString();
}

QString resourceTypeName(ResourceType type)
{
    return resourceTypeName(static_cast<int>(type));
}
