#pragma once

// The journals of an unsaved recording as the recorder writes them, the
// damage crashes, power losses and stray writes leave in them, and what a
// recovery of them may save, for the tests, the fuzz target and the
// benchmarks. Spelled out byte by byte here, not taken from the program.
//
// This version's data journal: a 16-byte head ("ZVRJNL", 0, 2, the run's
// salt, CRC-32 of those 12 bytes), then per chunk a record: 7A D5 43 8B,
// salt, sequence number (8 bytes), time in ms (8), length (4; FFFFFFFF for
// a null chunk), CRC-32 of the 24 bytes from the salt on and the chunk's
// bytes, then those bytes; all little-endian (write, Shaped, truth). The
// journals of the earlier version: a data journal of length-prefixed
// chunks, an index of 16-byte records: time, place (record, damage).

#include "recordingfile.h"

#include <QByteArray>
#include <QByteArrayMatcher>
#include <QHash>
#include <QMap>
#include <QPair>
#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QtEndian>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <zlib.h>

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
// such frame each (chunks all of one size); or one whole frame each of a
// frame that tells its own length in its bytes 2 to 5 and ends with the
// 8-bit sum of the bytes before (as node frame 2: a 119-byte head, then 0
// to 6 nodes of 13 bytes): the 4 bytes 6 bytes into each record are a
// length that leads 6 bytes into the next, a second chain beside the
// records'.
enum class Payload { Noise, Frames, WholeFrames, SelfSizedFrames };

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
        } else if (payload == Payload::SelfSizedFrames) {
            const int length = 120 + 13 * int(random.bounded(7));
            QByteArray& f = chunk.bytes;
            f = QByteArray("\x55\x04", 2) + recfile::le32(quint32(length)) + recfile::le32(quint32(20 * i));
            while (f.size() < length - 1)
                f += char(random.bounded(4) == 0 ? random.bounded(256) : 0);
            unsigned sum = 0;
            for (const char byte : f)
                sum += quint8(byte);
            f += char(sum & 0xFF);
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

// ---- This version's data journal ----

inline quint32 crc(const QByteArray& bytes)
{
    return quint32(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size())));
}

constexpr int kHead = 16;
constexpr int kRecordHead = 32;
constexpr quint32 kSalt = 0x5a17c0deu;

inline QByteArray head(quint32 salt)
{
    const QByteArray bytes = QByteArray("ZVRJNL\x00\x02", 8) + recfile::le32(salt);
    return bytes + recfile::le32(crc(bytes));
}

inline QByteArray recordOf(quint32 salt, qint64 sequence, const recfile::Chunk& chunk, bool null = false)
{
    const QByteArray fields = recfile::le32(salt) + recfile::le64(sequence) + recfile::le64(chunk.ms)
        + recfile::le32(null ? 0xFFFFFFFFu : quint32(chunk.bytes.size()));
    return QByteArray("\x7a\xd5\x43\x8b", 4) + fields + recfile::le32(crc(fields + chunk.bytes)) + chunk.bytes;
}

// A journal as the recorder writes it, and where each record lies in it.
struct Written
{
    quint32 salt = kSalt;
    QList<recfile::Chunk> chunks;
    QList<qint64> begins; // of each record
    QList<qint64> ends;
    QByteArray data;
};

inline Written write(const QList<recfile::Chunk>& chunks, quint32 salt = kSalt, qint64 firstSequence = 0,
                     bool withHead = true)
{
    Written w;
    w.salt = salt;
    w.chunks = chunks;
    if (withHead)
        w.data = head(salt);
    for (int i = 0; i < chunks.size(); ++i) {
        w.begins << w.data.size();
        w.data += recordOf(salt, firstSequence + i, chunks.at(i));
        w.ends << w.data.size();
    }
    return w;
}

// A journal of count chunks of payload, 20 ms apart.
inline Written write(int count, Payload payload, quint32 seed, quint32 salt = kSalt)
{
    return write(record(count, payload, seed).chunks, salt);
}

