#pragma once

#include <QString>

#include <functional>
#include <memory>

// The chunks of a data journal that an earlier recording left, found by
// walking the chain of its records (a 4-byte length, then the chunk's
// bytes) and checked against its index (a 16-byte record per chunk: its
// time and the place of its record in the data journal, both written after
// the chunk). Either journal may be damaged: flipped bytes, noise, pages
// of zeros (what a power loss leaves where a file grew but its data never
// reached the disk), ranges deleted, written twice or shifted, a cut end.
//
// The walk takes the records as chunks as the chain leads from one to the
// next; a chunk whose place and end the index tells as consecutive records
// confirms those before it. Where the chain breaks (a length that cannot be
// one, zeros, a record that runs over places the index tells), what is not
// confirmed up to there is given up, and the chain is found again past the
// damage: at a place the index tells whose chain leads on as the index
// tells; where the chunks' sizes are those the index tells at another
// place (its places are shifted against the data: a range was deleted,
// written twice or put in; the chunks of a range the index tells twice are
// damage, and the index's times stay with the others); where the index
// lacks records, at the chunk whose chain leads to the next place it tells;
// past its last place, or where its places fit the data nowhere, at the
// chunk whose chain leads to the end or a good many chunks on (further
// damage, where it is found again). Of chains that lead there from near
// each other, the one of the most (the finest) chunks is taken: the bytes
// of a chunk read as a length make a chain of fewer, longer hops. A chunk
// confirmed only by where it ends is given up too where the chain is found
// again shifted (a range was cut out of it or put into it). Zeros are never
// a chunk, nor is a null chunk past damage (the port delivers none). Every
// byte that is no chunk is told as damage, in order, up to the last one (a
// cut length at the end too), and a last chunk cut short by the end is
// kept as far as it goes.
//
// Reading is linear in the journals' sizes, with bounded memory: both are
// read forwards through a few blocks, and of the index only a window of
// records around the one expected is held.
class ChunkChain
{
public:
    struct Chunk
    {
        qint64 offset; // of its record in the data journal
        qint64 size;   // of its record there, the length included
        qint64 ms;     // its time as the index tells it; -1 when it does not
    };
    // The walk's findings, in the order of the data journal: a chunk, and
    // bytes that are none. Each returns false to end the walk.
    using ChunkSink = std::function<bool(const Chunk& chunk)>;
    using DamageSink = std::function<bool(qint64 offset, qint64 bytes)>;

    enum class Opened { Ok, NoData, DataUnreadable, IndexUnreadable };

    // Times beyond latestMs are none the recording can have had.
    explicit ChunkChain(qint64 latestMs);
    ~ChunkChain();
    ChunkChain(const ChunkChain&) = delete;
    ChunkChain& operator=(const ChunkChain&) = delete;

    // Opens the journals; a missing index is an empty one. errorString
    // tells why one cannot be read.
    Opened open(const QString& dataFile, const QString& indexFile);
    QString errorString() const { return errorString_; }
    qint64 dataSize() const;
    qint64 indexSize() const;

    // Whether the data journal shows this layout by its own structure,
    // what tells it where the index is lost: records one after the other
    // whose lengths are ones the port delivered (none of zero bytes), from
    // its first byte (the first of a chunk with bytes) up to its end (the
    // last may be cut short there, or its length torn) or as far as a chain
    // found again past damage runs at least; or, where damage lies at its
    // start, such a chain found again anywhere past it (of chunks with
    // bytes, as far at least). Read before the walk.
    bool showsLayout();

    // Walks the data journal once, telling every chunk and every damaged
    // range in order; progress gets the bytes of the data journal walked.
    // False when a journal could not be read (errorString) or a sink ended
    // the walk.
    bool walk(const ChunkSink& chunk, const DamageSink& damaged, const std::function<void(qint64 walked)>& progress = {});

    // After the walk: the last chunk was cut short by the end of the data
    // journal (its record's length tells more than there is; the chunk told
    // has the bytes there are).
    bool lastChunkCut() const { return lastChunkCut_; }
    // The places where the data journal was damaged, and of those the
    // zeroed pages.
    int damagedPlaces() const { return damagedPlaces_; }
    int zeroedPlaces() const { return zeroedPlaces_; }
    // Chunks of a range the data journal holds twice, told as damage.
    qint64 repeatedChunks() const { return repeatedChunks_; }
    // The walk failed as the index could not be read (else the data).
    bool indexFailed() const { return indexFailed_; }

    // A length beyond this is none the port delivered.
    static constexpr quint32 kLongestChunk = 64 * 1048576;

private:
    class Walker;

    qint64 latestMs_;
    struct Files;
    std::unique_ptr<Files> files_;
    QString errorString_;
    bool lastChunkCut_ = false;
    int damagedPlaces_ = 0;
    int zeroedPlaces_ = 0;
    qint64 repeatedChunks_ = 0;
    bool indexFailed_ = false;
};
