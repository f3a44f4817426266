/*
 * Holds the table that maps output protocol numbers to names.
 */
#include "products/quenvira/quenvira.h"

namespace Quenvira {

const QMap<int, QString> kFullProtocolNames = {
    {kProtocolFrame0, QStringLiteral("Zolta_Quenvira_Frame0")},
};

} // namespace Quenvira
