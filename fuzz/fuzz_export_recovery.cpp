// Saving an Excel export that a process left unsaved, by the next start.
//
// Checked journals (byte 0 >= 0x80): the input describes the rows an export
// wrote and the damage done to its journal afterwards; the target writes
// the journal as the export does, applies the damage, lets the next start
// save it, and checks the workbook and what is told against the truth:
// every row whose line is whole somewhere in the journal (each byte of it
// where the writer put it, copied or moved along with the line) is saved,
// once, in the order written, with the values written (rows of the key of
// the run's description, or where it tells none (byte 0 & 0x40) or none
// of its rows is whole, of the key most rows that check carry, on a tie
// the one found first: those of another export put in may be more); no row is made up
// or merged; the rows missing (numbers skipped) and found again are told
// with their numbers, and every other byte is kept beside the workbook, in
// order. Input: byte 0, then n = byte 1 % 48 rows, one byte each (fields,
// and their kinds), then up to 32 damages, six bytes each (kind, place,
// length, extra), applied in turn. Bits 4 and 5 of byte 0 tell what became
// of the run's folder besides, and nothing may be removed unread: its
// description as written; one naming a recording, or none (the rows then
// tell the key, and the sheet is named after its file; no rows of another
// export are put in, as nothing names the run's own); or a recording's
// data journal beside the sheet's, which keeps the folder as it is, told.
// A journal no line of which checks is then one of an earlier version's
// to the save: only that the folder goes, told once, is checked of it.
// Bits 0 to 3 of byte 0, and byte 1 / 48 above them, choose the name the
// run is started with and the one its description gives, and what its
// folder reaches (savedrun.h).
//
// Journals of an earlier version (byte 0 < 0x80): byte 0 is n (up to 8),
// bytes 1 to n the numbers of fields of rows the export wrote (the run's
// description tells them; with none it tells none), the rest the sheet's
// journal as the process left it. Its rows and damage tile the journal:
// each row a line of its own ending in CR LF that reads back alone as the
// same values, each run of damage ending at a line end or at the journal's
// end. The next start saves the export, tells it once, puts no more data
// rows into the workbook than the journal holds, and keeps every damaged
// byte, in order, in the file beside the workbook. A journal that holds a
// line whose check holds (of the layout of checked journals, which no
// earlier version wrote) shows a checked journal whatever the description
// lacks: its rows are taken by their check, so no more data rows are saved
// than such lines of the key most of them carry hold, and every byte of no
// such row is kept beside the workbook. Byte 0 / 9 chooses the names as
// bits 0 to 3 do above.
//
// Of either: the workbook and its rest file are saved under the name that
// is checked, right inside the export folder with their endings, nothing
// else is made anywhere, and nothing changes outside the folders of the
// runs and of the workbooks that the run's folder reaches (savedrun.h),
// nor a file of the user's among the workbooks that a mark names.
#include "fuzzsupport.h"
#include "savedrun.h"

#include "../tests/device_link/xlsxreadback.h"

#include "common/zpathlocal.h"
#include "device_link/export/checkedrowreader.h"
#include "device_link/export/exportjournal.h"
#include "device_link/recording/journalfile.h"
#include "device_link/recording/unsavedrun.h"
#include "device_link/recording/unsavedrunrecovery.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace {

const QString kSheet = QStringLiteral("sheet");
constexpr quint32 kKey = 0x0badc0de;
constexpr quint32 kOtherKey = 0x5eed5eed;

// A run of the journal: a row or damage.
struct Item
{
    qint64 offset;
    qint64 bytes;
    bool row;
};

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        ZFuzz::fail(QStringLiteral("cannot write ") + path);
}

