#pragma once

#include <QByteArray>
#include <QList>
#include <QVariant>

class JournalFile;

// Reads the rows of an export's row journal by the rules ExportJournal
// writes them (ExportJournal::encodeRow): fields separated by commas, each
// empty, TRUE, FALSE, a number, or a text in double quotes (a quote in it
// doubled) that closes right before its comma or its line end; every row
// ends with CR LF. Bytes that break these rules (a stray quote, a row cut by
// a torn write, garbage) are damage: the damaged row is taken to run up to
// the first line end after its start, and reading goes on after it, so one
// damaged row never takes the rows after it along. A field longer than any
// the program writes is damage too, so a quote that opens by mistake holds
// no more than one field's bytes in memory.
//
// The journal is read a block at a time; a row cut by a block's end waits
// for the next.
class ExportRowReader
{
public:
    explicit ExportRowReader(JournalFile* journal);

    enum class Item
    {
        Row,    // values holds the row's fields
        Damage, // bytes that are no row
        End,    // everything was read
        Failed, // the journal could not be read on
    };
    Item next();

    // The item's fields, and where its bytes lie in the journal.
    const QList<QVariant>& values() const { return values_; }
    qint64 offset() const { return offset_; }
    qint64 bytes() const { return bytes_; }
    // Bytes read from the journal so far.
    qint64 read() const { return readOffset_; }

    // How text[at...] begins: a whole row ending at *end (its fields in
    // values), a row that goes on past the text, or no row by the rules.
    enum class Parse
    {
        Row,
        More,
        Broken,
    };
    static Parse parseRow(const char* text, qint64 size, qint64 at, qint64* end, QList<QVariant>* values);

    // The longest field the program writes: a text of Excel's longest,
    // each character taking up to three bytes, and the longest number.
    static const qint64 kLongestText;
    static constexpr qint64 kLongestNumber = 32;

private:
    // Reads the next block; false when it cannot be read.
    bool fill();
    bool atEnd() const;

    JournalFile* journal_;
    qint64 size_;
    QByteArray buffer_;
    qint64 bufferStart_ = 0; // where buffer_ begins in the journal
    qint64 readOffset_ = 0;
    int at_ = 0; // where the next row begins in buffer_
    QList<QVariant> values_;
    qint64 offset_ = 0;
    qint64 bytes_ = 0;
};
