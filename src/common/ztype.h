#pragma once

#include <QStringList>

// Small constant tables shared across the program.
class ZType
{
public:
    // Access kinds of a value: "read", "write", "read_write".
    static const QStringList kReadWriteStrings;
};
