#include "customize_protocol/framelengthitem.h"

#include "customize_protocol/protocolglobals.h"
#include "customize_protocol/rootitem.h"

#include <limits>

namespace CustomizeProtocol {

FrameLengthItem::FrameLengthItem(const Json& description, int offset, ProtocolItemBase* parent)
    : ProtocolItemBase(parent)
    , offset_(offset)
{
    codec_.parse(description.at(kDataType).get<std::string>(), 1.0);
    minimumLength_ = codec_.size;
}

int FrameLengthItem::updateLength(const char* data, unsigned long available) const
{
    if (qint64(available) < qint64(offset_) + minimumLength_)
        return -1;
    return codec_.decode(data + offset_).toInt();
}

void FrameLengthItem::updateDataFromGui(QByteArray* out)
{
    if (out->size() == offset_) {
        codec_.updateRawData(QVariant(0), out);
        return;
    }
    if (out->size() < offset_ + minimumLength_)
        return; // the field is not where it belongs; nothing to overwrite
    const RootItem* root = rootItem();
    QByteArray field;
    codec_.updateRawData(QVariant(root ? root->minimumLength() : out->size()), &field);
    out->replace(offset_, field.size(), field);
}

double FrameLengthItem::largestLength() const
{
    switch (codec_.type) {
    case ZcVariantSimple::kUint8:
        return 255;
    case ZcVariantSimple::kUint16:
        return 65535;
    case ZcVariantSimple::kUint24:
        return 16777215;
    case ZcVariantSimple::kInt8:
        return 127;
    case ZcVariantSimple::kInt16:
        return 32767;
    case ZcVariantSimple::kInt24:
        return 8388607;
    default:
        // Wider fields are read as an int.
        return std::numeric_limits<int>::max();
    }
}

} // namespace CustomizeProtocol
