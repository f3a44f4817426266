#pragma once

#include <QByteArray>

#include <functional>

class JournalFile;

// Reading rule: a record is taken exactly when it starts with the marker and
// the journal's salt, lies whole in the file, its CRC-32 over its header and
// bytes holds, and its sequence number is above that of the last record
// taken; every other byte is skipped, the next record being looked for at
// the next marker, and goes to the rest.
//
// The data journal of a running recording: a head (kHeadSize bytes: kMagic
// with the layout's version, the run's salt, a CRC-32 of both), then one
// record per chunk, in the order the port delivered them:
//
//   offset size
//        0    4  kMarker
//        4    4  the run's salt (from the head)
//        8    8  sequence number: 0 for the first chunk, one more for each
//       16    8  arrival time, ms since the recording started
//       24    4  length of the chunk (kNullLength for a null array)
//       28    4  CRC-32 (zlib) of bytes 4 to 27 and then the chunk's bytes
//       32       the chunk's bytes
//
// all little-endian. Each record says itself whether it is whole, so a
// journal that a kill, a power loss or a stray write damaged is read without
// any other file: the records whose check holds are the recording's chunks
// with their own times, the sequence numbers they skip tell how many are
// missing, a record whose number was taken before is one held again (set
// aside), and the bytes of no record are damage. Zeros never pass (the
// marker is not zero). Journals of an earlier version of the program (a
// 4-byte length before each chunk, times in a separate index) have no head;
// ChunkChain reads those.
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
        Repeated // a whole record whose sequence number was taken before
    };
    // Each returns false to end the reading.
    using ChunkSink = std::function<bool(const Chunk& chunk)>;
    using RestSink = std::function<bool(qint64 offset, qint64 bytes, Rest why)>;

    explicit ChunkJournal(JournalFile& journal);

    // Reads the journal once, forwards, telling every chunk and every range
    // of the rest in their order; progress gets the bytes read. False when
    // the journal could not be read to its end or a sink ended it.
    bool read(const ChunkSink& chunk, const RestSink& rest, const std::function<void(qint64 read)>& progress = {});

    // After reading: the ranges of damaged bytes, and of those the ones
    // that hold zeros (a run of more zeros than a record's header holds);
    // the records held again; the sequence numbers skipped before the
    // records taken (chunks missing).
    qint64 damagedPlaces() const { return damagedPlaces_; }
    qint64 zeroedPlaces() const { return zeroedPlaces_; }
    qint64 repeatedChunks() const { return repeatedChunks_; }
    qint64 missingChunks() const { return missingChunks_; }

    // The bytes of a journal, read forwards through a window of a few
    // blocks (memory bounded by them and the longest request).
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
        QByteArray buffer_;
    };

private:

    JournalFile& journal_;
    qint64 damagedPlaces_ = 0;
    qint64 zeroedPlaces_ = 0;
    qint64 repeatedChunks_ = 0;
    qint64 missingChunks_ = 0;
};
