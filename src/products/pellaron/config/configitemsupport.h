#pragma once

#include "products/pellaron/config/protocolparameter.h"

#include <QString>

class QWidget;

// What the setting items of the UWB settings page share. GUI thread only.
namespace Pellaron {

// The frames of the parameter protocol the items work on (the protocol is
// made on first use when the settings page has not made it yet).
ProtocolParameter::Frame_t& displayedFrame();
ProtocolParameter::Frame_t& outgoingFrame();
// The last reply, as a copy.
ProtocolParameter::Frame_t receivedFrame();
// The last reply of the node on the cable, as a copy.
ProtocolParameter::Frame_t cableFrame();

// Lays an item out as one row: its bold caption, then its input.
void layOutCaptioned(QWidget* item, const QString& caption, QWidget* input);

// An item that has no valid value to write (no entry chosen, a value the
// widget cannot show) writes the value read, kept in the displayed frame,
// and tells the user so through the write's notes, unless the page hides
// the item because it does not apply.
void noteKeptValue(const QWidget* item, const QString& caption, quint32 valueRead);
// The same for any text.
void noteItem(const QWidget* item, const QString& text);

// A combo box text as an unsigned decimal number; 0 when it is none.
quint32 textNumber(const QString& text);

} // namespace Pellaron
