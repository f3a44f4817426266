#include "device_link/export/exportrowreader.h"

#include "device_link/export/xlsxdocument.h"
#include "device_link/recording/journalfile.h"

#include <QTextCodec>

#include <cstring>

namespace {

constexpr qint64 kReadBlock = 1048576;

// An unquoted field as the program writes it: nothing, TRUE, FALSE or a
// number in its shortest form. False for anything else.
bool unquotedValue(const char* text, qint64 size, QVariant* value)
{
    if (size == 0) {
        *value = QVariant();
        return true;
    }
    const QByteArray field = QByteArray::fromRawData(text, int(size));
    if (field == "TRUE" || field == "FALSE") {
        *value = field == "TRUE";
        return true;
    }
    for (const char c : field) {
        if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e'))
            return false;
    }
    bool ok = false;
    const double number = field.toDouble(&ok);
    if (!ok)
        return false;
    *value = number;
    return true;
}

// The text of a quoted field's bytes; false when they are no UTF-8 (the
// program writes none other). Nothing of them is dropped: a NUL stays, and
// so does a leading byte order mark, which is the text's own character.
bool textValue(const QByteArray& bytes, QVariant* value)
{
    static QTextCodec* const utf8 = QTextCodec::codecForMib(106);
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    const QString text = utf8->toUnicode(bytes.constData(), bytes.size(), &state);
    if (state.invalidChars > 0 || state.remainingChars > 0)
        return false;
    *value = text;
    return true;
}

} // namespace

const qint64 ExportRowReader::kLongestText = 3 * qint64(XlsxDocument::kMaxStringLength);

ExportRowReader::ExportRowReader(JournalFile* journal)
    : journal_(journal)
    , size_(journal->size())
{
}

ExportRowReader::Parse ExportRowReader::parseRow(const char* text, qint64 size, qint64 at, qint64* end,
                                                 QList<QVariant>* values, qint64* resume)
{
    qint64 i = at;
    if (resume && *resume > 0)
        i += *resume;
    else
        values->clear();
    for (;;) {
        if (resume)
            *resume = i - at;
        if (values->size() >= XlsxDocument::kMaxColumns)
            return Parse::Broken;
        if (i >= size)
            return Parse::More;
        if (text[i] == '"') {
            // A quoted field: up to the quote that is not doubled.
            QByteArray field;
            ++i;
            for (;;) {
                const void* found = i < size ? std::memchr(text + i, '"', size_t(size - i)) : nullptr;
                const qint64 quote = found ? static_cast<const char*>(found) - text : size;
                if (field.size() + (quote - i) > kLongestText)
                    return Parse::Broken;
                field.append(text + i, int(quote - i));
                if (quote + 1 >= size)
                    return Parse::More; // the next block tells whether a quote follows
                if (text[quote + 1] == '"') {
                    field += '"';
                    i = quote + 2;
                    continue;
                }
                i = quote + 1;
                break;
            }
            QVariant value;
            if (!textValue(field, &value))
                return Parse::Broken;
            values->append(value);
        } else {
            const qint64 start = i;
            while (i < size && i - start <= kLongestNumber && text[i] != ',' && text[i] != '\r' && text[i] != '\n'
                   && text[i] != '"')
                ++i;
            if (i - start > kLongestNumber)
                return Parse::Broken;
            if (i >= size)
                return Parse::More;
            QVariant value;
            if (text[i] == '"' || text[i] == '\n' || !unquotedValue(text + start, i - start, &value))
                return Parse::Broken;
            values->append(value);
        }
        // A field ends at its comma or at the row's line end.
        if (i >= size)
            return Parse::More;
        if (text[i] == ',') {
            ++i;
            continue;
        }
        if (text[i] != '\r')
            return Parse::Broken;
        if (i + 1 >= size)
            return Parse::More;
        if (text[i + 1] != '\n')
            return Parse::Broken;
        *end = i + 2;
        return Parse::Row;
    }
}

bool ExportRowReader::atEnd() const
{
    return readOffset_ >= size_;
}

bool ExportRowReader::fill()
{
    buffer_.remove(0, at_);
    bufferStart_ += at_;
    at_ = 0;
    const qint64 wanted = qMin(kReadBlock, size_ - readOffset_);
    const QByteArray block = journal_->read(readOffset_, wanted);
    if (block.size() != wanted)
        return false;
    buffer_ += block;
    readOffset_ += wanted;
    return true;
}

ExportRowReader::Item ExportRowReader::next()
{
    values_.clear();
    resume_ = 0;
    for (;;) {
        if (at_ >= buffer_.size()) {
            if (atEnd())
                return Item::End;
            if (!fill())
                return Item::Failed;
        }
        qint64 end = 0;
        const Parse parse = parseRow(buffer_.constData(), buffer_.size(), at_, &end, &values_, &resume_);
        if (parse == Parse::Row) {
            offset_ = bufferStart_ + at_;
            bytes_ = end - at_;
            at_ = int(end);
            return Item::Row;
        }
        if (parse == Parse::More && !atEnd()) {
            if (!fill())
                return Item::Failed;
            continue;
        }
        break;
    }
    // No row by the rules (or one cut at the end): damage up to the first
    // line end.
    values_.clear();
    offset_ = bufferStart_ + at_;
    for (;;) {
        const char* data = buffer_.constData();
        const void* found = std::memchr(data + at_, '\n', size_t(buffer_.size() - at_));
        if (found) {
            at_ = int(static_cast<const char*>(found) - data) + 1;
            break;
        }
        at_ = buffer_.size();
        if (atEnd())
            break;
        if (!fill())
            return Item::Failed;
    }
    bytes_ = bufferStart_ + at_ - offset_;
    return Item::Damage;
}
