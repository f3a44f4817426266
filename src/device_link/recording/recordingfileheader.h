#pragma once

#include <QByteArray>
#include <QtGlobal>

// The 81-byte header at the start of a recording file (".dat"). On disk every
// field is a little-endian signed 64-bit integer, in the order below, packed
// without padding, followed by one checksum byte: the 8-bit sum of bytes 0 to
// 79. The file goes on with the frame index (one 16-byte record per chunk:
// arrival time in ms, offset of the chunk's record in the data section) and
// the data section (per chunk a 4-byte length, 0xFFFFFFFF for none, and the
// bytes). A tag section is optional; -1 in its three fields marks it absent.
struct RecordingFileHeader
{
    static constexpr int kSize = 81;
    static constexpr qint64 kIndexRecordSize = 16;
    static constexpr qint64 kLengthPrefixSize = 4;
    static constexpr quint32 kNullLength = 0xFFFFFFFFu;

    qint64 fileSize = 0;
    qint64 durationMs = 0;
    qint64 frameCount = 0;
    qint64 frameIndexOffset = 0;
    qint64 frameIndexSize = 0;
    qint64 dataOffset = 0;
    qint64 dataSize = 0;
    qint64 tagCount = 0;
    qint64 tagOffset = 0;
    qint64 tagSize = 0;
    quint8 checkSum = 0;

    // All fields 0.
    void clear() { *this = RecordingFileHeader(); }
    // The 81 bytes as they stand in the file, with checkSum as it is.
    QByteArray toBytes() const;
    // Sets checkSum from the other fields.
    void updateCheckSum();
    // The fields of the first 81 bytes of data (which must hold that many).
    static RecordingFileHeader fromBytes(const char* data);
};
