/*
 * Checks and writes the check bytes at the end of a frame and lists the makers of the check kinds.
 * verify and writeCheck both split the frame at its size minus the width and leave the calculation
 * to computeCheck.
 */
#include "customize_protocol/verifyitem.h"

#include "customize_protocol/bccverifyitem.h"
#include "customize_protocol/crcverifyitem.h"
#include "customize_protocol/fixedverifyitem.h"
#include "customize_protocol/sumverifyitem.h"

#include <cstring>

namespace CustomizeProtocol {

VerifyItem::VerifyItem(ProtocolItemBase* parent)
    : ProtocolItemBase(parent)
{
}

bool VerifyItem::verify(const char* data, int length) const
{
    // With 10 bytes and a width of 2, bytes 0 to 7 are covered and bytes 8 and 9 compared.
    const int checked = length - width();
    if (checked < 0)
        return false;
    char check[kLargestComputedWidth];
    computeCheck(data, checked, check);
    return std::memcmp(check, data + checked, std::size_t(width())) == 0;
}

void VerifyItem::updateDataFromGui(QByteArray* out)
{
    out->append(width(), '\0');
}

void VerifyItem::writeCheck(QByteArray* frame) const
{
    const int checked = frame->size() - width();
    if (checked < 0)
        return;
    char check[kLargestComputedWidth];
    computeCheck(frame->constData(), checked, check);
    // Replaces as many bytes as it writes, so the frame keeps its size.
    frame->replace(checked, width(), check, width());
}

namespace {

template <typename Item>
VerifyItem* make(const Json& description, ProtocolItemBase* parent)
{
    return new Item(description, parent);
}

// Adapts a constructor that takes no description to the Maker signature.
VerifyItem* makeBcc(const Json&, ProtocolItemBase* parent)
{
    return new BccVerifyItem(parent);
}

} // namespace

const QList<CheckKind>& checkKinds()
{
    static const QList<CheckKind> kinds = {
        {"fixed", &make<FixedVerifyItem>},
        {"sum", &make<SumVerifyItem>},
        {"bcc", &makeBcc},
        {"crc", &make<CrcVerifyItem>},
    };
    return kinds;
}

} // namespace CustomizeProtocol