// Whether data, with no index beside it, shows the earlier layout by itself:
// from its first byte, length-prefixed records one after the other (the
// first of a chunk with bytes; after it FFFFFFFF a null chunk; no length of
// 0 or above 64 MiB) up to its end, where the last may be cut short or its
// length torn, or 16 of them; or, from any place, 16 such records whole in
// it, each of a chunk with bytes.
inline bool showsEarlierLayout(const QByteArray& data)
{
    const auto lengthAt = [&data](qint64 at) { return qFromLittleEndian<quint32>(data.constData() + at); };
    int at = 0;
    bool fromStart = true;
    for (int records = 0; at < data.size() && records < 16; ++records) {
        if (at + 4 > data.size()) {
            fromStart = records > 0;
            break;
        }
        const quint32 length = lengthAt(at);
        const bool null = length == 0xFFFFFFFFu;
        if (length == 0 || (null && records == 0) || (!null && length > 64u * 1048576u)) {
            fromStart = false;
            break;
        }
        const qint64 end = at + 4 + (null ? 0 : qint64(length));
        if (end > data.size()) {
            fromStart = records > 0;
            break;
        }
        at = int(end);
    }
    if (fromStart && at > 0)
        return true;
    for (qint64 first = 0; first < data.size(); ++first) {
        qint64 place = first;
        int records = 0;
        for (; records < 16 && place + 4 <= data.size(); ++records) {
            const quint32 length = lengthAt(place);
            if (length == 0 || length > 64u * 1048576u || place + 4 + qint64(length) > data.size())
                break;
            place += 4 + qint64(length);
        }
        if (records == 16)
            return true;
    }
    return false;
}

// A written journal damaged step by step: its bytes as pieces, each a range
// of the written journal or bytes that are none of it (noise, zeros, the
// records of another run: a written journal of another salt).
class Shaped
{
public:
    explicit Shaped(const Written& written)
        : written_(written)
    {
        if (!written.data.isEmpty())
            pieces_ << Piece{0, written.data.size(), {}, nullptr};
    }

    // The pieces the damage so far has made of the journal.
    int pieces() const { return pieces_.size(); }

    qint64 size() const
    {
        qint64 n = 0;
        for (const Piece& p : pieces_)
            n += p.size();
        return n;
    }

    // The places are those of the journal as damaged so far (within it).
    void overwrite(qint64 at, const QByteArray& bytes)
    {
        const qint64 n = qMin<qint64>(bytes.size(), size() - at);
        take(at, n);
        put(at, {Piece{-1, -1, bytes.left(int(n)), nullptr}});
    }
    void zero(qint64 at, qint64 n) { overwrite(at, QByteArray(int(qMin(n, size() - at)), '\0')); }
    void remove(qint64 at, qint64 n) { take(at, qMin(n, size() - at)); }
    void insert(qint64 at, const QByteArray& bytes) { put(at, {Piece{-1, -1, bytes, nullptr}}); }
    // Bytes of the journal as damaged so far, from from on, put in again at
    // at (a range written twice, after them or before).
    void copy(qint64 from, qint64 n, qint64 at)
    {
        n = qMin(n, size() - from);
        QList<Piece> copied = take(from, n);
        put(from, copied);
        put(at, copied);
    }
    // Those bytes moved to at, a place of the journal without them.
    void move(qint64 from, qint64 n, qint64 at)
    {
        n = qMin(n, size() - from);
        const QList<Piece> moved = take(from, n);
        put(qMin(at, size()), moved);
    }
    // The n bytes from a and the m bytes from b (a + n <= b) change places.
    void swap(qint64 a, qint64 n, qint64 b, qint64 m)
    {
        move(b, m, a);
        move(a + m, n, b + m - n);
    }
    // Another run's records put in at at.
    void insertForeign(qint64 at, const Written& other)
    {
        // (The same records put in twice are one run's.)
        const Written* of = nullptr;
        for (const auto& known : foreign_) {
            if (known->data == other.data)
                of = known.get();
        }
        if (!of) {
            foreign_.push_back(std::make_shared<Written>(other));
            of = foreign_.back().get();
        }
        put(at, {Piece{0, other.data.size(), {}, of}});
    }
    void cut(qint64 n) { take(n, size() - n); }
    // The first byte of the record of chunk i as damaged so far (-1: none).
    qint64 placeOf(int i) const
    {
        qint64 at = 0;
        for (const Piece& p : pieces_) {
            if (!p.of && p.from >= 0 && written_.begins.at(i) >= p.from && written_.begins.at(i) < p.to)
                return at + written_.begins.at(i) - p.from;
            at += p.size();
        }
        return -1;
    }

