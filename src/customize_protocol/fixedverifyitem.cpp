#include "customize_protocol/fixedverifyitem.h"

#include "customize_protocol/fixeditem.h"

#include <cstring>

namespace CustomizeProtocol {

FixedVerifyItem::FixedVerifyItem(const Json& description, ProtocolItemBase* parent)
    : VerifyItem(parent)
    , bytes_(FixedItem::bytesOf(description))
{
    minimumLength_ = bytes_.size();
}

bool FixedVerifyItem::verify(const char* data, int length) const
{
    return length >= width() && std::memcmp(data + length - width(), bytes_.constData(), std::size_t(width())) == 0;
}

void FixedVerifyItem::updateDataFromGui(QByteArray* out)
{
    out->append(bytes_);
}

void FixedVerifyItem::writeCheck(QByteArray* frame) const
{
    if (frame->size() >= width())
        frame->replace(frame->size() - width(), width(), bytes_);
}

void FixedVerifyItem::computeCheck(const char* data, int count, char* out) const
{
    // The fixed bytes are compared and written as a whole (verify,
    // writeCheck); they are no function of the frame.
    Q_UNUSED(data)
    Q_UNUSED(count)
    Q_UNUSED(out)
}

} // namespace CustomizeProtocol
