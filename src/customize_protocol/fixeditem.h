#pragma once

#include "customize_protocol/customizejson.h"
#include "customize_protocol/protocolitembase.h"

#include <QByteArray>

namespace CustomizeProtocol {

// Fixed bytes, the frame header ("use": "frame_header"): given as "hex"
// text (every character that is no hex digit dropped, an odd digit count
// padded before its last digit) or, without "hex", as the bytes of
// "string". Decoding and showing skip them; composing appends them.
class FixedItem : public ProtocolItemBase
{
public:
    // Throws ParseException "neither hex or string existed" without either.
    FixedItem(const Json& description, ProtocolItemBase* parent);

    void updateDataFromGui(QByteArray* out) override;

    // The bytes of a description's "hex" or, without it, "string"; throws
    // ParseException "neither hex or string existed" without either.
    static QByteArray bytesOf(const Json& description);

    const QByteArray& bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};

} // namespace CustomizeProtocol
