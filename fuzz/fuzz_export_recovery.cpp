// Saving an Excel export that a process left unsaved, from an arbitrary row
// journal. Its rows and damage tile the journal: each row a line of its own
// ending in CR LF that reads back alone as the same values, each run of
// damage ending at a line end or at the journal's end. The next start saves
// the export (a journal that can be read never keeps it), tells it once,
// puts no more data rows into the workbook than the journal holds, and
// keeps every damaged byte, in order, in the file beside the workbook.
//
// Input: byte 0 is n (up to 8), bytes 1 to n the numbers of fields of rows
// the export wrote (the run's description tells them; with none it tells
// none), the rest the sheet's journal as the process left it.
#include "fuzzsupport.h"

#include "common/zpathlocal.h"
#include "device_link/export/exportjournal.h"
#include "device_link/recording/journalfile.h"
#include "device_link/recording/unsavedrun.h"
#include "device_link/recording/unsavedrunrecovery.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>

namespace {

const QString kTarget = QStringLiteral("fuzz_20260101_120000.xlsx");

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

void clean()
{
    QDir(UnsavedRun::folder()).removeRecursively();
    QDir(ZPathLocal::kExportData).removeRecursively();
    QSettings().remove(QLatin1String(UnsavedRunRecovery::kToldKey));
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
    const int widths = qMin<int>(data[0] % 9, int(size) - 1);
    const QByteArray bytes = ZFuzz::bytes(data + 1 + widths, size - 1 - std::size_t(widths));
    clean();

    // The run as the export leaves it: its description, then the journal.
    QString folder;
    {
        ExportJournal journal;
        if (!journal.start(kTarget) || journal.addSheet(QStringLiteral("sheet"), {QStringLiteral("a")}).isEmpty())
            ZFuzz::fail(QStringLiteral("the export did not start: ") + journal.errorString());
        for (int i = 0; i < widths; ++i) {
            QList<QVariant> values;
            for (int field = 0; field < qMax(1, int(data[1 + i])); ++field)
                values << field;
            if (!journal.writeRow(QStringLiteral("sheet"), values))
                ZFuzz::fail(QStringLiteral("a row was not written: ") + journal.errorString());
        }
        folder = journal.keep();
    }
    const QString path = folder + QStringLiteral("/sheet_1.csv");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        ZFuzz::fail(QStringLiteral("cannot write the journal"));
    file.close();
    const std::vector<Item> items = itemsOf(path, bytes);

    const QStringList told = UnsavedRunRecovery::recoverAll();
    if (!QDir(UnsavedRun::folder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
        ZFuzz::fail(QStringLiteral("the run was not saved: ") + told.join(QLatin1Char('\n')));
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
    const QByteArray rest =
        readAll(ZPathLocal::kExportData + QStringLiteral("/fuzz_20260101_120000_unreadable.bin"));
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
    clean();
    return 0;
}
