#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>

namespace Pellaron {

// Role of a node in a UWB network; one byte on the wire.
enum Role : quint8 {
    kRoleNode = 0,
    kRoleAnchor = 1,
    kRoleTag = 2,
    kRoleConsole = 3,
    kRoleMaster = 4,
    kRoleSlave = 5,
    kRoleMonitor = 6,
};

// Display texts indexed by role ("NODE" ... "MONITOR"), marked for
// translation but taken before a translator exists, so they hold the source
// texts; translate them with QObject::tr where they are shown.
extern const QStringList kRoleStrings;
// Acronyms indexed by role: "N", "A", "T", "C", "M", "S", "Mo".
extern const QStringList kRoleAcronyms;

// The node label: the role's acronym (empty for a role outside the list)
// followed by the id in decimal, e.g. A3.
QString roleIdText(Role role, quint8 id);

} // namespace Pellaron

Q_DECLARE_METATYPE(Pellaron::Role)
