/*
 * Works from the end of the file back to the directory, then through the entries in directory
 * order. The end record gives the directory's place and size, each directory entry gives the
 * packing, sizes, CRC and place of its data, and the local header only settles where that data
 * begins. Stored and deflated entries share two lambdas, one refilling the input, the other
 * counting, checksumming and handing on the output. The first fault ends the check through fail,
 * so the content reader may already have been given blocks of an entry that then proves broken.
 */
#include "device_link/export/ziparchivecheck.h"

#include <QFile>
#include <QtEndian>

#include <zlib.h>

#include <cstring>

namespace {

// The signatures are compared after a little-endian read: 0x06054b50 stands in the file as the
// bytes 50 4b 05 06.
constexpr quint32 kEndOfDirectorySignature = 0x06054b50;
constexpr quint32 kDirectoryEntrySignature = 0x02014b50;
constexpr quint32 kLocalHeaderSignature = 0x04034b50;
// Sizes of the fixed parts only; names, extra fields and comments of variable length follow them.
constexpr int kEndOfDirectorySize = 22;
constexpr int kDirectoryEntrySize = 46;
constexpr int kLocalHeaderSize = 30;
constexpr int kMaxCommentSize = 65535;
constexpr int kStored = 0;
constexpr int kDeflated = 8;

// Copies the bytes because a field may lie at any offset, aligned or not. The caller makes sure
// that four bytes are there.
quint32 le32(const char* p)
{
    quint32 v;
    std::memcpy(&v, p, 4);
    return qFromLittleEndian(v);
}

quint16 le16(const char* p)
{
    quint16 v;
    std::memcpy(&v, p, 2);
    return qFromLittleEndian(v);
}

} // namespace

// At least 1: with an empty output block inflate could never make progress, and a read of no bytes
// counts as a failed one.
ZipArchiveCheck::ZipArchiveCheck(int blockSize)
    : blockSize_(qMax(1, blockSize))
{
}

bool ZipArchiveCheck::fail(const QString& what)
{
    errorString_ = what;
    return false;
}

