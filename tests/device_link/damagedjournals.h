#pragma once

// The journals of an unsaved recording as the recorder writes them (a data
// journal of length-prefixed chunks, an index of 16-byte records: time,
// place), the damage crashes, power losses and stray writes leave in them,
// and what a recovery of them may save, for the tests and the benchmarks.
// Spelled out byte by byte here, not taken from the program.

#include "recordingfile.h"

#include <QByteArray>
#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QtEndian>

#include <functional>

namespace journals {

struct Journals
{
    QList<recfile::Chunk> chunks;
    QList<qint64> offsets; // of each chunk's record in data
    QByteArray index;
    QByteArray data;
};

// What a chunk holds: random bytes, the bytes of binary frames (small
// numbers, many zeros) cut where a serial port delivers them, or one whole
// such frame each (chunks all of one size).
enum class Payload { Noise, Frames, WholeFrames };

inline Journals record(int count, Payload payload, quint32 seed)
{
    Journals j;
    QRandomGenerator random(seed);
    QByteArray stream;
    int frame = 0;
    const auto moreFrames = [&](int bytes) {
        while (stream.size() < bytes) {
            QByteArray f("\x55\x02", 2);
            f += recfile::le32(quint32(56)).left(2);
            f += recfile::le32(quint32(frame++));
            for (int field = 0; field < 12; ++field)
                f += recfile::le32(quint32(qint32(random.bounded(-5000, 5000))));
            f += QByteArray(2, char(random.bounded(256)));
            stream += f;
        }
    };
    for (int i = 0; i < count; ++i) {
        recfile::Chunk chunk;
        chunk.ms = 20 * i;
        if (payload == Payload::Noise) {
            chunk.bytes.resize(8 + int(random.bounded(100)));
            for (char& byte : chunk.bytes)
                byte = char(random.bounded(256));
        } else if (payload == Payload::WholeFrames) {
            moreFrames(1);
            chunk.bytes = stream.left(58);
            stream.remove(0, 58);
        } else {
            const int size = 8 + int(random.bounded(140));
            moreFrames(size);
            chunk.bytes = stream.left(size);
            stream.remove(0, size);
        }
        j.offsets << j.data.size();
        j.index += recfile::le64(chunk.ms) + recfile::le64(j.data.size());
        j.data += recfile::le32(quint32(chunk.bytes.size())) + chunk.bytes;
        j.chunks << chunk;
    }
    return j;
}

// Journals after damage, and what a recovery of them saves at best: every
// chunk whose record the damage left whole, each with its recorded time
// unless its index record is lost (estimated: a time between its
// neighbours'), and, beside them, every other byte of the data journal.
struct Damaged
{
    QByteArray index;
    QByteArray data;
    QList<recfile::Chunk> kept; // the chunks the recording is to hold
    QList<bool> timeKnown;      // of each kept chunk: its time is the recorded one
    int estimated = 0;          // kept chunks whose times are lost with their records
    QByteArray rest;            // the bytes of data that no kept chunk holds
    bool damagedData = false;
};

// The damage: a name and what it does, in the original journals' places.
struct Damage
{
    enum Kind {
        ZeroDataPage,      // the page of data where chunk at begins, zeroed
        ZeroBothPages,     // that, and the page of the index with its record
        ZeroIndexToTheEnd, // that, and the index from its record's page on
        DeleteRange,       // bytes from within chunk at deleted
        DuplicateRange,    // bytes from within chunk at written twice (more than a chunk holds)
        InsertBytes,       // a few bytes put into chunk at
        TornLength,        // bytes of a length appended at the end
        ZerosAtTheEnd,     // a page of zeros appended at the end
        Noise,             // bytes from within chunk at overwritten with noise
        PowerLoss,         // as ZeroIndexToTheEnd, and a page of zeros at the end
        StrayAfterZeros,   // as many zeros as bytes at the end, then two stray bytes
        ChunkAfterZeros    // as many zeros as bytes at the end, then a chunk the index does not tell
    };
    Kind kind;
    int at;        // the chunk where it begins
    int bytes = 0; // how many bytes it deletes, duplicates or puts in
};

inline Damaged damage(const Journals& j, const Damage& d)
{
    constexpr qint64 kPage = 4096;
    Damaged out;
    QByteArray data = j.data;
    QByteArray index = j.index;
    // Data bytes that no chunk may hold, and record numbers lost, in the
    // original places; a place data is cut at (a chunk holding it is lost).
    qint64 from = -1;
    qint64 to = -1;
    qint64 cutAt = -1;
    qint64 lostRecordsFrom = -1;
    qint64 lostRecordsTo = -1;
    const qint64 place = j.offsets.value(d.at);
    switch (d.kind) {
    case Damage::ZeroDataPage:
    case Damage::ZeroBothPages:
    case Damage::ZeroIndexToTheEnd:
    case Damage::PowerLoss: {
        from = place - place % kPage;
        to = qMin<qint64>(from + kPage, data.size());
        data.replace(int(from), int(to - from), QByteArray(int(to - from), '\0'));
        if (d.kind != Damage::ZeroDataPage) {
            const qint64 page = (16 * qint64(d.at)) - (16 * qint64(d.at)) % kPage;
            const qint64 end = d.kind == Damage::ZeroBothPages ? qMin<qint64>(page + kPage, index.size()) : index.size();
            index.replace(int(page), int(end - page), QByteArray(int(end - page), '\0'));
            lostRecordsFrom = page / 16;
            lostRecordsTo = end / 16;
        }
        if (d.kind == Damage::PowerLoss)
            data += QByteArray(int(kPage), '\0');
        break;
    }
    case Damage::DeleteRange:
        from = place + 7;
        to = from + d.bytes;
        data.remove(int(from), d.bytes);
        break;
    case Damage::DuplicateRange:
        cutAt = place + 7 + d.bytes;
        data.insert(int(cutAt), data.mid(int(place + 7), d.bytes));
        break;
    case Damage::InsertBytes:
        cutAt = place + 5;
        data.insert(int(cutAt), QByteArray(d.bytes, char(0x7f)));
        break;
    case Damage::TornLength:
        data += recfile::le32(quint32(j.chunks.value(d.at).bytes.size())).left(d.bytes);
        break;
    case Damage::ZerosAtTheEnd:
        data += QByteArray(int(kPage), '\0');
        break;
    case Damage::StrayAfterZeros:
        data += QByteArray(d.bytes, '\0') + QByteArray("\x07\x00", 2);
        break;
    case Damage::ChunkAfterZeros:
        data += QByteArray(d.bytes, '\0') + recfile::le32(2) + QByteArray("xy");
        break;
    case Damage::Noise: {
        from = place + 6;
        to = qMin<qint64>(from + d.bytes, data.size());
        QRandomGenerator noise(quint32(d.at));
        for (qint64 i = from; i < to; ++i)
            data[int(i)] = char(noise.bounded(256));
        break;
    }
    }
    out.data = data;
    out.index = index;
    // The kept chunks, and where each lies in the damaged data.
    QList<QPair<qint64, qint64>> keptPlaces;
    for (int i = 0; i < j.chunks.size(); ++i) {
        const qint64 begin = j.offsets.at(i);
        const qint64 end = begin + 4 + j.chunks.at(i).bytes.size();
        if (from >= 0 && begin < to && end > from)
            continue;
        // Where bytes were put in, the chunk that held the place is cut;
        // where a range was written twice, its second copy holds whole the
        // chunk its first copy cuts.
        if (d.kind == Damage::InsertBytes && begin < cutAt && end > cutAt)
            continue;
        qint64 shift = 0;
        if (d.kind == Damage::DeleteRange && begin >= to)
            shift = -d.bytes;
        if ((d.kind == Damage::DuplicateRange && end > cutAt) || (d.kind == Damage::InsertBytes && begin >= cutAt))
            shift = d.bytes;
        out.kept << j.chunks.at(i);
        const bool known = !(i >= lostRecordsFrom && i < lostRecordsTo);
        out.timeKnown << known;
        if (!known)
            ++out.estimated;
        keptPlaces << qMakePair(begin + shift, end + shift);
    }
    // A whole chunk past the damage is one, its time estimated.
    if (d.kind == Damage::ChunkAfterZeros) {
        recfile::Chunk chunk;
        chunk.bytes = data.right(2);
        out.kept << chunk;
        out.timeKnown << false;
        ++out.estimated;
        keptPlaces << qMakePair<qint64, qint64>(data.size() - 6, data.size());
    }
    qint64 at = 0;
    for (const auto& kept : keptPlaces) {
        out.rest += data.mid(int(at), int(kept.first - at));
        at = kept.second;
    }
    out.rest += data.mid(int(at));
    out.damagedData = !out.rest.isEmpty();
    return out;
}

} // namespace journals