    QByteArray bytes() const
    {
        QByteArray out;
        for (const Piece& p : pieces_)
            out += p.from >= 0 ? (p.of ? p.of->data : written_.data).mid(int(p.from), int(p.to - p.from)) : p.bytes;
        return out;
    }

    // What a recovery of the damaged journal saves: every record that lies
    // whole in it (as written) of the run's salt, wherever it stands, the
    // first of each sequence number, in the order of the numbers; beside it
    // every other byte, in the journal's order (a whole head of another
    // salt too); and what it tells. The run's salt is described where the
    // whole head at the start or a whole record carries it; else the one
    // most whole records carry (counted in the journal's order, none within
    // one counted), on a tie the head's, else the one whose first record
    // comes first; with no whole record, the head's. A journal without a
    // whole head or record holds no chunk (all its bytes are rest), unless
    // its bytes show the earlier layout by themselves (earlier:
    // showsEarlierLayout), whose reading this does not model.
    struct Truth
    {
        QList<recfile::Chunk> kept;
        QByteArray rest;
        qint64 missing = 0;  // sequence numbers up to the highest kept that none holds
        qint64 repeated = 0; // whole records of a number kept from an earlier place
        qint64 damagedPlaces = 0;
        qint64 zeroedPlaces = 0;
        bool earlier = false;
    };
    Truth truth(std::optional<quint32> described = std::nullopt) const
    {
        struct Whole
        {
            qint64 at;
            qint64 end;
            quint32 salt;
            qint64 sequence;
            recfile::Chunk chunk;
        };
        // A record lies whole wherever its bytes stand (found by their
        // marker, salt and sequence number), in whatever pieces.
        const QByteArray data = bytes();
        QHash<QPair<quint32, qint64>, QList<QPair<const Written*, int>>> records;
        QList<const Written*> all{&written_};
        for (const auto& other : foreign_)
            all << other.get();
        for (const Written* w : all) {
            for (int i = 0; i < w->chunks.size(); ++i)
                records[qMakePair(w->salt, qFromLittleEndian<qint64>(w->data.constData() + w->begins.at(i) + 8))]
                    << qMakePair(w, i);
        }
        QList<Whole> wholes;
        const QByteArrayMatcher marker(QByteArray("\x7a\xd5\x43\x8b", 4));
        for (int at = marker.indexIn(data); at >= 0 && at + kRecordHead <= data.size(); at = marker.indexIn(data, at + 1)) {
            const quint32 salt = qFromLittleEndian<quint32>(data.constData() + at + 4);
            const qint64 sequence = qFromLittleEndian<qint64>(data.constData() + at + 8);
            for (const auto& record : records.value(qMakePair(salt, sequence))) {
                const Written& w = *record.first;
                const qint64 begin = w.begins.at(record.second);
                const qint64 size = w.ends.at(record.second) - begin;
                if (data.mid(at, int(size)) == w.data.mid(int(begin), int(size))) {
                    wholes << Whole{at, at + size, salt, sequence, w.chunks.at(record.second)};
                    break;
                }
            }
        }
        Truth t;
        // A whole head at the start: this run's, or one of another run's
        // put there.
        const quint32 headSalt = data.size() >= kHead ? qFromLittleEndian<quint32>(data.constData() + 8) : 0;
        const bool headWhole = data.size() >= kHead && data.startsWith(head(headSalt));
        std::optional<quint32> salt;
        if (described) {
            bool carried = headWhole && headSalt == *described;
            for (const Whole& w : wholes)
                carried = carried || w.salt == *described;
            if (carried)
                salt = described;
        }
        if (!salt) {
            QHash<quint32, int> count;
            QList<quint32> order; // of the first record of each salt
            qint64 end = 0;
            for (const Whole& w : wholes) {
                if (w.at < end)
                    continue;
                end = w.end;
                if (!count.contains(w.salt))
                    order << w.salt;
                ++count[w.salt];
            }
            if (headWhole)
                salt = headSalt;
            for (const quint32 s : order) {
                const int best = salt ? count.value(*salt) : -1;
                if (count.value(s) > best)
                    salt = s;
            }
        }
        t.earlier = !headWhole && wholes.isEmpty() && showsEarlierLayout(data);
        qint64 restFrom = headWhole && salt == headSalt ? kHead : 0;
        QMap<qint64, recfile::Chunk> taken;
        const auto gap = [&](qint64 end) {
            if (end <= restFrom)
                return;
            const QByteArray bytes = data.mid(int(restFrom), int(end - restFrom));
            t.rest += bytes;
            ++t.damagedPlaces;
            if (bytes.contains(QByteArray(kRecordHead + 1, '\0')))
                ++t.zeroedPlaces;
        };
        for (const Whole& w : wholes) {
            // (one that starts within a record read is never looked at)
            if (w.salt != salt || w.at < restFrom)
                continue;
            gap(w.at);
            if (taken.contains(w.sequence)) {
                ++t.repeated;
                t.rest += data.mid(int(w.at), int(w.end - w.at));
            } else {
                taken.insert(w.sequence, w.chunk);
            }
            restFrom = w.end;
        }
        gap(data.size());
        t.kept = taken.values();
        if (!taken.isEmpty())
            t.missing = taken.lastKey() + 1 - taken.size();
        return t;
    }