// The run's description with key set to values (none: removed).
void describe(const QString& folder, const QString& key, const QStringList& values)
{
    const QString path = folder + QLatin1Char('/') + QLatin1String(UnsavedRun::kDescriptionName);
    QJsonObject description = QJsonDocument::fromJson(readAll(path)).object();
    if (values.isEmpty())
        description.remove(key);
    else
        description.insert(key, QJsonArray::fromStringList(values));
    writeAll(path, QJsonDocument(description).toJson());
}

// A run of one sheet as the export leaves it, its journal still empty,
// started with the name naming gives and described with the name it gives
// instead: the folder.
QString makeRun(const ZFuzz::RunNaming& naming)
{
    ExportJournal journal;
    if (!journal.start(naming.started) || journal.addSheet(kSheet, {QStringLiteral("a")}).isEmpty())
        ZFuzz::fail(QStringLiteral("the export did not start: ") + journal.errorString());
    const QString folder = journal.keep();
    if (naming.described) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(UnsavedRun::kDescriptionName);
        QJsonObject description = QJsonDocument::fromJson(readAll(path)).object();
        description.insert(QStringLiteral("target"), *naming.described);
        writeAll(path, QJsonDocument(description).toJson());
    }
    return folder;
}

void clean()
{
    QDir(UnsavedRun::folder()).removeRecursively();
    QDir(ZPathLocal::kExportData).removeRecursively();
    QSettings().remove(QLatin1String(UnsavedRunRecovery::kToldKey));
}

// Where the workbook named name is saved, and the rest file beside it.
QString workbookPath(const QString& name)
{
    return ZPathLocal::kExportData + QLatin1Char('/') + name;
}

QString restPath(const QString& name)
{
    return ZPathLocal::kExportData + QLatin1Char('/') + ZFuzz::RunNaming::restBeside(name);
}

// The recovery of what was left in folder (UnsavedRunRecovery::recoverAll),
// the folder reaching outside as naming tells, checked to make nothing but
// files right inside the export folder with their endings, the workbook
// name and the rest file beside it, and to change nothing outside.
QStringList recover(const QString& name, const ZFuzz::RunNaming& naming, const QString& folder)
{
    ZFuzz::Outside outside;
    outside.reach(naming, folder);
    const QSet<QString> before = ZFuzz::entriesBelow(ZFuzz::homeDir());
    const QStringList told = UnsavedRunRecovery::recoverAll();
    ZFuzz::checkMadeOnlyIn(ZFuzz::homeDir(), before, ZPathLocal::kExportData,
                           {QStringLiteral(".xlsx"), QStringLiteral("_unreadable.bin")});
    outside.check();
    for (const QString& saved : QDir(ZPathLocal::kExportData).entryList(QDir::Files | QDir::Hidden)) {
        if (saved != name && saved != ZFuzz::RunNaming::restBeside(name) && saved != outside.kept())
            ZFuzz::fail(QStringLiteral("saved as %1, not as %2: ").arg(saved, name) + told.join(QLatin1Char('\n')));
    }
    return told;
}

// ---- journals of an earlier version

// The runs of the journal as a save reads them, checked against the rules.
std::vector<Item> itemsOf(const QString& path, const QByteArray& bytes)
{
    JournalFile journal;
    if (!journal.openExisting(path))
        ZFuzz::fail(QStringLiteral("the journal cannot be opened: ") + journal.errorString());
    std::vector<Item> items;
    const bool whole = ExportJournal::forEachRow(
        &journal,
        [&](const QList<QVariant>& values, qint64 offset, qint64 length) {
            QByteArray line = bytes.mid(int(offset), int(length));
            if (!line.endsWith("\r\n"))
                ZFuzz::fail(QStringLiteral("a row at %1 does not end with its line end").arg(offset));
            const QList<QList<QVariant>> alone = ExportJournal::decodeRows(&line);
            if (alone.size() != 1 || alone.first() != values || !line.isEmpty())
                ZFuzz::fail(QStringLiteral("the row at %1 reads otherwise alone").arg(offset));
            items.push_back(Item{offset, length, true});
            return true;
        },
        [&](qint64 offset, qint64 length) {
            const qint64 end = offset + length;
            if (length <= 0 || (end < bytes.size() && bytes.at(int(end) - 1) != '\n'))
                ZFuzz::fail(QStringLiteral("damage from %1 to %2 ends before a line end").arg(offset).arg(end));
            items.push_back(Item{offset, length, false});
        });
    if (!whole)
        ZFuzz::fail(QStringLiteral("the journal was not read to its end"));
    qint64 at = 0;
    for (const Item& item : items) {
        if (item.offset != at)
            ZFuzz::fail(QStringLiteral("a gap or an overlap at %1").arg(at));
        at += item.bytes;
    }
    if (at != bytes.size())
        ZFuzz::fail(QStringLiteral("%1 of %2 bytes read").arg(at).arg(bytes.size()));
    return items;
}

