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
// a torn write, garbage, a text that is no UTF-8) are damage: the damaged
// row is taken to run up to the first line end after its start, and reading
// goes on after it, so one damaged row never takes the rows after it along.
// A field longer than any the program writes is damage too, and so is a row
// of more fields than a sheet has columns: a quote that opens by mistake, or
// a line end that is lost, holds no more than one row's bytes in memory.
//
// The journal is read a block at a time; a row cut by a block's end is read
// on from its last whole field when the next block comes, so that reading
// takes time in proportion to the journal's size.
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
    // With resume, a row that goes on is read on where it stopped:
    // *resume tells where its next field begins (counted from at) and
    // values holds the fields before it; 0 starts the row afresh.
    enum class Parse
    {
        Row,
        More,
        Broken,
    };
    static Parse parseRow(const char* text, qint64 size, qint64 at, qint64* end, QList<QVariant>* values,
                          qint64* resume = nullptr);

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
    qint64 resume_ = 0; // where a row cut by the buffer's end goes on, from at_
    QList<QVariant> values_;
    qint64 offset_ = 0;
    qint64 bytes_ = 0;
};
