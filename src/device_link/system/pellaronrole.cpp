/*
 * Holds role texts and builds node labels. Both lists are indexed by the numeric role, so their
 * order must follow the Role enum.
 */
#include "device_link/system/pellaronrole.h"

#include <QObject>

namespace Pellaron {

const QStringList kRoleStrings = {
    QObject::tr("NODE"),   QObject::tr("ANCHOR"), QObject::tr("TAG"),     QObject::tr("CONSOLE"),
    QObject::tr("MASTER"), QObject::tr("SLAVE"),  QObject::tr("MONITOR"),
};

const QStringList kRoleAcronyms = {
    QStringLiteral("N"), QStringLiteral("A"), QStringLiteral("T"),  QStringLiteral("C"),
    QStringLiteral("M"), QStringLiteral("S"), QStringLiteral("Mo"),
};

QString roleIdText(Role role, quint8 id)
{
    // Role 6 with id 12 gives Mo12; role 9, past the end of the list, gives just 12.
    const int index = int(role);
    const QString acronym = index >= 0 && index < kRoleAcronyms.size() ? kRoleAcronyms.at(index) : QString();
    return QStringLiteral("%1%2").arg(acronym).arg(id);
}

namespace {
// Runs during static initialisation, so that queued signals can carry a Role.
[[maybe_unused]] const int roleMetaTypeId = qRegisterMetaType<Pellaron::Role>("Pellaron::Role");
}

} // namespace Pellaron
