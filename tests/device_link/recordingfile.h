/*
 * Builds recording files in memory, moves them to and from disk, and reads them back into chunks.
 * A file is an 81-byte header, an index of 16-byte records, the data blocks and then the tags, if
 * there are any, with little-endian numbers throughout. build() joins these parts, fills in the
 * header and seals it; parse() checks the header against the real size before it walks the index.
 * After setField() changes a value, seal() has to run again, or parse() stops at the checksum.
 */
#pragma once

// An independent reader and writer of recording files for the tests: the
// layout is spelled out here byte by byte, not taken from the program.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QtEndian>

namespace recfile {

struct Chunk
{
    qint64 ms = 0;
    QByteArray bytes;
};

struct Tag
{
    qint64 ms = 0;
    QString text;
};

// Header fields in file order (offsets 0, 8, ... 72), then the checksum byte.
enum Field { FileSize, DurationMs, FrameCount, IndexOffset, IndexSize, DataOffset, DataSize, TagCount, TagOffset, TagSize };

// The enum's order is the layout: DataSize is 6, so it is read at byte 48. The file must hold at
// least 80 bytes, as nothing is checked here.
inline qint64 field(const QByteArray& file, Field f)
{
    return qFromLittleEndian<qint64>(file.constData() + 8 * int(f));
}

inline void setField(QByteArray& file, Field f, qint64 value)
{
    qToLittleEndian<qint64>(value, file.data() + 8 * int(f));
}

inline quint8 sum80(const QByteArray& file)
{
    unsigned sum = 0;
    for (int i = 0; i < 80; ++i)
        sum += quint8(file.at(i));
    return quint8(sum & 0xFF);
}

// Writes a correct checksum into byte 80.
inline void seal(QByteArray& file)
{
    file[80] = char(sum80(file));
}

inline QByteArray le64(qint64 value)
{
    QByteArray bytes(8, '\0');
    qToLittleEndian<qint64>(value, bytes.data());
    return bytes;
}

inline QByteArray le32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian<quint32>(value, bytes.data());
    return bytes;
}

// A well-formed file of these chunks (and tags, written after the data).
inline QByteArray build(const QList<Chunk>& chunks, const QList<Tag>& tags = {})
{
    QByteArray index;
    QByteArray data;
    for (const Chunk& c : chunks) {
        // The offset counts from the start of the data and is taken before the block is added:
        // chunks of 3 and 5 bytes get offsets 0 and 7.
        index += le64(c.ms) + le64(data.size());
        data += le32(quint32(c.bytes.size())) + c.bytes;
    }
    QByteArray tagBytes;
    for (const Tag& t : tags) {
        tagBytes += le64(t.ms);
        QByteArray utf16;
        for (const QChar ch : t.text) {
            utf16.append(char(ch.unicode() & 0xFF));
            utf16.append(char(ch.unicode() >> 8));
        }
        // The length counts bytes, not characters, so "ab" is stored with 4.
        tagBytes += le32(quint32(utf16.size())) + utf16;
    }
    QByteArray file(81, '\0');
    file += index + data + tagBytes;
    setField(file, FileSize, file.size());
    setField(file, DurationMs, chunks.isEmpty() ? 0 : chunks.last().ms);
    setField(file, FrameCount, chunks.size());
    setField(file, IndexOffset, 81);
    setField(file, IndexSize, index.size());
    setField(file, DataOffset, 81 + index.size());
    setField(file, DataSize, data.size());
    // Without tags, all three tag fields hold -1 rather than 0.
    setField(file, TagCount, tags.isEmpty() ? -1 : tags.size());
    setField(file, TagOffset, tags.isEmpty() ? -1 : 81 + index.size() + data.size());
    setField(file, TagSize, tags.isEmpty() ? -1 : tagBytes.size());
    // Comes last, because the sum covers every field set above.
    seal(file);
    return file;
}

inline bool save(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline QByteArray load(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads the chunks back by walking the index; an empty list and a reason
// when the file does not follow the layout.
inline QList<Chunk> parse(const QByteArray& file, QString* problem)
{
    // A sound file without chunks also gives an empty list, so callers tell failure by the text in
    // problem.
    auto fail = [problem](const QString& why) {
        *problem = why;
        return QList<Chunk>();
    };
    if (file.size() < 81)
        return fail(QStringLiteral("short header"));
    if (quint8(file.at(80)) != sum80(file))
        return fail(QStringLiteral("checksum"));
    const qint64 count = field(file, FrameCount);
    if (field(file, FileSize) != file.size())
        return fail(QStringLiteral("fileSize"));
    if (field(file, IndexOffset) != 81 || field(file, IndexSize) != 16 * count)
        return fail(QStringLiteral("index placement"));
    if (field(file, DataOffset) != 81 + 16 * count)
        return fail(QStringLiteral("data placement"));
    // The data must run to the end of the file, so a file with tags is turned down here.
    if (field(file, DataOffset) + field(file, DataSize) != file.size())
        return fail(QStringLiteral("data size"));
    QList<Chunk> chunks;
    qint64 expected = 0;
    for (qint64 i = 0; i < count; ++i) {
        const char* record = file.constData() + 81 + 16 * i;
        Chunk c;
        c.ms = qFromLittleEndian<qint64>(record);
        const qint64 offset = qFromLittleEndian<qint64>(record + 8);
        if (offset != expected)
            return fail(QStringLiteral("offset of record %1").arg(i));
        // Equal times pass; only a step back fails.
        if (i > 0 && c.ms < chunks.last().ms)
            return fail(QStringLiteral("time of record %1").arg(i));
        const qint64 at = field(file, DataOffset) + offset;
        const quint32 length = qFromLittleEndian<quint32>(file.constData() + at);
        // A length of 0xFFFFFFFF, QDataStream's mark for a null QByteArray, counts as zero bytes,
        // and the block takes up just its 4 length bytes.
        const qint64 n = length == 0xFFFFFFFFu ? 0 : length;
        c.bytes = file.mid(int(at + 4), int(n));
        expected += 4 + n;
        chunks.append(c);
    }
    if (expected != field(file, DataSize))
        return fail(QStringLiteral("data ends at %1").arg(expected));
    problem->clear();
    return chunks;
}

} // namespace recfile
