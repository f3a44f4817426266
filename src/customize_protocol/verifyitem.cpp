#include "customize_protocol/verifyitem.h"

namespace CustomizeProtocol {

VerifyItem::VerifyItem(ProtocolItemBase* parent)
    : ProtocolItemBase(parent)
{
}

const QList<CheckKind>& checkKinds()
{
    // The seams of the four check items still to come: FixedVerifyItem,
    // SumVerifyItem, BccVerifyItem (made from the parent alone) and
    // CrcVerifyItem plug in here.
    static const QList<CheckKind> kinds = {
        {"fixed", nullptr},
        {"sum", nullptr},
        {"bcc", nullptr},
        {"crc", nullptr},
    };
    return kinds;
}

} // namespace CustomizeProtocol
