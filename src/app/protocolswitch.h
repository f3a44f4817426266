#pragma once

#include <QString>
#include <QStringList>

class QObject;

// Makes the device output protocol of that full name current: creates its
// decoder singletons (parent: the given object, for those made now), takes
// every protocol registered for reading out of the registry, makes the
// protocol's model/view pair current and registers the new decoders for
// reading, in this order. Every UWB name brings the node frame 0 and error
// frame decoders along. An unknown name changes nothing (logged). Runs in
// the GUI thread; a caller in another thread waits until it is done. Never
// call it from a thread the GUI thread is blocked on.
void setCurrentProtocol(const QString& name, QObject* parent);

// The names setCurrentProtocol accepts: the UWB output protocols in key
// order, then the time-of-flight protocol.
QStringList allProtocolNames();

// The first name of allProtocolNames() that occurs in the text, or empty.
QString extractProtocolName(const QString& text);
