#pragma once

#include <QByteArray>
#include <QObject>

// Builds the 984-byte firmware frames the node's bootloader takes, one
// chunk of the image each (all multi-byte fields little-endian):
//
//   0 52, 1 01, 2 flags (bit 0 retransmission, bit 1 last frame),
//   3-6 reserved 00, 7-10 flash address (0x08020000 + offset of the chunk
//   in the image), 11-982 payload (972 image bytes, a short last chunk
//   padded with FF), 983 8-bit sum of bytes 0-982.
//
// The updater fills the one frame buffer chunk by chunk. Not a decoder: the
// node answers with system frames. GUI thread only.
class ProtocolFirmware : public QObject
{
    Q_OBJECT
public:
    static constexpr int kFrameLength = 984;
    static constexpr int kFlagsOffset = 2;
    static constexpr int kAddressOffset = 7;
    static constexpr int kPayloadOffset = 11;
    static constexpr int kPayloadLength = 972;
    static constexpr int kSumOffset = 983;
    static constexpr quint8 kRetransmission = 0x01;
    static constexpr quint8 kLastFrame = 0x02;
    static constexpr quint32 kFlashBase = 0x08020000;

    static ProtocolFirmware* me;
    static ProtocolFirmware* createInstance(QObject* parent);
    ~ProtocolFirmware() override;

    // Writes the sum into byte 983 and returns the 984 bytes.
    QByteArray updateWriteCommand();

    // Header 52 01, every other byte 0.
    void reset();
    // The frame buffer, kFrameLength bytes.
    quint8* frame() { return frame_; }
    const quint8* frame() const { return frame_; }
    void setFlag(quint8 flag, bool on);
    // Bytes 7-10.
    void setAddress(quint32 address);

private:
    explicit ProtocolFirmware(QObject* parent);

    quint8 frame_[kFrameLength] = {};
};
