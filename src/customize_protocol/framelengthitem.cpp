/*
 * Reads and writes the frame's length field at a fixed offset. When a frame is composed,
 * updateDataFromGui puts a zero in the field's place and writeLength overwrites it with the
 * frame's size, so writeLength must run once the frame has its full size.
 */
#include "customize_protocol/framelengthitem.h"

#include "customize_protocol/protocolglobals.h"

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
    // Compared in 64 bits so that offset plus field length cannot overflow an int; -1 means the
    // field has not fully arrived.
    if (qint64(available) < qint64(offset_) + minimumLength_)
        return -1;
    return codec_.decode(data + offset_).toInt();
}

void FrameLengthItem::updateDataFromGui(QByteArray* out)
{
    codec_.updateRawData(QVariant(0), out);
}

QString FrameLengthItem::refusal(int frameSize) const
{
    // An empty text means that the size fits the field.
    if (frameSize <= largestLength())
        return QString();
    return tr("frame_length: the frame of %1 bytes does not fit, the field (%2) takes lengths up to %3")
        .arg(frameSize)
        .arg(ZcVariantSimple::typeNames().value(codec_.type))
        .arg(qint64(largestLength()));
}

void FrameLengthItem::writeLength(QByteArray* frame) const
{
    if (frame->size() < offset_ + minimumLength_)
        return; // the field is not in the frame
    QByteArray field;
    codec_.updateRawData(QVariant(frame->size()), &field);
    // The field replaces as many bytes as it has, so the frame keeps the size just written.
    frame->replace(offset_, field.size(), field);
}

double FrameLengthItem::largestLength() const
{
    return codec_.largestCount();
}

} // namespace CustomizeProtocol
