#pragma once

#include "customize_protocol/customizejson.h"
#include "customize_protocol/protocolitembase.h"

#include <QList>

namespace CustomizeProtocol {

// Base of the check items of a "frame_tail": the check occupies the frame's
// last width() bytes wherever the item stands in the description, and covers
// every byte before them, header included. Decoding and showing skip it.
//
// Composing takes two calls: the root's walk calls updateDataFromGui, which
// appends a placeholder of the check's width where the item stands; once the
// length field is written, the protocol calls writeCheck, which computes the
// check over the frame's actual size minus the width and writes it over the
// placeholder. Items of variable size before the check therefore never lose
// a byte to it, and the check is there however long the frame became.
class VerifyItem : public ProtocolItemBase
{
public:
    explicit VerifyItem(ProtocolItemBase* parent);

    // Whether the length bytes at data end in a good check. A frame shorter
    // than the check fails without any byte outside it being read.
    // Frame-extraction thread.
    virtual bool verify(const char* data, int length) const;

    // Appends width() placeholder bytes (zeros).
    void updateDataFromGui(QByteArray* out) override;
    // Writes the check of the frame's first size - width() bytes over its
    // last width() bytes; a frame shorter than the check stays as it is.
    virtual void writeCheck(QByteArray* frame) const;

    int width() const { return minimumLength_; }

protected:
    // The check of count bytes at data: width() bytes (at most 8) written to
    // out, low byte first.
    virtual void computeCheck(const char* data, int count, char* out) const = 0;

    // The widest check that computeCheck writes.
    static constexpr int kLargestComputedWidth = 8;
};

// One "check_type" of a "frame_tail".
struct CheckKind
{
    using Maker = VerifyItem* (*)(const Json& description, ProtocolItemBase* parent);

    const char* checkType;
    // Makes the check item.
    Maker make;
};

// "fixed", "sum", "bcc", "crc".
const QList<CheckKind>& checkKinds();

} // namespace CustomizeProtocol