bool ZipArchiveCheck::check(const QString& fileName)
{
    errorString_.clear();
    entriesChecked_ = 0;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    const qint64 size = file.size();
    // The end of the central directory: 22 bytes and a comment of at most
    // 64 KiB at the end.
    const qint64 tailSize = qMin<qint64>(size, kEndOfDirectorySize + kMaxCommentSize);
    if (size < kEndOfDirectorySize || !file.seek(size - tailSize))
        return fail(QStringLiteral("too short"));
    const QByteArray tail = file.read(tailSize);
    // Starts at the last place a whole record fits, so the fields read below stay inside tail.
    // Without an archive comment the first look hits: for 1000 bytes, end is 978.
    int end = tail.size() - kEndOfDirectorySize;
    while (end >= 0 && le32(tail.constData() + end) != kEndOfDirectorySignature)
        --end;
    if (end < 0)
        return fail(QStringLiteral("no end of the central directory"));
    const int entries = le16(tail.constData() + end + 10);
    const qint64 directorySize = le32(tail.constData() + end + 12);
    const qint64 directoryOffset = le32(tail.constData() + end + 16);
    // size - tailSize + end is the end record's place in the file, and the directory must stop by
    // there. For 100000 bytes without a comment: 100000 - 65557 + 65535 = 99978. The sums are
    // 64-bit, so two 32-bit fields cannot wrap.
    if (directoryOffset + directorySize > size - tailSize + end || !file.seek(directoryOffset))
        return fail(QStringLiteral("the central directory lies outside the file"));
    const QByteArray directory = file.read(directorySize);
    if (directory.size() != directorySize)
        return fail(QStringLiteral("the central directory is cut"));

    QByteArray in;
    QByteArray out(blockSize_, Qt::Uninitialized);
    int at = 0;
    for (int i = 0; i < entries; ++i) {
        // Also catches an extra field or comment of the entry before that ran past the directory,
        // as at is moved on without a test.
        if (at + kDirectoryEntrySize > directory.size() || le32(directory.constData() + at) != kDirectoryEntrySignature)
            return fail(QStringLiteral("entry %1 of the central directory is damaged").arg(i));
        const char* entry = directory.constData() + at;
        const int method = le16(entry + 10);
        const quint32 crc = le32(entry + 16);
        const qint64 packed = le32(entry + 20);
        const qint64 unpacked = le32(entry + 24);
        const int nameLength = le16(entry + 28);
        const int extraLength = le16(entry + 30);
        const int commentLength = le16(entry + 32);
        const qint64 local = le32(entry + 42);
        // Only the name is read here; the extra field and the comment are merely skipped.
        if (at + kDirectoryEntrySize + nameLength > directory.size())
            return fail(QStringLiteral("entry %1 of the central directory is cut").arg(i));
        const QByteArray name = directory.mid(at + kDirectoryEntrySize, nameLength);
        const QString shownName = QString::fromUtf8(name);
        at += kDirectoryEntrySize + nameLength + extraLength + commentLength;

        if (!file.seek(local))
            return fail(QStringLiteral("%1 lies outside the file").arg(shownName));
        const QByteArray localHeader = file.read(kLocalHeaderSize);
        if (localHeader.size() != kLocalHeaderSize || le32(localHeader.constData()) != kLocalHeaderSignature)
            return fail(QStringLiteral("the header of %1 is damaged").arg(shownName));
        // The local header has name and extra lengths of its own, and its extra field may differ
        // from the directory's. With local 0, a name of 19 bytes and no extra field, the data
        // begins at 49.
        const qint64 dataAt =
            local + kLocalHeaderSize + le16(localHeader.constData() + 26) + le16(localHeader.constData() + 28);
        if (dataAt + packed > directoryOffset || !file.seek(dataAt))
            return fail(QStringLiteral("%1 is cut").arg(shownName));
        if (method != kStored && method != kDeflated)
            return fail(QStringLiteral("%1 is packed in an unknown way").arg(shownName));

        uLong check = crc32(0L, Z_NULL, 0);
        qint64 produced = 0;
        qint64 left = packed;
        const auto take = [&](const char* data, int got) {
            check = crc32(check, reinterpret_cast<const Bytef*>(data), uInt(got));
            produced += got;
            if (reader_ && got > 0)
                reader_(name, data, got);
        };
        // Never reads beyond the entry's packed bytes into what follows. It is called only while
        // left is above 0, so an empty block means that the file gave nothing more.
        const auto readBlock = [&]() {
            in = file.read(qMin<qint64>(left, blockSize_));
            left -= in.size();
            return !in.isEmpty();
        };

        if (method == kStored) {
            while (left > 0) {
                if (!readBlock())
                    return fail(QStringLiteral("%1 cannot be read").arg(shownName));
                take(in.constData(), in.size());
            }
        } else {
            z_stream stream{};
            // Negative window bits select raw deflate, as ZIP entries carry no zlib header or
            // trailer. Inflate therefore checks no checksum itself, and the CRC is compared below.
            if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
                return fail(QStringLiteral("zlib"));
            bool ended = false;
            bool broken = false;
            // A call to inflate may use up the input while output it owes is
            // still pending (the output block came back full): it is called
            // again, with no new input, until the stream ends or it can make
            // no more progress.
            while (!ended && !broken) {
                // Refills only once the input is used up: next_in points into in, and replacing it
                // sooner would lose bytes not yet unpacked.
                if (stream.avail_in == 0 && left > 0) {
                    if (!readBlock()) {
                        broken = true;
                        break;
                    }
                    stream.next_in = reinterpret_cast<Bytef*>(in.data());
                    stream.avail_in = uInt(in.size());
                }
                stream.next_out = reinterpret_cast<Bytef*>(out.data());
                stream.avail_out = uInt(out.size());
                const int result = inflate(&stream, Z_NO_FLUSH);
                const int got = out.size() - int(stream.avail_out);
                // Taken before the result is judged, since the call that ends the stream can still
                // deliver bytes.
                take(out.constData(), got);
                // Z_BUF_ERROR with the input used up and more left in the file is no fault: the
                // next round reads on. An entry that outgrows its stated size is given up there
                // instead of being unpacked to its end.
                if (result == Z_STREAM_END)
                    ended = true;
                else if (result == Z_BUF_ERROR)
                    broken = stream.avail_in > 0 || left == 0; // no progress, and no more input to make any
                else if (result != Z_OK)
                    broken = true;
                else if (produced > unpacked)
                    broken = true;
            }
            // Input left after the end of the stream means that the packed size does not fit the
            // data. The loop is left by flags and break, not by return, so that inflateEnd is
            // always reached.
            const bool trailing = stream.avail_in > 0;
            inflateEnd(&stream);
            if (!ended || trailing)
                return fail(QStringLiteral("%1 does not unpack whole").arg(shownName));
        }
        // left above 0 is a deflate stream that ended before its last blocks were even read. A
        // stored entry whose two sizes differ fails here on produced.
        if (left > 0 || produced != unpacked || check != crc)
            return fail(QStringLiteral("%1 does not unpack whole").arg(shownName));
        if (reader_ && produced == 0)
            reader_(name, nullptr, 0);
        // Counted only after the entry passed, so after a failure this is the number of whole
        // entries before the faulty one.
        ++entriesChecked_;
    }
    return true;
}
