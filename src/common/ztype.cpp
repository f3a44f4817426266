/*
 * Defines the table of access kinds, ordered read, write, read_write.
 */
#include "common/ztype.h"

const QStringList ZType::kReadWriteStrings = {QStringLiteral("read"), QStringLiteral("write"),
                                              QStringLiteral("read_write")};
