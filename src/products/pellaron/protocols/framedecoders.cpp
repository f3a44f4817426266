/*
 * Turns a full protocol name into the decoders that read its stream. The name is mapped back to
 * its type, the type picks at most one decoder of its own, and the two common decoders are then
 * appended.
 */
#include "products/pellaron/protocols/framedecoders.h"

#include "products/pellaron/protocols/pellaron.h"
#include "products/pellaron/protocols/protocolanchorframe0.h"
#include "products/pellaron/protocols/protocolerrorframe0.h"
#include "products/pellaron/protocols/protocolnodeframe0.h"
#include "products/pellaron/protocols/protocolnodeframe1.h"
#include "products/pellaron/protocols/protocolnodeframe2.h"
#include "products/pellaron/protocols/protocolnodeframe3.h"
#include "products/pellaron/protocols/protocoltagframe0.h"

namespace Pellaron {

QList<ProtocolBase*> createFrameDecoders(const QString& protocolName, QObject* parent)
{
    QList<ProtocolBase*> decoders;
    // An unlisted name falls back to 0xFF, which is no key of the table, so the check below
    // returns the empty list.
    const ProtocolType type = kFullProtocolNames.key(protocolName, ProtocolType(0xFF));
    if (protocolName.isEmpty() || !kFullProtocolNames.contains(type))
        return decoders;
    switch (type) {
    case kProtocolAnchorFrame0:
        decoders << ProtocolAnchorFrame0::createInstance(parent);
        break;
    case kProtocolTagFrame0:
        decoders << ProtocolTagFrame0::createInstance(parent);
        break;
    case kProtocolNodeFrame1:
        decoders << ProtocolNodeFrame1::createInstance(parent);
        break;
    case kProtocolNodeFrame2:
        decoders << ProtocolNodeFrame2::createInstance(parent);
        break;
    case kProtocolNodeFrame3:
        decoders << ProtocolNodeFrame3::createInstance(parent);
        break;
    default: // node frame 0 below; the others belong to other libraries
        break;
    }
    // Tag frame 0 thus ends with three decoders, UBX with just these two, and node frame 0 gets
    // its own decoder here once.
    decoders << ProtocolNodeFrame0::createInstance(parent) << ProtocolErrorFrame0::createInstance(parent);
    return decoders;
}

} // namespace Pellaron
