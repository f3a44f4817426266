/*
 * Splits a row journal into rows whose check holds and runs of damaged bytes, and builds such rows
 * in encode(). next() drives the reading: ensure() brings bytes into a sliding buffer, rowHere()
 * tests the current position, and after a miss the search goes on at the next marker while
 * damageFrom_ remembers where the run began. Indexes into the buffer count from bufferStart_, so
 * they shift whenever ensure() drops bytes already read. A row found behind damage waits in
 * rowReady_ for the following call. rowAt() repeats the tests on one known place without using a
 * reader's state.
 */
#include "device_link/export/checkedrowreader.h"

#include "device_link/export/exportrowreader.h"
#include "device_link/export/xlsxdocument.h"
#include "device_link/recording/journalfile.h"

#include <zlib.h>

#include <cstring>

namespace {

constexpr char kMarker[] = "#zr:";
// Leaves out the terminating zero, which sizeof(kMarker) would count.
constexpr qint64 kMarkerSize = 4;
constexpr int kSequenceDigits = 7; // of kMaxSequence
constexpr int kLengthDigits = 10;
// The marker, the key, the sequence number, the length, the check, their
// colons and the comma.
constexpr qint64 kLongestHeader = kMarkerSize + 8 + 1 + kSequenceDigits + 1 + kLengthDigits + 1 + 8 + 1;
constexpr qint64 kReadBlock = 1048576;
// A row longer than that is checked as it is read, not held first.
constexpr qint64 kLongestHeldRow = 4 * kReadBlock;

// What the header of a line tells.
struct Header
{
    quint32 key = 0;
    qint64 sequence = 0;
    qint64 length = 0;
    quint32 check = 0;
    qint64 checkAt = 0; // where the check begins: the check covers the bytes before it
    qint64 bytes = 0;   // up to the fields
};

// Takes exactly eight digits in lower case, as hex8Of() writes them. at and value change only on
// success.
bool hex8(const char* s, qint64 size, qint64* at, quint32* value)
{
    if (*at + 8 > size)
        return false;
    quint32 v = 0;
    for (int i = 0; i < 8; ++i) {
        const char c = s[*at + i];
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0)
            return false;
        // Each digit moves the earlier ones up four bits: 0000001f gives 1 * 16 + 15 = 31.
        v = v << 4 | quint32(digit);
    }
    *at += 8;
    *value = v;
    return true;
}

// A number as the writer writes it: no sign, no leading zero.
bool decimal(const char* s, qint64 size, qint64* at, int longest, qint64* value)
{
    qint64 v = 0;
    qint64 i = *at;
    // The digit limit rules out an overflow of v. A longer number leaves its next digit unread,
    // and the separator expected there then fails.
    while (i < size && i - *at < longest && s[i] >= '0' && s[i] <= '9')
        v = v * 10 + (s[i++] - '0');
    const qint64 digits = i - *at;
    // A lone 0 passes and 07 does not, so each number has a single spelling.
    if (digits == 0 || (digits > 1 && s[*at] == '0'))
        return false;
    *at = i;
    *value = v;
    return true;
}

bool separator(const char* s, qint64 size, qint64* at, char c)
{
    if (*at >= size || s[*at] != c)
        return false;
    ++*at;
    return true;
}

// The header is filled while it is read, so its contents count only when the result is true. With
// key 1f2e3d4c, sequence 7 and length 13, checkAt is 18 and bytes is 27, and the whole line takes
// 27 + 13 + 2 = 42 bytes.
bool parseHeader(const char* s, qint64 size, Header* header)
{
    if (size < kMarkerSize || std::memcmp(s, kMarker, kMarkerSize) != 0)
        return false;
    qint64 at = kMarkerSize;
    if (!hex8(s, size, &at, &header->key) || !separator(s, size, &at, ':')
        || !decimal(s, size, &at, kSequenceDigits, &header->sequence) || !separator(s, size, &at, ':')
        || !decimal(s, size, &at, kLengthDigits, &header->length) || !separator(s, size, &at, ':'))
        return false;
    header->checkAt = at;
    if (!hex8(s, size, &at, &header->check) || !separator(s, size, &at, ','))
        return false;
    header->bytes = at;
    return header->sequence <= CheckedRowReader::kMaxSequence;
}

