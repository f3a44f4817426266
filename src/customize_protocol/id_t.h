#pragma once

#include <QString>

namespace CustomizeProtocol {

// The identity of an id-tagged block: its text (the block's name, shown on
// its tile and appended to the names of its values) and its number (the key
// by which its parent keeps and orders it).
struct Id_t
{
    QString text;
    int number = 0;
};

} // namespace CustomizeProtocol
