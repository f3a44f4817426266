/*
 * Registers the export name under which derived items append their decoded id value.
 */
#include "customize_protocol/iditembase.h"

#include "customize_protocol/protocolglobals.h"

namespace CustomizeProtocol {

IdItemBase::IdItemBase(ProtocolItemBase* parent)
    : ProtocolItemBase(parent)
{
    appendVariantName(QStringLiteral("id"));
}

} // namespace CustomizeProtocol
