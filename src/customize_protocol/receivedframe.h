#pragma once

#include <QByteArray>
#include <QString>

namespace CustomizeProtocol {

// A frame (or an array) decoded and not yet shown, with the local time of
// its decoding as "HH:mm:ss.zzz".
struct ReceivedFrame
{
    QString time;
    QByteArray frame;
};

} // namespace CustomizeProtocol
