#pragma once

#include <QString>

#include <functional>

class QObject;

// How a decoder makes a device output protocol current. Switching lives in
// the application, above the device link and the products; the main window
// installs its switch here when it is made and clears it (empty function)
// before it goes. A reply decoder (for example the UWB parameter protocol,
// whose reply names the protocol the node streams) calls
// switchCurrentProtocol from the frame-processing thread; the installed
// switch does its work in the GUI thread and returns when it is done.
using ProtocolSwitcher = std::function<void(const QString& name, QObject* parent)>;

void setProtocolSwitcher(ProtocolSwitcher switcher);

// Runs the installed switch with the full protocol name and the parent of
// the decoders it makes. Without a switch nothing changes: logged, false.
// The switch is called outside any lock, so it may block on the GUI thread.
bool switchCurrentProtocol(const QString& name, QObject* parent);
