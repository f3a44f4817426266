#pragma once

#include "customize_protocol/customizejson.h"
#include "customize_protocol/protocolitembase.h"

namespace CustomizeProtocol {

// Reserved bytes ("use": "reserved"): "bytes" of them, skipped when frames
// are decoded or shown, filled with the "placeholder" byte (default "0x00";
// decimal, or hexadecimal after "0x") when a frame is composed.
class ReservedItem : public ProtocolItemBase
{
public:
    // Throws the JSON library's errors for a missing or mistyped key and
    // ParseException for a negative byte count.
    ReservedItem(const Json& description, ProtocolItemBase* parent);

    void updateDataFromGui(QByteArray* out) override;

    quint8 placeholder() const { return placeholder_; }

    // The fill byte of a placeholder text: the low 8 bits of its number,
    // read as hexadecimal after "0x" or "0X" and as decimal otherwise; 0 when
    // it reads as no number.
    static quint8 placeholderByte(const QString& text);

private:
    quint8 placeholder_ = 0;
};

} // namespace CustomizeProtocol
