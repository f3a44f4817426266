/*
 * Guards a frame with one XOR byte: computeCheck takes the value from getSum and stores it as the
 * single check byte.
 */
#include "customize_protocol/bccverifyitem.h"

#include "common/zalgo.h"

namespace CustomizeProtocol {

BccVerifyItem::BccVerifyItem(ProtocolItemBase* parent)
    : VerifyItem(parent)
{
    minimumLength_ = 1;
}

quint8 BccVerifyItem::getSum(const char* data, int count) const
{
    return ZAlgo::getBCC(data, count);
}

void BccVerifyItem::computeCheck(const char* data, int count, char* out) const
{
    out[0] = char(getSum(data, count));
}

} // namespace CustomizeProtocol
