#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class JournalFile;

// Reading rule: a record is a chunk of the recording exactly when it starts
// with the marker and the run's salt, lies whole in the file and its
// CRC-32 over its header and bytes holds, wherever it stands; of the records
// of one sequence number the first in the journal is taken and every later
// one is held again, the chunks taken go out in the order of their sequence
// numbers, and every other byte, the next record being looked for at the
// next marker, goes to the rest.
//
// The run's salt is the one its description tells, where the journal's
// whole head or a whole record carries it (else a digit of it is damaged).
// Where the description tells none (written by an earlier version, or
// lost), the salt is the one most whole records carry: a journal may hold
// the records of another run (a page of another file written into it, its
// head and first records among them), and those are damage. On a tie the
// head's salt is taken where it is one of them, else the one found first.
// A whole head of another salt is damage too.
//
// The data journal of a running recording: a head (kHeadSize bytes: kMagic
// with the layout's version, the run's salt, a CRC-32 of both), then one
// record per chunk, in the order the port delivered them:
//
//   offset size
//        0    4  kMarker
//        4    4  the run's salt (as in the head)
//        8    8  sequence number: 0 for the first chunk, one more for each
//       16    8  arrival time, ms since the recording started
//       24    4  length of the chunk (kNullLength for a null array)
//       28    4  CRC-32 (zlib) of bytes 4 to 27 and then the chunk's bytes
//       32       the chunk's bytes
//
// all little-endian. Each record says itself whether it is whole, so a
// journal that a kill, a power loss or a stray write damaged is read without
// any other file: the records whose check holds are the recording's chunks
// with their own times, whatever place damage or a faulty copy gave them
// (ranges swapped, a record copied in front of its place); the sequence
// numbers no record holds tell how many are missing, a record whose number
// was taken before is one held again (set aside), and the bytes of no record
// are damage. Zeros never pass (the marker is not zero). Journals of an
// earlier version of the program (a 4-byte length before each chunk, times
// in a separate index) have no head and no such record; ChunkChain reads
// those, where that layout shows (ChunkChain::showsLayout). A journal whose
// head and records are all damaged shows no earlier layout: read here, it
// holds no chunk, and all its bytes are damage.
//
// Memory stays bounded whatever the journal's size: the journal is read
// forwards through a window of a few blocks, and the records found are
// listed in a work file (number, place, length, time: 32 bytes each), which
// is sorted by sequence number (WorkFileSort) only where the journal does
// not hold them in that order.
class ChunkJournal
{
public:
    static constexpr int kHeadSize = 16;
    static constexpr int kRecordHeadSize = 32;
    static constexpr const char* kMagic = "ZVRJNL\x00\x02"; // 8 bytes: name, version 2
    static constexpr quint32 kMarker = 0x8B43D57Au;        // "\x7A\xD5\x43\x8B" on disk
    static constexpr quint32 kNullLength = 0xFFFFFFFFu;
    // A length beyond this is none the port delivered.
    static constexpr quint32 kLongestChunk = 64 * 1048576;

    // The head of a new journal of a run with salt.
    static QByteArray head(quint32 salt);
    // The record of a chunk.
    static QByteArray record(quint32 salt, qint64 sequence, qint64 ms, const QByteArray& chunk);
    // Whether journal starts with a whole head (of this layout); its salt.
    static bool hasHead(JournalFile& journal, quint32* salt = nullptr);
    // Whether journal holds a record of this layout whose check holds (of
    // any salt): what tells it from a journal of the earlier layout. False
    // also when it cannot be read.
    static bool holdsRecord(JournalFile& journal);

    // A record taken: where its chunk's bytes lie in the journal, how many
    // (a null chunk has none), its sequence number and time.
    struct Chunk
    {
        qint64 offset;
        qint64 size;
        bool null;
        qint64 sequence;
        qint64 ms;
    };
    // Bytes of the journal that are no chunk of the recording.
    enum class Rest {
        Damaged, // no record whose check holds
        Repeated // a whole record of a sequence number taken from an earlier place
    };
    // Each returns false to end the reading.
    using ChunkSink = std::function<bool(const Chunk& chunk)>;
    using RestSink = std::function<bool(qint64 offset, qint64 bytes, Rest why)>;