// Of a journal that holds rows whose check holds: the data rows of the key
// most of them carry (on a tie the first found; each sequence number
// once), and the bytes that are none of them (damage, rows of another key,
// copies); -1 rows when no row checks.
struct CheckedRows
{
    qint64 rows = -1;
    qint64 otherBytes = 0;
};

CheckedRows checkedRowsOf(const QString& path)
{
    JournalFile journal;
    if (!journal.openExisting(path))
        ZFuzz::fail(QStringLiteral("the journal cannot be opened: ") + journal.errorString());
    CheckedRows found;
    std::optional<quint32> key;
    QHash<quint32, int> rowsOf;
    QList<quint32> keys; // in the order found
    CheckedRowReader counter(&journal);
    for (CheckedRowReader::Item item = counter.next();
         item != CheckedRowReader::Item::End && item != CheckedRowReader::Item::Failed; item = counter.next()) {
        if (item == CheckedRowReader::Item::Row && !rowsOf.contains(counter.key()))
            keys << counter.key();
        if (item == CheckedRowReader::Item::Row)
            ++rowsOf[counter.key()];
    }
    for (const quint32 k : keys) {
        if (!key || rowsOf.value(k) > rowsOf.value(*key))
            key = k;
    }
    QSet<qint64> numbers;
    CheckedRowReader reader(&journal);
    for (CheckedRowReader::Item item = reader.next(); item != CheckedRowReader::Item::End; item = reader.next()) {
        if (item == CheckedRowReader::Item::Failed)
            ZFuzz::fail(QStringLiteral("the journal was not read to its end"));
        const bool taken = item == CheckedRowReader::Item::Row && reader.key() == *key
            && !numbers.contains(reader.sequence());
        if (taken)
            numbers.insert(reader.sequence());
        else
            found.otherBytes += reader.bytes();
    }
    if (key)
        found.rows = numbers.size() - (numbers.contains(0) ? 1 : 0);
    return found;
}

