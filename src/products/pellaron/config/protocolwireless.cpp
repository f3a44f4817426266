/*
 * Wraps a payload in a relay frame by patching one persistent header, then appending the payload
 * and a checksum. Because each call overwrites that header, headerTemplate() reflects the last
 * frame built.
 */
#include "products/pellaron/config/protocolwireless.h"

#include "common/zalgo.h"

namespace Pellaron {

ProtocolWireless* ProtocolWireless::me = nullptr;

ProtocolWireless* ProtocolWireless::createInstance(QObject* parent)
{
    if (!me)
        me = new ProtocolWireless(parent);
    return me;
}

ProtocolWireless::ProtocolWireless(QObject* parent)
    : QObject(parent)
{
}

ProtocolWireless::~ProtocolWireless()
{
    if (me == this)
        me = nullptr;
}

QByteArray ProtocolWireless::updateCommand(CommandType type, const QByteArray& payload, Role role, quint8 id)
{
    // Low byte goes first: a 300-byte payload (0x012C) gives 2C 01.
    const quint16 length = quint16(payload.size() & 0xFFFF);
    header_[2] = type;
    header_[6] = role;
    header_[7] = id;
    header_[8] = quint8(length & 0xFF);
    header_[9] = quint8(length >> 8);

    QByteArray frame(reinterpret_cast<const char*>(header_), kHeaderLength);
    frame.append(payload);
    // Summed before the append, so the checksum covers header and payload but not itself.
    frame.append(char(ZAlgo::getCheckSum(frame.constData(), frame.size()) & 0xFF));
    return frame;
}

QByteArray ProtocolWireless::headerTemplate() const
{
    return QByteArray(reinterpret_cast<const char*>(header_), kHeaderLength);
}

} // namespace Pellaron
