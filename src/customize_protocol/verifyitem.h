#pragma once

#include "customize_protocol/customizejson.h"
#include "customize_protocol/protocolitembase.h"

#include <QList>

namespace CustomizeProtocol {

// Base of the check items of a "frame_tail": the check occupies the frame's
// last minimumLength bytes wherever the item stands in the description, and
// covers every byte before them. Decoding and showing skip it.
class VerifyItem : public ProtocolItemBase
{
public:
    explicit VerifyItem(ProtocolItemBase* parent);

    // Whether the length bytes at data end in a good check. A frame shorter
    // than the check fails without any byte outside it being read.
    // Frame-extraction thread.
    virtual bool verify(const char* data, int length) const = 0;
};

// One "check_type" of a "frame_tail".
struct CheckKind
{
    using Maker = VerifyItem* (*)(const Json& description, ProtocolItemBase* parent);

    const char* checkType;
    // Makes the check item; null for a kind whose item class the engine does
    // not have, which the protocol then refuses.
    Maker make;
};

// "fixed", "sum", "bcc", "crc".
const QList<CheckKind>& checkKinds();

} // namespace CustomizeProtocol