void earlierVersion(const uint8_t* data, size_t size)
{
    const int widths = qMin<int>(data[0] % 9, int(size) - 1);
    const QByteArray bytes = ZFuzz::bytes(data + 1 + widths, size - 1 - std::size_t(widths));

    // The run as an earlier version left it: its description (without the
    // key of checked rows; with the numbers of fields written), the journal.
    const ZFuzz::RunNaming naming = ZFuzz::runNaming(data[0] / 9, QStringLiteral(".xlsx"));
    const QString folder = makeRun(naming);
    const QString name = naming.saved(true, QFileInfo(folder).fileName());
    describe(folder, QStringLiteral("rowKey"), {});
    QList<int> written;
    for (int i = 0; i < widths; ++i) {
        if (!written.contains(qMax(1, int(data[1 + i]))))
            written << qMax(1, int(data[1 + i]));
    }
    std::sort(written.begin(), written.end());
    QStringList numbers;
    for (const int width : qAsConst(written))
        numbers << QString::number(width);
    describe(folder, QStringLiteral("widths"),
             numbers.isEmpty() ? QStringList() : QStringList{QStringLiteral("sheet_1.csv:") + numbers.join(',')});
    const QString path = folder + QStringLiteral("/sheet_1.csv");
    writeAll(path, bytes);
    const std::vector<Item> items = itemsOf(path, bytes);
    const CheckedRows checkedRows = checkedRowsOf(path);

    const QStringList told = recover(name, naming, folder);
    if (!QDir(UnsavedRun::folder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
        ZFuzz::fail(QStringLiteral("the run was not saved: ") + told.join(QLatin1Char('\n')));
    if (checkedRows.rows >= 0) {
        const QString text = told.join(QLatin1Char('\n'));
        const QRegularExpressionMatch saved = QRegularExpression(QStringLiteral("with (\\d+) row")).match(text);
        if (told.size() > 1 || (saved.hasMatch() && saved.captured(1).toLongLong() > checkedRows.rows))
            ZFuzz::fail(QStringLiteral("of checked rows, %1 told for %2: ").arg(told.size()).arg(checkedRows.rows)
                        + text);
        const qint64 rest = readAll(restPath(name)).size();
        if (rest < checkedRows.otherBytes || rest > bytes.size())
            ZFuzz::fail(QStringLiteral("of checked rows, %1 bytes kept aside for %2 of no row")
                            .arg(rest)
                            .arg(checkedRows.otherBytes));
        return;
    }
    // Data rows (the first row is the titles) and damaged bytes.
    qint64 rows = 0;
    qint64 damaged = 0;
    for (const Item& item : items) {
        rows += item.row && item.offset > 0 ? 1 : 0;
        damaged += item.row ? 0 : item.bytes;
    }
    const QString text = told.join(QLatin1Char('\n'));
    if (told.size() != ((rows > 0 || damaged > 0) ? 1 : 0))
        ZFuzz::fail(QStringLiteral("%1 texts told for %2 rows: ").arg(told.size()).arg(rows) + text);
    const QRegularExpressionMatch saved = QRegularExpression(QStringLiteral("with (\\d+) row")).match(text);
    if (saved.hasMatch() && saved.captured(1).toLongLong() > rows)
        ZFuzz::fail(QStringLiteral("%1 rows saved of %2: ").arg(saved.captured(1)).arg(rows) + text);

    // Every damaged byte beside the workbook, in order, among the rows
    // that went there with it.
    const QByteArray rest = readAll(restPath(name));
    if (rest.size() > bytes.size() || rest.size() < damaged)
        ZFuzz::fail(QStringLiteral("%1 bytes kept aside for %2 damaged").arg(rest.size()).arg(damaged));
    int at = 0;
    for (const Item& item : items) {
        if (item.row)
            continue;
        const int found = rest.indexOf(bytes.mid(int(item.offset), int(item.bytes)), at);
        if (found < 0)
            ZFuzz::fail(QStringLiteral("the damage at %1 is not kept").arg(item.offset));
        at = found + int(item.bytes);
    }
}

// ---- checked journals

// The values of row n (from 1) of spec: its number first, then numbers and
// texts (with commas, quotes and line ends, or a NUL the workbook cannot
// hold).
QList<QVariant> rowValues(int n, quint8 spec)
{
    QList<QVariant> values{n};
    const int fields = spec % 6;
    for (int i = 0; i < fields; ++i) {
        if (spec & (0x08 << (i % 3)))
            values << QStringLiteral("t%1%2").arg(n).arg(QStringList{",", "\"", "\r\n", "x"}.at((spec + i) % 4));
        else
            values << n * 10 + i + (i % 2 ? 0.5 : 0.0);
    }
    if ((spec & 0xc0) == 0xc0)
        values << QStringLiteral("n").append(QChar(0)).append(QString::number(n));
    return values;
}

bool heldRow(const QList<QVariant>& values)
{
    for (const QVariant& value : values) {
        if (value.userType() == QMetaType::QString && value.toString().contains(QChar(0)))
            return true;
    }
    return false;
}

quint32 next(quint32* state)
{
    *state ^= *state << 13;
    *state ^= *state >> 17;
    *state ^= *state << 5;
    return *state;
}

// What became of a checked run's folder besides its sheet's journal.
enum Folder {
    Described,      // its description as written
    NamedRecording, // a description naming a recording
    Lost,           // no description
    DataBeside      // a recording's data journal beside the sheet's
};

void checked(const uint8_t* data, size_t size)
{
    const int count = size > 1 ? data[1] % 48 : 0;
    const std::size_t damageAt = std::min<std::size_t>(size, 2 + std::size_t(count));
    std::vector<quint8> specs(data + std::min<std::size_t>(size, 2), data + damageAt);
    const Folder shape = Folder((data[0] >> 4) & 3);
    const bool described = shape == Described || shape == DataBeside;
    // A description put in its place, or lost, tells no key either.
    const bool keyDescribed = described && !(data[0] & 0x40);

    // The journal as the export writes it: the titles (0), then each row.
    const ZFuzz::RunNaming naming
        = ZFuzz::runNaming((data[0] & 0x0f) + 16 * (size > 1 ? data[1] / 48 : 0), QStringLiteral(".xlsx"));
    const QString folder = makeRun(naming);
    const QString name = naming.saved(described, QFileInfo(folder).fileName());
    describe(folder, QStringLiteral("rowKey"), keyDescribed ? QStringList{QString::number(kKey, 16)} : QStringList());
    const QString description = folder + QLatin1Char('/') + QLatin1String(UnsavedRun::kDescriptionName);
    const QByteArray recorded("ZVR\x01 not a recording's bytes");
    if (shape == NamedRecording)
        writeAll(description, R"({"kind": "recording", "target": "fuzz.dat"})");
    else if (shape == Lost)
        QFile::remove(description);
    else if (shape == DataBeside)
        writeAll(folder + QStringLiteral("/data"), recorded);
    std::vector<QByteArray> lines{ExportJournal::encodeCheckedRow(kKey, 0, {QStringLiteral("a")})};
    std::vector<QList<QVariant>> values{{QStringLiteral("a")}};
    for (std::size_t i = 0; i < specs.size(); ++i) {
        values.push_back(rowValues(int(i) + 1, specs[i]));
        lines.push_back(ExportJournal::encodeCheckedRow(kKey, qint64(i) + 1, values.back()));
    }
    QByteArray bytes;
    for (const QByteArray& line : lines)
        bytes += line;

    // The damage, each on what the last left (at most 32 of them, so that
    // copies of copies do not make a journal that takes long to save).
    for (std::size_t at = damageAt; at + 6 <= size && at < damageAt + 32 * 6; at += 6) {
        const quint8 kind = data[at];
        const int total = bytes.size();
        int place = int((data[at + 1] | data[at + 2] << 8) % (total + 1));
        int length = 1 + (data[at + 3] | data[at + 4] << 8) % 600;
        const quint8 extra = data[at + 5];
        if (kind & 0x80) { // whole lines: from a line's start to another's
            const auto lineAfter = [&](int p) {
                const int end = bytes.indexOf('\n', qMax(0, p - 1));
                return end < 0 ? total : end + 1;
            };
            place = place == 0 ? 0 : lineAfter(place);
            length = lineAfter(qMin(total, place + length)) - place;
        }
        length = qMax(0, qMin(length, total - place));
        switch (kind % 7) {
        case 0: // deleted
            bytes.remove(place, length);
            break;
        case 1: // zeroed
            bytes.replace(place, length, QByteArray(length, '\0'));
            break;
        case 2: // written again elsewhere
            bytes.insert(int(std::size_t(extra) * std::size_t(total + 1) / 256), bytes.mid(place, length));
            break;
        case 3: { // noise put in
            quint32 state = 0x9e3779b9u ^ extra;
            QByteArray noise(qMin(length, 64), '\0');
            for (char& byte : noise)
                byte = char(next(&state));
            bytes.insert(place, noise);
            break;
        }
        case 4: // a bit flipped
            if (place < total)
                bytes[place] = char(bytes.at(place) ^ (1 << (extra % 8)));
            break;
        case 5: // cut
            bytes.truncate(place);
            break;
        case 6: { // rows of another export put in
            if (!described)
                break;
            QByteArray other;
            for (int n = 0; n < 1 + extra % 4; ++n)
                other += ExportJournal::encodeCheckedRow(kOtherKey, (extra + n) % qint64(lines.size()),
                                                         values[std::size_t(extra + n) % values.size()]);
            bytes.insert(place, other);
            break;
        }
        }
    }
    writeAll(folder + QStringLiteral("/sheet_1.csv"), bytes);

    // The truth: the lines written that lie whole in the journal (no line
    // holds the beginning of another: they do not overlap), the first copy
    // of each taken and the others found again; rows a workbook cannot
    // hold, the copies and every other byte beside it, in order. Lines of
    // the description's key, or where it tells none or none of them is
    // whole, of the key most whole lines carry (on a tie the first found).
    struct Truth
    {
        std::vector<bool> taken;
        QByteArray rest;
        qint64 copies = 0;
        qint64 asideBytes = 0; // of whole lines beside the workbook
        qint64 first = -1;     // where the first whole line lies
        bool any() const { return std::find(taken.begin(), taken.end(), true) != taken.end(); }
        qint64 whole() const { return std::count(taken.begin(), taken.end(), true) + copies; }
    };
    const auto truthOf = [&bytes, &values](const std::vector<QByteArray>& lines) {
        Truth t;
        t.taken.assign(lines.size(), false);
        int from = 0;
        for (int at = 0; at < bytes.size(); ++at) {
            std::size_t n = 0;
            while (n < lines.size()
                   && !(at + lines[n].size() <= bytes.size()
                        && std::memcmp(bytes.constData() + at, lines[n].constData(), std::size_t(lines[n].size()))
                            == 0))
                ++n;
            if (n == lines.size())
                continue;
            t.rest += bytes.mid(from, at - from);
            if (t.first < 0)
                t.first = at;
            const bool copy = t.taken[n];
            t.copies += copy ? 1 : 0;
            t.taken[n] = true;
            if (copy || heldRow(values[n])) {
                t.rest += lines[n];
                t.asideBytes += lines[n].size();
            }
            at += lines[n].size() - 1;
            from = at + 1;
        }
        t.rest += bytes.mid(from);
        return t;
    };
    Truth truth = truthOf(lines);
    if (!keyDescribed || !truth.any()) {
        std::vector<QByteArray> others;
        for (std::size_t n = 0; n < values.size(); ++n)
            others.push_back(ExportJournal::encodeCheckedRow(kOtherKey, qint64(n), values[n]));
        const Truth ofOthers = truthOf(others);
        if (ofOthers.whole() > truth.whole() || (ofOthers.any() && ofOthers.whole() == truth.whole()
                                                 && (!truth.any() || ofOthers.first < truth.first)))
            truth = ofOthers;
    }
    const std::vector<bool>& taken = truth.taken;
    const QByteArray& rest = truth.rest;
    const qint64 copies = truth.copies;
    const qint64 asideBytes = truth.asideBytes;
    qint64 dataRows = 0;
    qint64 held = 0;
    qint64 highest = 0;
    for (std::size_t n = 1; n < lines.size(); ++n) {
        if (!taken[n])
            continue;
        ++dataRows;
        highest = qint64(n);
        held += heldRow(values[n]) ? 1 : 0;
    }
    const qint64 missing = highest - dataRows;
    const qint64 damaged = rest.size() - asideBytes;

    const QStringList told = recover(name, naming, folder);
    const QStringList left = QDir(UnsavedRun::folder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    const QString text = told.join(QLatin1Char('\n'));
    if (shape == DataBeside) {
        // Saved as either kind, the other's journal would go unread.
        if (left.size() != 1 || readAll(folder + QStringLiteral("/sheet_1.csv")) != bytes
            || readAll(folder + QStringLiteral("/data")) != recorded)
            ZFuzz::fail(QStringLiteral("a folder of both kinds' journals was not kept as it was: ") + text);
        if (told.size() != 1 || !text.contains(QStringLiteral("is left where it is"))
            || QFileInfo::exists(workbookPath(name)))
            ZFuzz::fail(QStringLiteral("a folder of both kinds' journals kept untold, or saved: ") + text);
        return;
    }
    if (!left.isEmpty())
        ZFuzz::fail(QStringLiteral("the run was not saved: ") + text);
    if (text.contains(QStringLiteral("named it a recording")) != (shape == NamedRecording))
        ZFuzz::fail(QStringLiteral("a description of the other kind told wrongly: ") + text);
    // Without a key described and a whole row, the journal is one of an
    // earlier version's (read above).
    if (!keyDescribed && !truth.any()) {
        if (told.size() > 1 || readAll(restPath(name)).size() > bytes.size())
            ZFuzz::fail(QStringLiteral("a journal without a checked line or key: ") + text);
        return;
    }
    const qint64 saved = dataRows - held;
    if (told.size() != ((dataRows > 0 || !rest.isEmpty() || shape == NamedRecording) ? 1 : 0))
        ZFuzz::fail(QStringLiteral("%1 texts told for %2 rows: ").arg(told.size()).arg(dataRows) + text);

    // The workbook: the titles when whole, then each row saved, in order
    // (the sheet named after its file where no description names it).
    if (saved > 0) {
        const QVector<QStringList> cells
            = XlsxReadBack(workbookPath(name)).rows(described ? kSheet : QStringLiteral("sheet_1"));
        QVector<QStringList> expected{taken[0] ? QStringList{QStringLiteral("a")} : QStringList()};
        for (std::size_t n = 1; n < lines.size(); ++n) {
            if (taken[n] && !heldRow(values[n]))
                expected << XlsxReadBack::cellTexts(values[n]);
        }
        if (cells != expected)
            ZFuzz::fail(QStringLiteral("the workbook holds %1 rows, not the %2 written whole: %3")
                            .arg(cells.size())
                            .arg(expected.size())
                            .arg(text));
        if (!text.contains(QStringLiteral("with %1 row").arg(saved)))
            ZFuzz::fail(QStringLiteral("%1 rows saved, told otherwise: ").arg(saved) + text);
    } else if (QFileInfo::exists(workbookPath(name))) {
        ZFuzz::fail(QStringLiteral("a workbook without rows: ") + text);
    }
    if (readAll(restPath(name)) != rest)
        ZFuzz::fail(QStringLiteral("the rest file holds %1 bytes, not the %2 of the truth: %3")
                        .arg(readAll(restPath(name)).size())
                        .arg(rest.size())
                        .arg(text));
    const auto tells = [&text](const QString& what, qint64 n) {
        if (text.contains(what.arg(n)) != (n > 0))
            ZFuzz::fail(QStringLiteral("not told truly: \"%1\" of %2: ").arg(what).arg(n) + text);
    };
    tells(QStringLiteral("%1 byte(s) of it could not be read as rows"), damaged);
    tells(QStringLiteral("%1 row(s) written to it are missing"), missing);
    tells(QStringLiteral("%1 row(s) of it were found again"), copies);
    tells(QStringLiteral("%1 row(s) of it hold a text that a workbook cannot hold"), held);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    ZFuzz::initialise(argc, argv);
    ZPathLocal::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    clean();
    if (data[0] & 0x80)
        checked(data, size);
    else
        earlierVersion(data, size);
    clean();
    return 0;
}
