/*
 * Computes the additive check of a frame tail: the constructor fixes the width, and computeCheck
 * supplies the bytes that the base class compares or writes.
 */
#include "customize_protocol/sumverifyitem.h"

#include "common/zalgo.h"
#include "customize_protocol/parseexception.h"
#include "customize_protocol/protocolglobals.h"

namespace CustomizeProtocol {

SumVerifyItem::SumVerifyItem(const Json& description, ProtocolItemBase* parent)
    : VerifyItem(parent)
{
    const int width = intOf(description, kBytes);
    if (width < 1 || width > 8)
        throw ParseException(description, QStringLiteral("sum of bytes %1 is not supported, only 1 to 8").arg(width));
    minimumLength_ = width;
}

quint32 SumVerifyItem::getCheckSum(const char* data, int count)
{
    return quint32(ZAlgo::getCheckSum(data, count));
}

void SumVerifyItem::computeCheck(const char* data, int count, char* out) const
{
    const quint32 sum = getCheckSum(data, count);
    // A sum of 0x1234 in width 2 gives 34 12. Bytes from the fifth on bypass the shift, which is
    // undefined for 32 bits or more.
    for (int i = 0; i < width(); ++i)
        out[i] = i < 4 ? char((sum >> (8 * i)) & 0xFF) : '\0';
}

} // namespace CustomizeProtocol
