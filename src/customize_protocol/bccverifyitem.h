#pragma once

#include "customize_protocol/verifyitem.h"

namespace CustomizeProtocol {

// "check_type": "bcc": one byte, the XOR of every byte before it.
class BccVerifyItem : public VerifyItem
{
public:
    explicit BccVerifyItem(ProtocolItemBase* parent);

    // The XOR of the bytes, starting from 0.
    quint8 getSum(const char* data, int count) const;

protected:
    void computeCheck(const char* data, int count, char* out) const override;
};

} // namespace CustomizeProtocol
