/*
 * The constructor does all the work in a fixed order: it loads the whole file, unpacks the entries
 * that the central directory lists, then follows the workbook to its sheets. What the getters
 * return is set there and does not change afterwards. Nothing is thrown or reported: a file that
 * does not open leaves the object empty, and a part that is absent reads as an empty document.
 * Texts and kinds are filled side by side, so one row and column addresses the same cell in both.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <QXmlStreamReader>

#include <zlib.h>

#include <cstring>

// Reads an .xlsx file back for the tests: a small zip reader (stored and
// deflated entries) and the sheets' cells as texts. Numbers come as written
// in the file, booleans as "true"/"false", texts as a spreadsheet program
// shows them (the escapes "_xHHHH_" read as their characters).
class XlsxReadBack
{
public:
    explicit XlsxReadBack(const QString& fileName)
    {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            return;
        zip_ = file.readAll();
        readEntries();
        readWorkbook();
    }

    // True once the workbook part names a sheet; it says nothing about that sheet having rows.
    bool isValid() const { return !sheetNames_.isEmpty(); }
    QStringList sheetNames() const { return sheetNames_; }
    // Rows from the first, each a list of cell texts from column A.
    QVector<QStringList> rows(const QString& sheet) const { return rows_.value(sheet); }
    // The kinds of those cells: "number", "text" or "boolean".
    QVector<QStringList> kinds(const QString& sheet) const { return kinds_.value(sheet); }
    // The cell texts a row of values written gives (numbers and texts).
    static QStringList cellTexts(const QList<QVariant>& values)
    {
        // Numbers go through QString::number with its default six significant digits, so 98765
        // gives "98765" but 1234567 gives "1.23457e+06".
        QStringList cells;
        for (const QVariant& value : values)
            cells << (value.userType() == QMetaType::QString ? value.toString() : QString::number(value.toDouble()));
        return cells;
    }

private:
    static quint32 u32(const QByteArray& b, int at)
    {
        // Little-endian. quint8 keeps bytes from 0x80 up from being sign-extended, and the top
        // byte is widened to quint32 so that its shift cannot reach the sign bit of an int. The
        // bytes 50 4b 05 06 give 0x06054b50.
        return quint8(b[at]) | (quint8(b[at + 1]) << 8) | (quint8(b[at + 2]) << 16) | (quint32(quint8(b[at + 3])) << 24);
    }
    static quint16 u16(const QByteArray& b, int at) { return quint16(quint8(b[at]) | (quint8(b[at + 1]) << 8)); }

    void readEntries()
    {
        // The end record is 22 bytes plus an optional comment of unknown length, so the search
        // runs backwards from the last place it can start. A file shorter than 22 bytes starts
        // below zero and gives no entries.
        int end = zip_.size() - 22;
        while (end >= 0 && u32(zip_, end) != 0x06054b50)
            --end;
        if (end < 0)
            return;
        const int count = u16(zip_, end + 10);
        int at = int(u32(zip_, end + 16));
        // The walk stops at the stated count, when the 46 fixed bytes of a header no longer fit,
        // or at a wrong signature, whichever comes first.
        for (int i = 0; i < count && at + 46 <= zip_.size() && u32(zip_, at) == 0x02014b50; ++i) {
            const int method = u16(zip_, at + 10);
            // The sizes come from the central directory because a local header may hold zeros
            // where the writer put the sizes after the data.
            const int packed = int(u32(zip_, at + 20));
            const int size = int(u32(zip_, at + 24));
            const int nameLength = u16(zip_, at + 28);
            const int skip = nameLength + u16(zip_, at + 30) + u16(zip_, at + 32);
            const int local = int(u32(zip_, at + 42));
            const QString name = QString::fromUtf8(zip_.mid(at + 46, nameLength));
            // The local header has its own name and extra lengths, and its extra field may differ
            // from the central one, so "skip" cannot be used to find the data.
            const int data = local + 30 + u16(zip_, local + 26) + u16(zip_, local + 28);
            entries_.insert(name, unpack(zip_.mid(data, packed), method, size));
            at += 46 + skip;
        }
    }

    static QByteArray unpack(const QByteArray& packed, int method, int size)
    {
        if (method == 0)
            return packed;
        // The output is given its full size up front, so a single inflate call can finish the
        // entry.
        QByteArray out(size, '\0');
        z_stream stream;
        // Zeroed allocator fields make zlib use its default allocation functions.
        std::memset(&stream, 0, sizeof stream);
        // Negative window bits select raw deflate: zip entries carry no zlib header or checksum
        // trailer.
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
            return QByteArray();
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
        stream.avail_in = uInt(packed.size());
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = uInt(out.size());
        const int result = inflate(&stream, Z_FINISH);
        inflateEnd(&stream);
        // Anything but a complete stream gives an empty array, so a partly unpacked entry is never
        // parsed.
        return result == Z_STREAM_END ? out : QByteArray();
    }

    void readWorkbook()
    {
        // A sheet is found in steps: its name, its relationship id, the target of that id, then
        // the entry under "xl/". The target "worksheets/sheet1.xml" leads to
        // "xl/worksheets/sheet1.xml".
        QMap<QString, QString> targets; // relationship id -> entry
        QXmlStreamReader rels(entries_.value(QStringLiteral("xl/_rels/workbook.xml.rels")));
        while (!rels.atEnd()) {
            if (rels.readNext() == QXmlStreamReader::StartElement && rels.name() == QLatin1String("Relationship"))
                targets.insert(rels.attributes().value("Id").toString(), rels.attributes().value("Target").toString());
        }
        QStringList shared;
        QXmlStreamReader strings(entries_.value(QStringLiteral("xl/sharedStrings.xml")));
        while (!strings.atEnd()) {
            if (strings.readNext() == QXmlStreamReader::StartElement && strings.name() == QLatin1String("t"))
                shared << strings.readElementText();
        }
        QXmlStreamReader workbook(entries_.value(QStringLiteral("xl/workbook.xml")));
        while (!workbook.atEnd()) {
            if (workbook.readNext() != QXmlStreamReader::StartElement || workbook.name() != QLatin1String("sheet"))
                continue;
            const QString name = workbook.attributes().value("name").toString();
            QString id;
            // The id attribute carries a namespace prefix, so it is matched by its local name;
            // "sheetId" has another local name and is passed over.
            for (const QXmlStreamAttribute& attribute : workbook.attributes()) {
                if (attribute.name() == QLatin1String("id"))
                    id = attribute.value().toString();
            }
            sheetNames_ << name;
            QVector<QStringList> kinds;
            rows_.insert(name, readSheet(entries_.value(QStringLiteral("xl/") + targets.value(id)), shared, &kinds));
            kinds_.insert(name, kinds);
        }
    }

    // Base 26 with A as 1, ending at the first digit: "AB12" gives 1, then 1 * 26 + 2 = 28, so
    // index 27.
    static int columnIndex(const QString& reference)
    {
        int column = 0;
        for (const QChar c : reference) {
            if (!c.isLetter())
                break;
            column = column * 26 + (c.unicode() - 'A' + 1);
        }
        return column - 1;
    }

    // A text of the workbook with its escapes read: "_xHHHH_" is the
    // character of that code.
    static QString unescaped(const QString& text)
    {
        static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
        QString out;
        int at = 0;
        // Matches do not overlap, so an escaped underscore protects what follows: "_x005F_x000A_"
        // gives the plain text "_x000A_", not a line break.
        QRegularExpressionMatchIterator matches = escape.globalMatch(text);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            out += text.mid(at, match.capturedStart() - at);
            out += QChar(match.captured(1).toUShort(nullptr, 16));
            at = match.capturedEnd();
        }
        return out + text.mid(at);
    }

    static QVector<QStringList> readSheet(const QByteArray& xml, const QStringList& shared, QVector<QStringList>* kinds)
    {
        QVector<QStringList> rows;
        QXmlStreamReader reader(xml);
        // Type and column are set at a "c" element and used by the "v" or "t" inside it.
        QString type;
        int column = 0;
        while (!reader.atEnd()) {
            reader.readNext();
            if (!reader.isStartElement())
                continue;
            if (reader.name() == QLatin1String("row")) {
                // Row numbers count from 1. Rows the sheet leaves out become empty lists: after
                // row 1, a row 4 adds three lists, the last for itself.
                const int row = reader.attributes().value("r").toInt() - 1;
                while (rows.size() <= row)
                    rows.append(QStringList());
                // Keeps both vectors equally long, as the cell code below takes the last row of
                // each.
                kinds->resize(rows.size());
            } else if (reader.name() == QLatin1String("c")) {
                type = reader.attributes().value("t").toString();
                column = columnIndex(reader.attributes().value("r").toString());
            } else if (reader.name() == QLatin1String("v") || reader.name() == QLatin1String("t")) {
                // Moves the reader past the element's end tag. A cell without a value never gets
                // here and adds nothing to its row.
                QString text = reader.readElementText();
                if (type == QLatin1String("s"))
                    text = unescaped(shared.value(text.toInt()));
                else if (type == QLatin1String("inlineStr") || type == QLatin1String("str"))
                    text = unescaped(text);
                else if (type == QLatin1String("b"))
                    text = text == QLatin1String("1") ? QStringLiteral("true") : QStringLiteral("false");
                QStringList& cells = rows.last();
                QStringList& cellKinds = kinds->last();
                // Skipped cells are filled with empty texts and empty kinds: a row whose first
                // value is in D gets three of them before it.
                while (cells.size() <= column)
                    cells.append(QString());
                while (cellKinds.size() <= column)
                    cellKinds.append(QString());
                cells[column] = text;
                // A cell without a type attribute is a number by default in this format; types not
                // named here count as text.
                cellKinds[column] = type.isEmpty() || type == QLatin1String("n") ? QStringLiteral("number")
                    : type == QLatin1String("b")                                 ? QStringLiteral("boolean")
                                                                                 : QStringLiteral("text");
            }
        }
        return rows;
    }

    QByteArray zip_;
    // Unpacked contents by full path in the archive, such as "xl/workbook.xml".
    QMap<QString, QByteArray> entries_;
    QStringList sheetNames_;
    // Keyed by sheet name, as is kinds_; asking for an unknown name gives an empty vector.
    QMap<QString, QVector<QStringList>> rows_;
    QMap<QString, QVector<QStringList>> kinds_;
};
