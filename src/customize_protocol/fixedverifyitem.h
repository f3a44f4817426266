#pragma once

#include "customize_protocol/verifyitem.h"

#include <QByteArray>

namespace CustomizeProtocol {

// "check_type": "fixed": the frame ends in fixed bytes, given as "hex" text
// or, without "hex", as the bytes of "string".
class FixedVerifyItem : public VerifyItem
{
public:
    // Throws ParseException "neither hex or string existed" without either.
    FixedVerifyItem(const Json& description, ProtocolItemBase* parent);

    bool verify(const char* data, int length) const override;
    // Appends the fixed bytes.
    void updateDataFromGui(QByteArray* out) override;
    // Writes the fixed bytes over the frame's last bytes.
    void writeCheck(QByteArray* frame) const override;

    const QByteArray& bytes() const { return bytes_; }

protected:
    void computeCheck(const char* data, int count, char* out) const override;

private:
    QByteArray bytes_;
};

} // namespace CustomizeProtocol
