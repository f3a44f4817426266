#pragma once

#include "device_link/system/pellaronrole.h"

#include <QByteArray>
#include <QObject>

namespace Pellaron {

// Builds the relay frame that asks the node on the cable to pass a complete
// command frame of another protocol on over the air, to every node of one
// role (broadcast) or to one node given by role and id (addressed):
//
//   0 54, 1 F1, 2 command type, 3-5 FF FF FF, 6 role, 7 id,
//   8-9 payload length n (LE), 10..9+n payload, 10+n 8-bit sum of all before.
//
// Answers are no relay frames: the remote node answers with an ordinary
// frame of the payload's protocol, which carries its role and id. Not a
// decoder; GUI thread only.
class ProtocolWireless : public QObject
{
    Q_OBJECT
public:
    enum CommandType : quint8 {
        kBroadcast = 0xA0, // every node of the role executes, none answers
        kAddressed = 0xA1, // the node of that role and id executes and answers
    };

    static ProtocolWireless* me;
    static ProtocolWireless* createInstance(QObject* parent);
    ~ProtocolWireless() override;

    // The relay frame of payload (n + 11 bytes). Nothing is validated; the
    // length field carries the low 16 bits of the payload's size. The header
    // template keeps the type, role, id and length of the last call.
    QByteArray updateCommand(CommandType type, const QByteArray& payload, Role role, quint8 id);

    // The 10-byte header template (54 F1 A1 FF FF FF FF 00 00 00 at first).
    QByteArray headerTemplate() const;

    static constexpr int kHeaderLength = 10;

private:
    explicit ProtocolWireless(QObject* parent);

    quint8 header_[kHeaderLength] = {0x54, 0xF1, kAddressed, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00};
};

} // namespace Pellaron
