#pragma once

#include <QString>

// Pattern texts shared by the version handling and the hexadecimal inputs.
class ZRegExps
{
public:
    // A dotted version number such as 1.2.3, in the named group "version".
    static const QString kVersion;
    // Pairs of hexadecimal digits separated by blanks, e.g. "01 a2 FF".
    static const QString kHexAdecimal;
};
