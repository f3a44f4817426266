#pragma once

#include "customize_protocol/customizejson.h"
#include "customize_protocol/protocolitembase.h"
#include "customize_protocol/receivedframe.h"
#include "customize_protocol/zcvariantsimple.h"

#include <QCoreApplication>

#include <deque>

class QGroupBox;
class QLabel;
class QPlainTextEdit;

namespace CustomizeProtocol {

// A run of bytes ("use": "hex_array"): a length field of the bare type
// "length"."data_type", then as many bytes as it announces. Decoding adds the
// count and the bytes as hexadecimal text to the export row
// ("data_length", "hex_array"); the box logs every received array with the
// time of its frame (protocols that read) and takes the bytes of a frame to
// send as hexadecimal text (protocols that write).
class HexArrayItem : public ProtocolItemBase
{
    Q_DECLARE_TR_FUNCTIONS(CustomizeProtocol::HexArrayItem)

public:
    // Arrays kept for a window that is not refreshed, and arrays its log
    // keeps; the newest are kept.
    static constexpr int kReceivedArraysLimit = 1000;

    HexArrayItem(const Json& description, ProtocolItemBase* parent);

    // A negative count, or one running past the frame's end, drops the
    // frame: the position never moves backwards or beyond the frame.
    void updateValue(const char* data, int* position, QHash<QString, QVariant>* namedValues,
                     QList<QVariant>* values) override;
    void updateGuiFromReceived() override;
    void generateGui() override;
    // Appends the count and the bytes of the write text. More bytes than the
    // length field can announce are refused: told under the write text, in
    // its tool tip and to the root, and the frame is not sent.
    void updateDataFromGui(QByteArray* out) override;
    void updateGuiForWrite(const char* data, int* position) override;

    QGroupBox* box() const { return box_; }
    QPlainTextEdit* readEdit() const { return readEdit_; }
    QPlainTextEdit* writeEdit() const { return writeEdit_; }
    // Null until the box is built for a protocol that writes.
    QLabel* refusalLabel() const { return refusalLabel_; }
    int receivedArrayCount() const { return int(receivedArrays_.size()); }

private:
    // The length field's count: the bytes to take after it.
    static qint64 countOf(const QVariant& field);
    // Throws unless count bytes lie at position of a frame of frameSize.
    void requireArray(qint64 count, int position, bool received) const;

    QGroupBox* box_ = nullptr;
    ZcVariantSimple lengthCodec_; // decoding (frame-processing thread)
    // Received since the last refresh; guarded by the protocol's mutex.
    std::deque<ReceivedFrame> receivedArrays_;
    QPlainTextEdit* readEdit_ = nullptr;
    ZcVariantSimple writeLengthCodec_; // composing and showing sent frames (GUI thread)
    QPlainTextEdit* writeEdit_ = nullptr;
    QLabel* refusalLabel_ = nullptr;
};

} // namespace CustomizeProtocol
