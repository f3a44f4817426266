#pragma once

#include "customize_protocol/verifyitem.h"

namespace CustomizeProtocol {

// "check_type": "sum": the lowest "bytes" bytes (1 to 8) of the 32-bit sum of
// the frame's bytes before them, low byte first; widths above 4 hold the sum
// extended with zero bytes.
class SumVerifyItem : public VerifyItem
{
public:
    // Throws ParseException for a "bytes" outside 1 to 8.
    SumVerifyItem(const Json& description, ProtocolItemBase* parent);

    // The bytes added as unsigned values into a 32-bit sum (wrapping).
    static quint32 getCheckSum(const char* data, int count);

protected:
    void computeCheck(const char* data, int count, char* out) const override;
};

} // namespace CustomizeProtocol