    // What of the truth the texts a recovery told (its notes) leave out or
    // tell otherwise: the rest file's bytes, the damaged places and those of
    // zeros, the chunks missing and held again; and any time told estimated
    // or chunk cut short (none are). Empty when all is told truly.
    static QString toldWrongly(const QString& told, const Truth& truth)
    {
        QStringList wrong;
        const auto tells = [&](const QString& text, qint64 n) {
            const bool right = n > 0 ? told.contains(text.arg(n)) : !told.contains(text.section(QStringLiteral("%1"), 1));
            if (!right)
                wrong << text.arg(n);
        };
        tells(QStringLiteral("%1 byte(s) of it could not be read as chunks"), truth.rest.size());
        tells(QStringLiteral("damaged in %1 place"), truth.damagedPlaces);
        tells(QStringLiteral("%1 of them held zeros"), truth.zeroedPlaces);
        tells(QStringLiteral("%1 of its chunks are missing"), truth.missing);
        tells(QStringLiteral("%1 chunk(s) that its data held a second time"), truth.repeated);
        for (const QString& untrue : {QStringLiteral("estimated"), QStringLiteral("cut short")}) {
            if (told.contains(untrue))
                wrong << untrue;
        }
        return wrong.join(QStringLiteral("; "));
    }

private:
    struct Piece
    {
        qint64 from; // a range of a written journal (of: another run's; else this one's)
        qint64 to;
        QByteArray bytes; // else these bytes
        const Written* of;
        qint64 size() const { return from >= 0 ? to - from : bytes.size(); }
    };

    // A piece boundary at at; the index of the piece that starts there.
    int split(qint64 at)
    {
        qint64 start = 0;
        for (int i = 0; i < pieces_.size(); ++i) {
            const Piece p = pieces_.at(i);
            if (at == start)
                return i;
            if (at < start + p.size()) {
                const qint64 k = at - start;
                Piece a = p;
                Piece b = p;
                if (p.from >= 0) {
                    a.to = p.from + k;
                    b.from = p.from + k;
                } else {
                    a.bytes = p.bytes.left(int(k));
                    b.bytes = p.bytes.mid(int(k));
                }
                pieces_[i] = a;
                pieces_.insert(i + 1, b);
                return i + 1;
            }
            start += p.size();
        }
        return pieces_.size();
    }
    QList<Piece> take(qint64 at, qint64 n)
    {
        QList<Piece> taken;
        if (n <= 0)
            return taken;
        const int first = split(at);
        const int end = split(at + n);
        for (int i = first; i < end; ++i)
            taken << pieces_.takeAt(first);
        return taken;
    }
    void put(qint64 at, const QList<Piece>& pieces)
    {
        int i = split(at);
        for (const Piece& p : pieces)
            pieces_.insert(i++, p);
    }

    Written written_;
    QList<Piece> pieces_;
    std::vector<std::shared_ptr<Written>> foreign_;
};

} // namespace journals
