#include "device_link/recording/chunkjournal.h"

#include "device_link/recording/journalfile.h"

#include <QByteArrayMatcher>
#include <QtEndian>

#include <cstring>

#include <zlib.h>

namespace {

// The journal is read through a window of about this many bytes.
constexpr qint64 kBlock = 1048576;
constexpr qint64 kFound = 0;
constexpr qint64 kNone = -1;
constexpr qint64 kReadFailed = -2;

quint32 crcOf(quint32 crc, const char* bytes, qint64 size)
{
    return quint32(crc32(crc, reinterpret_cast<const Bytef*>(bytes), uInt(size)));
}

quint32 crcOf(const char* bytes, qint64 size)
{
    return crcOf(quint32(crc32(0L, Z_NULL, 0)), bytes, size);
}

QByteArray le32(quint32 value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToLittleEndian<quint32>(value, bytes.data());
    return bytes;
}

QByteArray le64(qint64 value)
{
    QByteArray bytes(8, Qt::Uninitialized);
    qToLittleEndian<qint64>(value, bytes.data());
    return bytes;
}

// Counts the runs of zeros in the bytes of a damaged range, in order.
class Zeros
{
public:
    void count(const char* bytes, qint64 size)
    {
        for (qint64 i = 0; i < size; ++i) {
            if (bytes[i] != 0) {
                run_ = 0;
            } else if (++run_ > ChunkJournal::kRecordHeadSize) {
                held_ = true;
            }
        }
    }
    void reset()
    {
        run_ = 0;
        held_ = false;
    }
    bool held() const { return held_; }

private:
    qint64 run_ = 0;
    bool held_ = false;
};

} // namespace

ChunkJournal::Window::Window(JournalFile& journal)
    : journal_(journal)
    , size_(journal.size())
{
}

const char* ChunkJournal::Window::at(qint64 offset, qint64 n)
{
    const qint64 end = base_ + buffer_.size();
    if (offset >= base_ && offset + n <= end)
        return buffer_.constData() + (offset - base_);
    if (offset < base_ || offset > end) {
        buffer_.clear();
        base_ = offset;
    } else {
        buffer_.remove(0, int(offset - base_));
        base_ = offset;
    }
    // Read ahead: the next requests are mostly served from memory.
    const qint64 from = base_ + buffer_.size();
    const qint64 wanted = qMin(size_ - from, qMax(2 * kBlock, offset + n - from));
    const QByteArray more = journal_.read(from, wanted);
    buffer_ += more;
    if (more.size() != wanted)
        return nullptr;
    return buffer_.constData() + (offset - base_);
}

QByteArray ChunkJournal::head(quint32 salt)
{
    QByteArray bytes = QByteArray(kMagic, 8) + le32(salt);
    return bytes + le32(crcOf(bytes.constData(), bytes.size()));
}

QByteArray ChunkJournal::record(quint32 salt, qint64 sequence, qint64 ms, const QByteArray& chunk)
{
    QByteArray bytes;
    bytes.reserve(kRecordHeadSize + chunk.size());
    bytes += le32(kMarker) + le32(salt) + le64(sequence) + le64(ms)
        + le32(chunk.isNull() ? kNullLength : quint32(chunk.size()));
    quint32 crc = crcOf(bytes.constData() + 4, kRecordHeadSize - 8);
    crc = crcOf(crc, chunk.constData(), chunk.size());
    return bytes + le32(crc) + chunk;
}

bool ChunkJournal::hasHead(JournalFile& journal, quint32* salt)
{
    const QByteArray bytes = journal.read(0, kHeadSize);
    if (bytes.size() != kHeadSize || !bytes.startsWith(QByteArray(kMagic, 8))
        || qFromLittleEndian<quint32>(bytes.constData() + 12) != crcOf(bytes.constData(), 12))
        return false;
    if (salt)
        *salt = qFromLittleEndian<quint32>(bytes.constData() + 8);
    return true;
}

ChunkJournal::ChunkJournal(JournalFile& journal)
    : journal_(journal)
{
}

