#pragma once

#include "products/pellaron/config/protocolparameter.h"

#include <QString>
#include <QVariant>

#include <cstring>

class QComboBox;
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
// The switches into a temporary running mode sent to nodes on the cable and
// not undone yet.
RunningModeSwitches& runningModeSwitches();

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

// The translated caption of a setting item, by Pellaron::ConfigItemId.
QString itemCaption(int itemId);

// The reply the displayed frame was made from (ProtocolParameter::shownReply_).
const ProtocolParameter::Frame_t& shownReply();
// Whether that reply came over the air, from a node of the network.
bool isShownOverTheAir();

// Whether the displayed frame holds in these fields what the node whose
// values it shows reported: the user changed none of them.
template <typename... Fields>
bool isAsRead(Fields ProtocolParameter::Frame_t::*... fields)
{
    const ProtocolParameter::Frame_t& shown = displayedFrame();
    const ProtocolParameter::Frame_t& node = shownReply();
    return (... && (std::memcmp(&(shown.*fields), &(node.*fields), sizeof(shown.*fields)) == 0));
}
// The same for the local mode (high nibble of appMode).
bool isLocalModeAsRead();

// How a list item shows the value of its field.
enum class ShownAs {
    kOffered,  // an entry offers it and is selected
    kKept,     // the node's own value, not offered: the kept entry shows it
    kFallBack, // not offered after the user's change: the first entry is
               // selected and the caller handles it as the user's choice
    kNone,     // not shown: no entry is selected
};
// Selects entry `index` when there is one (>= 0). Otherwise, when the value
// is the node's own in the circumstances it was read (asRead: the list is
// the one made for what the node holds), it is shown as it is in the kept
// entry (ZKeptValue) and written back unchanged; else the list falls back
// to its first entry when it has one and fallsBack is set.
ShownAs showInList(QComboBox* box, int index, bool asRead, const QString& text, const QVariant& value,
                   bool fallsBack = true);
// The number of an entry: its data (the kept entry's value) when it has
// some, else its text as a number.
quint32 entryNumber(const QComboBox* box, int index);

} // namespace Pellaron
