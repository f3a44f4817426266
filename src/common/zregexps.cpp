#include "common/zregexps.h"

const QString ZRegExps::kVersion = QStringLiteral("(?<version>\\d+(\\.\\d+)+)");
// The range "A-f" is kept as it has always been accepted.
const QString ZRegExps::kHexAdecimal = QStringLiteral("^ *([0-9a-fA-f]{2} *)+$");
