#pragma once

#include <QMap>
#include <QString>

namespace CustomizeProtocol {

// One named field of a flag item: bitCount bits from startBit on (bit k is
// bit k mod 8 of the item's byte k div 8), the first bit being the value's
// least significant; each value's element name.
struct FlagField
{
    QString name;
    int startBit = 0;
    int bitCount = 0;
    quint32 value = 0; // decoded last
    QMap<quint32, QString> elements;
};

// Bit (bit mod 32) of value.
bool getBit(unsigned int value, int bit);
// Sets (on) or clears bit (bit mod 32) of *value.
void setBit(unsigned int* value, int bit, bool on);

} // namespace CustomizeProtocol
