#pragma once

#include "customize_protocol/customizejson.h"
#include "customize_protocol/protocolitembase.h"
#include "customize_protocol/zcvariantsimple.h"

#include <QCoreApplication>
#include <QString>

namespace CustomizeProtocol {

// The frame's length field ("use": "frame_length"): an element of the bare
// type "data_type" at a fixed offset (the length of the items before it),
// holding the length of the whole frame, header and check included. It
// tells the frame extraction each candidate's length, and fills in the
// length of a composed frame. Decoding and showing skip it.
class FrameLengthItem : public ProtocolItemBase
{
    Q_DECLARE_TR_FUNCTIONS(CustomizeProtocol::FrameLengthItem)

public:
    FrameLengthItem(const Json& description, int offset, ProtocolItemBase* parent);

    // -1 while fewer than offset + size bytes are at hand, else the field's
    // value as an int. Frame-extraction thread.
    int updateLength(const char* data, unsigned long available) const;

    // Appends a zero field, a placeholder (the root's walk).
    void updateDataFromGui(QByteArray* out) override;
    // What is said of a composed frame of that size whose length the field
    // cannot hold (the frame is then not sent); empty when it holds it.
    QString refusal(int frameSize) const;
    // Writes the frame's size into the field at offset (the protocol's call
    // once the walk has composed the whole frame, whose size the field
    // holds).
    void writeLength(QByteArray* frame) const;

    // The greatest length the field's type can carry.
    double largestLength() const;

    int offset() const { return offset_; }
    const ZcVariantSimple& codec() const { return codec_; }

private:
    int offset_;
    ZcVariantSimple codec_;
};

} // namespace CustomizeProtocol
