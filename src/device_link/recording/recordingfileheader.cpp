/*
 * Converts the recording file's header between its fields and the packed little-endian bytes on
 * disk. Both conversions go through the fields in the same order, which is the layout of the file,
 * so a field moved in one must move in the other. The checksum is computed over the finished
 * bytes, so it has to be updated after the last change to a field.
 */
#include "device_link/recording/recordingfileheader.h"

#include "common/zalgo.h"

#include <QtEndian>

namespace {

constexpr int kFieldCount = 10;

} // namespace

QByteArray RecordingFileHeader::toBytes() const
{
    const qint64 fields[kFieldCount] = {fileSize,   durationMs, frameCount, frameIndexOffset, frameIndexSize,
                                        dataOffset, dataSize,   tagCount,   tagOffset,        tagSize};
    // Ten fields of 8 bytes fill bytes 0 to 79 and the checksum takes byte 80, so no uninitialized
    // byte is left.
    QByteArray bytes(kSize, Qt::Uninitialized);
    for (int i = 0; i < kFieldCount; ++i)
        qToLittleEndian<qint64>(fields[i], bytes.data() + 8 * i);
    bytes[kSize - 1] = char(checkSum);
    return bytes;
}

void RecordingFileHeader::updateCheckSum()
{
    QByteArray bytes = toBytes();
    ZAlgo::updateCheckSum8(bytes.data(), kSize);
    checkSum = quint8(bytes.at(kSize - 1));
}

RecordingFileHeader RecordingFileHeader::fromBytes(const char* data)
{
    RecordingFileHeader header;
    qint64* const targets[kFieldCount] = {&header.fileSize,       &header.durationMs,     &header.frameCount,
                                          &header.frameIndexOffset, &header.frameIndexSize, &header.dataOffset,
                                          &header.dataSize,       &header.tagCount,       &header.tagOffset,
                                          &header.tagSize};
    for (int i = 0; i < kFieldCount; ++i)
        *targets[i] = qFromLittleEndian<qint64>(data + 8 * i);
    header.checkSum = quint8(data[kSize - 1]);
    return header;
}