// The second crc32() call carries on from the first, so the result is that of both ranges joined.
// The comma and the line end are not covered; parseHeader() and valuesOf() compare them directly.
quint32 checkOf(const char* header, qint64 headerBytes, const char* fields, qint64 fieldBytes)
{
    uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(header), uInt(headerBytes));
    return quint32(crc32(crc, reinterpret_cast<const Bytef*>(fields), uInt(fieldBytes)));
}

// The values of a whole line (header, fields, line end) whose check holds.
bool valuesOf(const char* line, qint64 size, const Header& header, QList<QVariant>* values)
{
    if (line[size - 2] != '\r' || line[size - 1] != '\n')
        return false;
    // The parse must end with the line's last byte: fields that end a row earlier are refused even
    // though the check holds.
    qint64 end = 0;
    return ExportRowReader::parseRow(line, size, header.bytes, &end, values) == ExportRowReader::Parse::Row
        && end == size;
}

QByteArray hex8Of(quint32 value)
{
    return QByteArray::number(value, 16).rightJustified(8, '0');
}

} // namespace

const qint64 CheckedRowReader::kMaxSequence = XlsxDocument::kMaxRows;

// The size is taken once, so bytes appended to the journal later are not read. The journal is not
// owned and must outlive the reader.
CheckedRowReader::CheckedRowReader(JournalFile* journal)
    : journal_(journal)
    , size_(journal->size())
{
}

QByteArray CheckedRowReader::encode(quint32 key, qint64 sequence, const QByteArray& fields)
{
    QByteArray line = kMarker;
    line += hex8Of(key) + ':' + QByteArray::number(sequence) + ':' + QByteArray::number(fields.size()) + ':';
    // Formed over the line as built so far, up to the colon after the length; this is the range
    // that checkAt marks off when reading.
    const quint32 check = checkOf(line.constData(), line.size(), fields.constData(), fields.size());
    line += hex8Of(check) + ',' + fields + "\r\n";
    return line;
}

bool CheckedRowReader::rowAt(JournalFile* journal, qint64 offset, qint64 bytes, QList<QVariant>* values)
{
    const QByteArray line = journal->read(offset, bytes);
    Header header;
    // The order matters: the lengths must agree before checkOf() runs over that many bytes, and
    // the fields are parsed only once the check holds.
    return line.size() == bytes && parseHeader(line.constData(), line.size(), &header)
        && header.bytes + header.length + 2 == bytes
        && checkOf(line.constData(), header.checkAt, line.constData() + header.bytes, header.length) == header.check
        && valuesOf(line.constData(), bytes, header, values);
}

bool CheckedRowReader::ensure(qint64* end)
{
    if (at_ >= buffer_.size()) {
        // Everything before at_ is read (a long row may have been read past
        // the buffer's end).
        bufferStart_ += at_;
        // After a long row the new start can lie beyond what was read into the buffer; reading
        // then resumes behind that row.
        readOffset_ = qMax(readOffset_, bufferStart_);
        buffer_.clear();
        *end -= at_;
        at_ = 0;
    } else if (*end > buffer_.size() && at_ > 0 && readOffset_ < size_) {
        // Done only when another block is needed, so the remaining bytes are moved about once per
        // block and not once per row. With at_ 1000 and *end 1041, they become 0 and 41.
        buffer_.remove(0, int(at_));
        bufferStart_ += at_;
        *end -= at_;
        at_ = 0;
    }
    while (buffer_.size() < *end && readOffset_ < size_) {
        const qint64 wanted = qMin(qMax(kReadBlock, *end - buffer_.size()), size_ - readOffset_);
        const QByteArray block = journal_->read(readOffset_, wanted);
        if (block.size() != wanted)
            return false;
        buffer_ += block;
        readOffset_ += wanted;
    }
    return true;
}

