#pragma once

#include <QByteArray>
#include <QList>
#include <QVariant>

class JournalFile;

// A row of a checked row journal is taken exactly where its marker stands
// and the CRC-32 its header carries holds over that header and the row's
// bytes it counts, followed by its line end; every other byte is damage.
//
// Each line of such a journal is one row of an export (ExportJournal): the
// marker "#zr:", the export's key (eight hex digits), the row's sequence
// number in its sheet (the titles 0, the data rows from 1), the bytes of its
// fields, and the check (eight hex digits), separated by colons, then a
// comma and the fields as an earlier journal holds them
// (ExportJournal::encodeRow), then CR LF:
//   #zr:1f2e3d4c:7:23:a1b2c3d4,7,3.5,"row 7"\r\n
// The check does not depend on the bytes around a row: a row is whole or it
// is not, whatever damage lies before or after it, and zeros or a row cut
// short never pass. Which rows of the journal belong to the export, and in
// which order, is the caller's (the key, the sequence numbers).
//
// The journal is read a block at a time: time in proportion to its size,
// memory of a block and of the longest row found whole.
class CheckedRowReader
{
public:
    explicit CheckedRowReader(JournalFile* journal);

    enum class Item
    {
        Row,    // a row whose check holds: key, sequence, values
        Damage, // bytes that are no such row (a run of them between rows)
        End,    // everything was read
        Failed, // the journal could not be read on
    };
    Item next();

    quint32 key() const { return key_; }
    qint64 sequence() const { return sequence_; }
    const QList<QVariant>& values() const { return values_; }
    // Where the item's bytes lie in the journal.
    qint64 offset() const { return offset_; }
    qint64 bytes() const { return bytes_; }
    // Bytes read from the journal so far.
    qint64 read() const { return readOffset_; }

    // The line of a row: fields as ExportJournal::encodeRow makes them,
    // without their line end.
    static QByteArray encode(quint32 key, qint64 sequence, const QByteArray& fields);
    // Reads again a row this reader found at offset (bytes long); false
    // when it cannot be read or is no longer that row.
    static bool rowAt(JournalFile* journal, qint64 offset, qint64 bytes, QList<QVariant>* values);

    // The highest sequence number: a sheet holds no more rows.
    static const qint64 kMaxSequence;

private:
    // Whether a row whose check holds begins at at_ (its bytes then in
    // pendingBytes_).
    enum class Found
    {
        Row,
        NoRow,
        Failed,
    };
    Found rowHere();
    // Keeps the journal's bytes up to end (counted in buffer_) in buffer_,
    // dropping those before at_; false when they cannot be read.
    bool ensure(qint64* end);
    qint64 position() const { return bufferStart_ + at_; }

    JournalFile* journal_;
    qint64 size_;
    QByteArray buffer_;
    qint64 bufferStart_ = 0; // where buffer_ begins in the journal
    qint64 readOffset_ = 0;
    qint64 at_ = 0;          // the next byte to look at, in buffer_
    qint64 damageFrom_ = -1; // where the damage before at_ began
    bool rowReady_ = false;  // a row at at_ waits until its damage is told
    qint64 rowBytes_ = 0;
    quint32 key_ = 0;
    qint64 sequence_ = 0;
    QList<QVariant> values_;
    qint64 offset_ = 0;
    qint64 bytes_ = 0;
};