    // workFolder: where the reading keeps its work files (they go when it
    // ends); describedSalt: the salt the run's description tells, if any.
    ChunkJournal(JournalFile& journal, const QString& workFolder, std::optional<quint32> describedSalt = {});

    // Reads the journal, telling every chunk taken in the order of the
    // sequence numbers, and every range of the rest in the journal's order
    // (the two need not alternate as in the journal); progress gets the
    // bytes read. False when the journal could not be read to its end, a
    // work file could not be written (errorString) or a sink ended it.
    bool read(const ChunkSink& chunk, const RestSink& rest, const std::function<void(qint64 read)>& progress = {});
    // Why the last reading failed on a work file (empty when it did not).
    QString errorString() const { return errorString_; }

    // After reading: the ranges of damaged bytes, and of those the ones
    // that hold zeros (a run of more zeros than a record's header holds);
    // the records held again; the sequence numbers that no record holds
    // from 0 up to the highest taken (chunks missing).
    qint64 damagedPlaces() const { return damagedPlaces_; }
    qint64 zeroedPlaces() const { return zeroedPlaces_; }
    qint64 repeatedChunks() const { return repeatedChunks_; }
    qint64 missingChunks() const { return missingChunks_; }

    // The bytes of a journal, read through a window of a few blocks
    // (memory bounded by them and the longest request): read ahead the
    // more, the longer the requests follow each other.
    class Window
    {
    public:
        explicit Window(JournalFile& journal);
        qint64 size() const { return size_; }
        // The n bytes from offset on (which lie in the journal); valid until
        // the next call; null when they cannot be read.
        const char* at(qint64 offset, qint64 n);

    private:
        JournalFile& journal_;
        qint64 size_;
        qint64 base_ = 0;
        qint64 ahead_ = 0; // bytes read ahead at the next read
        QByteArray buffer_;
    };

private:
    // A whole record of the run's salt, as the work file lists it: the
    // place of its chunk's bytes, how many (-1: a null chunk).
    struct Found
    {
        qint64 sequence;
        qint64 offset;
        qint64 size;
        qint64 ms;
    };
    // A whole record of any salt, as the salts are counted.
    struct Carried
    {
        quint32 salt;
        Found record;
    };
    // Reads the journal once, forwards: every whole record of salt (of any
    // salt when none is given) in the journal's order, to take, and every
    // range between them to damaged (counted); a whole head of salt at the
    // start is neither. False when the journal could not be read or a sink
    // ended it.
    bool scan(const std::optional<quint32>& salt, const std::function<bool(const Carried& record)>& take,
              const std::function<bool(qint64 offset, qint64 bytes)>& damaged,
              const std::function<void(qint64 read)>& progress);
    // Tells the chunks of the records listed in sortedFile (in the order of
    // their numbers) to chunk; copies of a number told go to repeatsFile
    // (when given).
    // The salt of the run's records (none when the journal holds no whole
    // head or record); false when the journal could not be read.
    bool findSalt(std::optional<quint32>* salt);
    bool tellChunks(const QString& sortedFile, const QString& repeatsFile, const ChunkSink& chunk);
    // Tells the rest from the record listed at first in recordsFile (in
    // the journal's order) on: the ranges between records, and the records
    // listed in repeatsFile, to rest.
    bool tellRest(const QString& recordsFile, qint64 first, const QString& repeatsFile, const RestSink& rest);
    bool workFileFailed(const QString& failure);
    QString workFile(const char* name) const;

    JournalFile& journal_;
    QString workFolder_;
    std::optional<quint32> describedSalt_;
    qint64 size_ = 0; // of the journal read
    QString errorString_;
    qint64 damagedPlaces_ = 0;
    qint64 zeroedPlaces_ = 0;
    qint64 repeatedChunks_ = 0;
    qint64 missingChunks_ = 0;
};