bool ChunkJournal::read(const ChunkSink& chunk, const RestSink& rest, const std::function<void(qint64)>& progress)
{
    damagedPlaces_ = zeroedPlaces_ = repeatedChunks_ = missingChunks_ = 0;
    Window window(journal_);
    const qint64 size = window.size();
    quint32 salt = 0;
    bool saltKnown = hasHead(journal_, &salt);
    const auto needle = [&saltKnown, &salt] {
        return saltKnown ? le32(kMarker) + le32(salt) : le32(kMarker);
    };
    QByteArrayMatcher matcher(needle());
    // The journal holds fewer bytes than it did (or a read failed).
    const auto failed = [] { return false; };

    qint64 pos = saltKnown ? kHeadSize : 0;
    qint64 restFrom = pos; // the first byte no record holds
    qint64 last = -1;      // the sequence number of the last record taken
    Zeros zeros;
    const auto damaged = [&](qint64 end) {
        if (end <= restFrom)
            return true;
        ++damagedPlaces_;
        if (zeros.held())
            ++zeroedPlaces_;
        zeros.reset();
        return rest(restFrom, end - restFrom, Rest::Damaged);
    };
    // The next place from pos on that starts as a record does: kFound (pos
    // is there), kNone (the bytes up to the end are counted) or kReadFailed.
    QByteArray pattern = matcher.pattern();
    const auto next = [&]() -> qint64 {
        // Mostly a record follows the one before.
        if (pos + kRecordHeadSize <= size) {
            const char* head = window.at(pos, kRecordHeadSize);
            if (!head)
                return kReadFailed;
            if (memcmp(head, pattern.constData(), size_t(pattern.size())) == 0)
                return kFound;
        }
        while (pos + kRecordHeadSize <= size) {
            const qint64 span = qMin(kBlock, size - pos);
            const char* bytes = window.at(pos, span);
            if (!bytes)
                return kReadFailed;
            const int found = matcher.indexIn(bytes, int(span), 0);
            if (found >= 0 && pos + found + kRecordHeadSize <= size) {
                zeros.count(bytes, found);
                pos += found;
                return kFound;
            }
            if (found >= 0 || pos + span >= size)
                break;
            const qint64 step = span - (pattern.size() - 1);
            zeros.count(bytes, step);
            pos += step;
        }
        const char* bytes = window.at(pos, size - pos);
        if (!bytes)
            return kReadFailed;
        zeros.count(bytes, size - pos);
        pos = size;
        return kNone;
    };

    while (pos < size) {
        const qint64 found = next();
        if (found == kReadFailed)
            return failed();
        if (found == kNone)
            break;
        const qint64 at = pos;
        const char* head = window.at(at, kRecordHeadSize);
        if (!head)
            return failed();
        const qint64 sequence = qFromLittleEndian<qint64>(head + 8);
        const qint64 ms = qFromLittleEndian<qint64>(head + 16);
        const quint32 length = qFromLittleEndian<quint32>(head + 24);
        const quint32 told = qFromLittleEndian<quint32>(head + 28);
        const quint32 recordSalt = qFromLittleEndian<quint32>(head + 4);
        const qint64 bytes = length == kNullLength ? 0 : qint64(length);
        quint32 crc = crcOf(head + 4, kRecordHeadSize - 8);
        bool whole = length == kNullLength || length <= kLongestChunk;
        whole = whole && at + kRecordHeadSize + bytes <= size;
        for (qint64 from = at + kRecordHeadSize; whole && from < at + kRecordHeadSize + bytes; from += kBlock) {
            const qint64 piece = qMin(kBlock, at + kRecordHeadSize + bytes - from);
            const char* data = window.at(from, piece);
            if (!data)
                return failed();
            crc = crcOf(crc, data, piece);
        }
        if (!whole || crc != told) {
            // Not a record: its first byte (the marker's, read before the
            // window moved on) is damage, the search goes on after it.
            const char first = char(kMarker & 0xff);
            zeros.count(&first, 1);
            ++pos;
            continue;
        }
        if (!saltKnown) {
            salt = recordSalt;
            saltKnown = true;
            pattern = needle();
            matcher.setPattern(pattern);
        }
        if (!damaged(at))
            return false;
        if (sequence <= last) {
            ++repeatedChunks_;
            if (!rest(at, kRecordHeadSize + bytes, Rest::Repeated))
                return false;
        } else {
            missingChunks_ += sequence - last - 1;
            last = sequence;
            if (!chunk(Chunk{at + kRecordHeadSize, bytes, length == kNullLength, sequence, ms}))
                return false;
        }
        pos = at + kRecordHeadSize + bytes;
        restFrom = pos;
        if (progress)
            progress(pos);
    }
    if (!damaged(size))
        return false;
    if (progress)
        progress(size);
    return true;
}
