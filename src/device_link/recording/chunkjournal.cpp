/*
 * Builds the bytes of a journal of checksummed chunk records and finds the whole records again in
 * a journal that may be damaged. read() first settles which salt the records carry, then scan()
 * walks the file through a forward window, checks each candidate's CRC and lists the whole records
 * in a work file. While their numbers rise, that list serves as it is; otherwise it is sorted by
 * number for tellChunks(), and the records held again are sorted by place for tellRest(). Damage
 * met before the first record out of order is told during the scan, ahead of the chunks, and the
 * rest after them. The size and damage counts are members that each scan sets anew, so they
 * describe the last one run.
 */
#include "device_link/recording/chunkjournal.h"

#include "common/zlog.h"
#include "device_link/recording/journalfile.h"
#include "device_link/recording/workfilesort.h"

#include <QByteArrayMatcher>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QScopeGuard>
#include <QtEndian>

#include <cstring>
#include <limits>

#include <zlib.h>

namespace {

// The journal is read through a window of about this many bytes, ahead
// of a request at least a page.
constexpr qint64 kBlock = 1048576;
constexpr qint64 kPage = 4096;
constexpr qint64 kFound = 0;
constexpr qint64 kNone = -1;
constexpr qint64 kReadFailed = -2;
// Salts whose records are counted at most: the run's and a few others'
// (pages of other files written into the journal); more are of damage that
// happened to check.
constexpr int kSaltsCounted = 4096;

// Runs on from an earlier sum, so that a record's head and its chunk can be checked in pieces.
// size has to fit zlib's 32-bit uInt, as the cast would cut a larger one.
quint32 crcOf(quint32 crc, const char* bytes, qint64 size)
{
    return quint32(crc32(crc, reinterpret_cast<const Bytef*>(bytes), uInt(size)));
}

quint32 crcOf(const char* bytes, qint64 size)
{
    return crcOf(quint32(crc32(0L, Z_NULL, 0)), bytes, size);
}

// The byte order is fixed here, so a journal does not depend on the host that wrote it.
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
    // The run is carried from one call to the next, so zeros split over two blocks still count as
    // one run. It has to be longer than a record's head: 32 zeros are not held, 33 are.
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

// Gives n bytes from offset on; the caller keeps offset + n within the size. The pointer holds
// only until the next call, which may drop or move the buffer. Null tells that the journal gave
// fewer bytes than asked for.
const char* ChunkJournal::Window::at(qint64 offset, qint64 n)
{
    const qint64 end = base_ + buffer_.size();
    if (offset >= base_ && offset + n <= end)
        return buffer_.constData() + (offset - base_);
    if (offset < base_ || offset > end) {
        // Elsewhere: a request there may be a single one.
        buffer_.clear();
        base_ = offset;
        ahead_ = kPage;
    } else {
        // On from the last: the next requests are mostly served from
        // memory, the more the longer they follow each other.
        buffer_.remove(0, int(offset - base_));
        base_ = offset;
        // Doubles with each refill that follows on: 4096, 8192, 16384 and so on, up to 2 MiB. A
        // jump elsewhere sets it back to one page.
        ahead_ = qBound(kPage, 2 * ahead_, 2 * kBlock);
    }
    const qint64 from = base_ + buffer_.size();
    // Reads ahead at least as far as the request needs, but not past the size taken when the
    // window was made, so a short read means failure and not the end.
    const qint64 wanted = qMin(size_ - from, qMax(ahead_, offset + n - from));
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

// The head is marker, salt, number, time, length and CRC, 32 bytes in all, then the chunk. A null
// chunk is told from an empty one by kNullLength in place of 0. scan() takes no length beyond
// kLongestChunk, so a longer chunk would not be read back.
QByteArray ChunkJournal::record(quint32 salt, qint64 sequence, qint64 ms, const QByteArray& chunk)
{
    QByteArray bytes;
    bytes.reserve(kRecordHeadSize + chunk.size());
    bytes += le32(kMarker) + le32(salt) + le64(sequence) + le64(ms)
        + le32(chunk.isNull() ? kNullLength : quint32(chunk.size()));
    // The sum covers the 24 bytes from the salt to the length, then the chunk. The marker is left
    // out, as a search has matched it already, and so is the sum itself.
    quint32 crc = crcOf(bytes.constData() + 4, kRecordHeadSize - 8);
    crc = crcOf(crc, chunk.constData(), chunk.size());
    return bytes + le32(crc) + chunk;
}

// False too for a journal shorter than a head. salt may be null, and is written only when the head
// checks.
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

// The scan is ended by the first whole record of whatever salt, so its own result is of no use
// here: it is false both when a record was found and when a read failed. No work folder is needed,
// as scan() writes no files.
bool ChunkJournal::holdsRecord(JournalFile& journal)
{
    ChunkJournal reader(journal, QString());
    bool found = false;
    reader.scan(
        std::nullopt,
        [&found](const Carried&) {
            found = true;
            return false;
        },
        [](qint64, qint64) { return true; }, {});
    return found;
}

ChunkJournal::ChunkJournal(JournalFile& journal, const QString& workFolder, std::optional<quint32> describedSalt)
    : journal_(journal)
    , workFolder_(workFolder)
    , describedSalt_(describedSalt)
{
}

// Tries the described salt first, then counts the records of each salt. True with salt left empty
// means that there is neither a whole head nor a whole record; false means that a read failed.
bool ChunkJournal::findSalt(std::optional<quint32>* salt)
{
    quint32 headSalt = 0;
    const bool headWhole = hasHead(journal_, &headSalt);
    const auto none = [](qint64, qint64) { return true; };
    bool whole = true;
    if (describedSalt_) {
        bool carried = headWhole && headSalt == *describedSalt_;
        if (!carried) {
            whole = scan(
                describedSalt_,
                [&carried](const Carried&) {
                    carried = true;
                    return false;
                },
                none, {});
        }
        // Asked before whole: finding the salt ends the scan early, which makes whole false as
        // well.
        if (carried) {
            *salt = describedSalt_;
            return true;
        }
        if (!whole)
            return false;
        zWarning().noquote() << "no record of" << journal_.fileName() << "has the salt its run's description tells;"
                             << "the records tell it";
    }
    // The whole records of each salt (of the first kSaltsCounted found:
    // more come only of damage that happened to check).
    struct Count
    {
        qint64 records = 0;
        qint64 first = 0; // the place of the first
    };
    QHash<quint32, Count> counts;
    whole = scan(
        std::nullopt,
        [&counts](const Carried& record) {
            auto found = counts.find(record.salt);
            if (found == counts.end()) {
                if (counts.size() >= kSaltsCounted)
                    return true;
                found = counts.insert(record.salt, Count{0, record.record.offset});
            }
            ++found->records;
            return true;
        },
        none, {});
    if (!whole)
        return false;
    // The most records; on a tie the head's salt, else the one found first.
    salt->reset();
    Count best;
    if (headWhole) {
        *salt = headSalt;
        best = counts.value(headSalt);
    }
    // The hash has no fixed order, so ties are settled by the place of the first record and not by
    // which salt comes up first.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const Count& count = it.value();
        if (headWhole && it.key() == headSalt)
            continue;
        // The head's salt gives way only to a greater count: with 5 records of its own it stays
        // against another's 5 and loses to 6. Once it has lost, equal counts go to the salt found
        // earlier.
        const bool tie = count.records == best.records && !(headWhole && *salt == headSalt);
        if (!*salt || count.records > best.records || (tie && count.first < best.first)) {
            *salt = it.key();
            best = count;
        }
    }
    return true;
}

QString ChunkJournal::workFile(const char* name) const
{
    return QDir(workFolder_).filePath(QLatin1String(name));
}

bool ChunkJournal::workFileFailed(const QString& failure)
{
    errorString_ = failure;
    return false;
}

// A false result with an empty errorString_ means that the journal could not be read or a sink
// ended the reading; failures of the work files set the text.
bool ChunkJournal::read(const ChunkSink& chunk, const RestSink& rest, const std::function<void(qint64)>& progress)
{
    // Found passes through the work files as raw memory, so its size is also the entry size given
    // to the writer, the sorts and the readers.
    static_assert(sizeof(Found) == 32, "a record found is listed in 32 bytes");
    repeatedChunks_ = missingChunks_ = 0;
    errorString_.clear();
    const QString records = workFile("records.part");
    const QString sorted = workFile("records.sorted");
    const QString repeats = workFile("repeats.part");
    const QString repeatsSorted = workFile("repeats.sorted");
    // Declared ahead of the writer and the sorts, so on each return it runs after they are
    // destroyed.
    const auto removeWorkFiles = qScopeGuard([&] {
        for (const QString& file : {records, sorted, repeats, repeatsSorted})
            QFile::remove(file);
    });
    std::optional<quint32> salt;
    if (!findSalt(&salt))
        return false;
    // The records found, in the journal's order. Until one stands before
    // its place (its number not above the last one's), none is held again:
    // the rest goes out as it is found.
    WorkFileSort::Writer found(sizeof(Found));
    if (!found.open(records))
        return workFileFailed(found.failure());
    // An index into the list, not a place in the journal. For the numbers 0, 1, 2, 1, 3 it becomes
    // 3, the entry of the second 1, and stays there.
    qint64 outOfOrder = -1; // the first record out of order
    qint64 last = 0;
    bool listed = true;
    const bool whole = scan(
        salt,
        [&](const Carried& carried) {
            const Found& record = carried.record;
            if (outOfOrder < 0) {
                if (found.count() > 0 && record.sequence <= last)
                    outOfOrder = found.count();
                last = record.sequence;
            }
            listed = found.add(reinterpret_cast<const char*>(&record));
            return listed;
        },
        [&](qint64 offset, qint64 bytes) { return outOfOrder >= 0 || rest(offset, bytes, Rest::Damaged); },
        progress);
    // A failed add also ends the scan, so the work file is asked first; otherwise its failure
    // would pass for one of the journal.
    if (!listed || !found.finish())
        return workFileFailed(found.failure());
    if (!whole)
        return false;
    if (outOfOrder < 0)
        return tellChunks(records, QString(), chunk);
    // In the order of the numbers; of one number, the first in the journal
    // first.
    WorkFileSort byNumber(sizeof(Found), [](const char* a, const char* b) {
        // The entries are plain bytes, so they are copied out rather than read in place, where
        // their alignment is not assured.
        Found x;
        Found y;
        std::memcpy(&x, a, sizeof x);
        std::memcpy(&y, b, sizeof y);
        return x.sequence < y.sequence || (x.sequence == y.sequence && x.offset < y.offset);
    });
    if (!byNumber.sort(records, sorted))
        return workFileFailed(byNumber.errorString());
    if (!tellChunks(sorted, repeats, chunk))
        return false;
    // The records held again, in the journal's order, among the rest.
    WorkFileSort byPlace(sizeof(Found), [](const char* a, const char* b) {
        Found x;
        Found y;
        std::memcpy(&x, a, sizeof x);
        std::memcpy(&y, b, sizeof y);
        return x.offset < y.offset;
    });
    if (!byPlace.sort(repeats, repeatsSorted))
        return workFileFailed(byPlace.errorString());
    return tellRest(records, outOfOrder, repeatsSorted, rest);
}

// Expects the entries by rising number, equal ones next to each other, the one to keep first. An
// empty repeatsFile is for a list whose numbers strictly rise: no entry can then be a repeat, and
// the writer is left unopened.
bool ChunkJournal::tellChunks(const QString& sortedFile, const QString& repeatsFile, const ChunkSink& chunk)
{
    WorkFileSort::Reader records(sizeof(Found));
    if (!records.open(sortedFile))
        return workFileFailed(records.failure());
    WorkFileSort::Writer repeats(sizeof(Found));
    if (!repeatsFile.isEmpty() && !repeats.open(repeatsFile))
        return workFileFailed(repeats.failure());
    // The numbers no record holds: from 0 (or the lowest taken) up to each
    // taken, those between (counted without overflow, up to the most a
    // count holds).
    constexpr quint64 kMost = quint64(std::numeric_limits<qint64>::max());
    quint64 missing = 0;
    bool any = false;
    qint64 previous = 0;
    while (const char* entry = records.next()) {
        Found record;
        std::memcpy(&record, entry, sizeof record);
        if (any && record.sequence == previous) {
            ++repeatedChunks_;
            if (!repeats.add(entry))
                return workFileFailed(repeats.failure());
            continue;
        }
        // Numbers 3, 4, 7 give 3 + 0 + 2 = 5 missing. A negative lowest number adds none. The
        // subtraction is unsigned because the distance between two signed numbers may not fit a
        // signed one.
        const quint64 skipped = any ? quint64(record.sequence) - quint64(previous) - 1
                                    : quint64(qMax<qint64>(record.sequence, 0));
        missing = skipped > kMost - missing ? kMost : missing + skipped;
        any = true;
        previous = record.sequence;
        // A size of -1 in the list marks a null chunk; it goes out as size 0 with the flag set.
        if (!chunk(Chunk{record.offset, qMax<qint64>(record.size, 0), record.size < 0, record.sequence, record.ms}))
            return false;
    }
    if (records.failed())
        return workFileFailed(records.failure());
    missingChunks_ = qint64(missing);
    return repeatsFile.isEmpty() || repeats.finish() || workFileFailed(repeats.failure());
}

// Starts at entry first of the journal-ordered list. The gap before that record is not told here,
// since scan() tells a gap before it hands over the record that ends it.
bool ChunkJournal::tellRest(const QString& recordsFile, qint64 first, const QString& repeatsFile, const RestSink& rest)
{
    WorkFileSort::Reader records(sizeof(Found));
    WorkFileSort::Reader repeats(sizeof(Found));
    if (!records.open(recordsFile, first))
        return workFileFailed(records.failure());
    if (!repeats.open(repeatsFile))
        return workFileFailed(repeats.failure());
    const char* repeat = repeats.next();
    qint64 restFrom = -1; // (the rest before the first was told)
    while (const char* entry = records.next()) {
        Found record;
        std::memcpy(&record, entry, sizeof record);
        // The listed offset is that of the chunk, behind the head. A chunk of 10 bytes at 132
        // makes a record from 100 to 142; if the next begins at 150, the 8 bytes between are
        // damage.
        const qint64 begin = record.offset - kRecordHeadSize;
        const qint64 end = record.offset + qMax<qint64>(record.size, 0);
        if (restFrom >= 0 && begin > restFrom && !rest(restFrom, begin - restFrom, Rest::Damaged))
            return false;
        if (repeat) {
            Found again;
            std::memcpy(&again, repeat, sizeof again);
            // Both lists are in the journal's order and each repeat is also among the records, so
            // one step forward per match is enough.
            if (again.offset == record.offset) {
                if (!rest(begin, end - begin, Rest::Repeated))
                    return false;
                repeat = repeats.next();
            }
        }
        restFrom = end;
    }
    if (records.failed() || repeats.failed())
        return workFileFailed((records.failed() ? records : repeats).failure());
    return restFrom < 0 || restFrom >= size_ || rest(restFrom, size_ - restFrom, Rest::Damaged);
}

// Walks the whole journal once, handing over each whole record of the salt (of any salt when none
// is given) and each range between them, in order. False when a read failed or a callback ended
// it, which the caller has to tell apart.
bool ChunkJournal::scan(const std::optional<quint32>& salt, const std::function<bool(const Carried& record)>& take,
                        const std::function<bool(qint64 offset, qint64 bytes)>& damaged,
                        const std::function<void(qint64)>& progress)
{
    damagedPlaces_ = zeroedPlaces_ = 0;
    Window window(journal_);
    const qint64 size = window.size();
    size_ = size;
    quint32 headSalt = 0;
    // Only a head that carries this salt is skipped. Any other start of the file is searched like
    // the rest and told as damage where no record covers it.
    const bool headOfSalt = salt && hasHead(journal_, &headSalt) && headSalt == *salt;
    // With the salt known the search is for 8 bytes instead of 4, which also passes over records
    // of other salts; their bytes then count as damage.
    const QByteArray pattern = salt ? le32(kMarker) + le32(*salt) : le32(kMarker);
    const QByteArrayMatcher matcher(pattern);
    // The journal holds fewer bytes than it did (or a read failed).
    const auto failed = [] { return false; };

    qint64 pos = headOfSalt ? kHeadSize : 0;
    qint64 restFrom = pos; // the first byte no record holds
    Zeros zeros;
    // Tells the bytes from the last record's end up to end as one damaged place, and clears the
    // zeros for the next. Records that touch leave nothing to tell.
    const auto gap = [&](qint64 end) {
        if (end <= restFrom)
            return true;
        ++damagedPlaces_;
        if (zeros.held())
            ++zeroedPlaces_;
        zeros.reset();
        return damaged(restFrom, end - restFrom);
    };
    // The next place from pos on that starts as a record does: kFound (pos
    // is there), kNone (the bytes up to the end are counted) or kReadFailed.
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
            // A match too near the end to have room for a head cannot be a record, nor can a later
            // one.
            if (found >= 0 || pos + span >= size)
                break;
            // The last bytes of the block, one fewer than the pattern, are searched again with the
            // next, so a pattern across the border is found. They are left out of the zeros here,
            // to be counted once.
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
        // The fields and the head's part of the sum are taken now, as reading the chunk below
        // moves the window and head no longer holds.
        const qint64 sequence = qFromLittleEndian<qint64>(head + 8);
        const qint64 ms = qFromLittleEndian<qint64>(head + 16);
        const quint32 length = qFromLittleEndian<quint32>(head + 24);
        const quint32 told = qFromLittleEndian<quint32>(head + 28);
        const quint32 recordSalt = qFromLittleEndian<quint32>(head + 4);
        const qint64 bytes = length == kNullLength ? 0 : qint64(length);
        quint32 crc = crcOf(head + 4, kRecordHeadSize - 8);
        bool whole = length == kNullLength || length <= kLongestChunk;
        // The length is still unchecked here, so a record that would run past the end is refused
        // before its bytes are asked for.
        whole = whole && at + kRecordHeadSize + bytes <= size;
        // Summed block by block, so a chunk of the longest length need not be in memory at once.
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
            // Goes on by one byte and not by the length told, which may be false: a whole record
            // can begin within the bytes it claims.
            ++pos;
            continue;
        }
        // The gap goes out before the record that ends it; read() relies on this order to know
        // which damage has been told.
        if (!gap(at)
            || !take(Carried{recordSalt, Found{sequence, at + kRecordHeadSize, length == kNullLength ? -1 : bytes, ms}}))
            return false;
        // Jumps over the chunk unsearched, so bytes within it that look like a record are not
        // taken for one.
        pos = at + kRecordHeadSize + bytes;
        restFrom = pos;
        if (progress)
            progress(pos);
    }
    // What follows the last whole record, a record cut short by the end included, is told as a
    // last damaged range.
    if (!gap(size))
        return false;
    if (progress)
        progress(size);
    return true;
}
