#pragma once

#include <QList>
#include <QString>

class ProtocolBase;
class QObject;

namespace Pellaron {

// The decoders the protocol switch makes for a UWB output protocol (a name
// of kFullProtocolNames): that frame's own decoder where this library has one
// (anchor frame, tag frame, node frames 0 to 3) and, for every UWB output
// protocol, the node frame 0 and the error frame decoders, so that
// data-transmission blocks and error frames are caught whatever the node
// streams. Each decoder is made once (createInstance with the parent); the
// list holds each at most once, the frame's own decoder first. Registering
// them for reading is the caller's. Empty for any other name. GUI thread.
QList<ProtocolBase*> createFrameDecoders(const QString& protocolName, QObject* parent);

} // namespace Pellaron
