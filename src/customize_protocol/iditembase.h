#pragma once

#include "customize_protocol/id_t.h"
#include "customize_protocol/protocolitembase.h"

namespace CustomizeProtocol {

// The field that tags an id block with its identity. Decoding reads the
// field and appends the id's value to the export row; id() then tells the
// identity decoded last. The item has no name, no widgets and nothing to
// compose; it registers the export name "id".
class IdItemBase : public ProtocolItemBase
{
public:
    explicit IdItemBase(ProtocolItemBase* parent);

    // The identity of the id decoded last.
    virtual Id_t id() const = 0;
};

} // namespace CustomizeProtocol