CheckedRowReader::Found CheckedRowReader::rowHere()
{
    // Asks for the longest header, 41 bytes. Near the journal's end fewer arrive, and
    // parseHeader() is given the count really there.
    qint64 end = at_ + kLongestHeader;
    if (!ensure(&end))
        return Found::Failed;
    Header header;
    if (!parseHeader(buffer_.constData() + at_, buffer_.size() - at_, &header))
        return Found::NoRow;
    const qint64 total = header.bytes + header.length + 2;
    // The row must fit in what is left of the journal. With 40 bytes left and a header of 27, at
    // most 40 - 27 - 2 = 11 bytes of fields are possible, so a length of 13 is no row.
    if (header.length > size_ - position() - header.bytes - 2)
        return Found::NoRow;
    values_.clear();
    if (total <= kLongestHeldRow) {
        // Computed anew from at_, which the first ensure() may have moved.
        end = at_ + total;
        if (!ensure(&end))
            return Found::Failed;
        const char* line = buffer_.constData() + at_;
        if (checkOf(line, header.checkAt, line + header.bytes, header.length) != header.check
            || !valuesOf(line, total, header, &values_))
            return Found::NoRow;
    } else {
        // Checked block by block: a length that damage made up holds no
        // more than a block in memory.
        const QByteArray head = buffer_.mid(int(at_), int(header.bytes));
        uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(head.constData()), uInt(header.checkAt));
        for (qint64 done = 0; done < header.length;) {
            const qint64 n = qMin(kReadBlock, header.length - done);
            const QByteArray block = journal_->read(position() + header.bytes + done, n);
            if (block.size() != n)
                return Found::Failed;
            crc = crc32(crc, reinterpret_cast<const Bytef*>(block.constData()), uInt(n));
            done += n;
        }
        if (quint32(crc) != header.check)
            return Found::NoRow;
        // Held whole only now that its check has passed. These direct reads leave buffer_ and
        // readOffset_ as they were.
        const QByteArray line = journal_->read(position(), total);
        if (line.size() != total)
            return Found::Failed;
        if (!valuesOf(line.constData(), total, header, &values_))
            return Found::NoRow;
    }
    key_ = header.key;
    sequence_ = header.sequence;
    rowBytes_ = total;
    return Found::Row;
}

CheckedRowReader::Item CheckedRowReader::next()
{
    // Key, sequence and values were set by the call that told the damage; only offset_ and bytes_
    // still describe that damage.
    if (rowReady_) {
        rowReady_ = false;
        offset_ = position();
        bytes_ = rowBytes_;
        at_ += rowBytes_;
        return Item::Row;
    }
    for (;;) {
        qint64 end = at_ + 1;
        if (!ensure(&end))
            return Item::Failed;
        // Nothing left after ensure() means the journal's end. An open run of damage is told
        // first, and End follows with the next call.
        if (at_ >= buffer_.size()) {
            if (damageFrom_ < 0)
                return Item::End;
            offset_ = damageFrom_;
            bytes_ = position() - damageFrom_;
            damageFrom_ = -1;
            return Item::Damage;
        }
        const Found found = rowHere();
        if (found == Found::Failed)
            return Item::Failed;
        if (found == Found::Row) {
            if (damageFrom_ >= 0) {
                // The damage before it first.
                offset_ = damageFrom_;
                bytes_ = position() - damageFrom_;
                damageFrom_ = -1;
                rowReady_ = true;
                return Item::Damage;
            }
            offset_ = position();
            bytes_ = rowBytes_;
            at_ += rowBytes_;
            return Item::Row;
        }
        if (damageFrom_ < 0)
            damageFrom_ = position();
        // On to the next marker; the last bytes of the buffer may begin one
        // that the next block ends.
        const int marker = buffer_.indexOf(kMarker, int(at_ + 1));
        // Without a marker in a buffer of 1000 bytes, at_ goes to 997, so that a #zr at the end
        // meets its colon in the next block. at_ + 1 keeps the loop moving once at_ is within
        // those last bytes.
        at_ = marker >= 0 ? marker : qMax(at_ + 1, buffer_.size() - (kMarkerSize - 1));
    }
}
