#include "device_link/export/exportjournal.h"

#include "common/zlog.h"
#include "common/zpathlocal.h"
#include "device_link/export/xlsxdocument.h"
#include "device_link/recording/saveprogress.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStorageInfo>

#include <algorithm>

namespace {

const QString kSheetsKey = QStringLiteral("sheets");
constexpr qint64 kReadBlock = 1048576;
// Bytes of the XML of a sheet around the values' text, besides the digits
// of the row's number: a row's tags (which name it twice), a number cell's
// and a text cell's (a column of up to three letters in its place).
constexpr qint64 kRowTagBytes = 27;
constexpr qint64 kNumberTagBytes = 18;
constexpr qint64 kTextTagBytes = 39;
// For the workbook's fixed parts and the disks' own blocks.
constexpr qint64 kRoomMargin = 65536;
// The shares of a workbook's save (bench_save_progress): the rows, the
// packing, the read-back, the sync, and the move to its place.
constexpr double kRowsShare = 0.49;
constexpr double kPackingShare = 0.37;
constexpr double kReadBackShare = 0.11;
constexpr double kSyncShare = 0.02;
constexpr double kPublishShare = 0.01;
// The share of counting the rows of a journal left by another process.
constexpr double kCountShare = 0.35;

QByteArray encodeValue(const QVariant& value)
{
    const QVariant cell = XlsxDocument::cellValue(value);
    switch (cell.userType()) {
    case QMetaType::UnknownType:
        return QByteArray();
    case QMetaType::Bool:
        return cell.toBool() ? QByteArrayLiteral("TRUE") : QByteArrayLiteral("FALSE");
    case QMetaType::Double:
        // The shortest text that reads back as the same number.
        return QByteArray::number(cell.toDouble(), 'g', QLocale::FloatingPointShortest);
    default: {
        QByteArray text = cell.toString().toUtf8();
        text.replace('"', "\"\"");
        return '"' + text + '"';
    }
    }
}

QVariant decodeValue(const QByteArray& field, bool quoted)
{
    if (quoted)
        return QString::fromUtf8(field);
    if (field.isEmpty())
        return QVariant();
    if (field == "TRUE")
        return true;
    if (field == "FALSE")
        return false;
    bool ok = false;
    const double number = field.toDouble(&ok);
    if (ok)
        return number;
    return QString::fromUtf8(field);
}

// The sheets of a run's description: "<file>:<name>".
QString sheetEntry(const QString& file, const QString& name)
{
    return file + QLatin1Char(':') + name;
}

} // namespace

ExportJournal::~ExportJournal()
{
    if (run_.isValid())
        zWarning().noquote() << "the rows of an unsaved export stay in" << keep();
}

bool ExportJournal::start(const QString& targetName)
{
    remove();
    failed_ = false;
    errorString_.clear();
    nextFile_ = 1;
    if (!run_.create(UnsavedRun::Kind::Export, targetName)) {
        errorString_ = run_.errorString();
        return false;
    }
    return true;
}

void ExportJournal::setFailed(const QString& reason)
{
    if (failed_)
        return;
    failed_ = true;
    errorString_ = reason;
    zCritical().noquote() << "data export stopped, a write failed after" << rowCount() << "rows:" << reason;
}

ExportJournal::Sheet* ExportJournal::findSheet(const QString& name)
{
    for (Sheet& sheet : sheets_) {
        if (sheet.name == name)
            return &sheet;
    }
    return nullptr;
}

bool ExportJournal::writeDescription()
{
    QStringList entries;
    for (const Sheet& sheet : sheets_)
        entries << sheetEntry(sheet.file, sheet.name);
    if (run_.setList(kSheetsKey, entries))
        return true;
    setFailed(run_.errorString());
    return false;
}

QString ExportJournal::addSheet(const QString& name, const QStringList& titles)
{
    if (!run_.isValid() || failed_)
        return QString();
    QStringList names;
    for (const Sheet& sheet : sheets_)
        names << sheet.name;
    Sheet sheet;
    sheet.name = XlsxDocument::validSheetName(name, names);
    sheet.file = QStringLiteral("sheet_%1.csv").arg(nextFile_++);
    sheet.journal = std::make_unique<JournalFile>();
    if (!sheet.journal->create(run_.filePath(sheet.file))) {
        setFailed(sheet.journal->errorString());
        return QString();
    }
    QList<QVariant> titleRow;
    for (const QString& title : titles)
        titleRow << title;
    const QByteArray titleLine = encodeRow(titleRow);
    count(&sheet.extent, titleRow, titleLine.size());
    const bool written = sheet.journal->append(titleLine);
    const QString sheetName = sheet.name;
    sheets_.push_back(std::move(sheet));
    if (!written) {
        setFailed(sheets_.back().journal->errorString());
        return QString();
    }
    return writeDescription() ? sheetName : QString();
}

void ExportJournal::deleteSheet(const QString& name)
{
    for (auto it = sheets_.begin(); it != sheets_.end(); ++it) {
        if (it->name != name || it->rows > 0)
            continue;
        const QString path = run_.filePath(it->file);
        it->journal->close();
        sheets_.erase(it);
        QFile::remove(path);
        if (!failed_)
            writeDescription();
        return;
    }
}

bool ExportJournal::writeRow(const QString& name, const QList<QVariant>& values)
{
    if (failed_)
        return false;
    Sheet* sheet = findSheet(name);
    if (!sheet)
        return false;
    ++sheet->rows;
    const QByteArray line = encodeRow(values);
    count(&sheet->extent, values, line.size());
    if (sheet->journal->append(line))
        return true;
    setFailed(sheet->journal->errorString());
    return false;
}

qint64 ExportJournal::rowCount() const
{
    qint64 rows = 0;
    for (const Sheet& sheet : sheets_)
        rows += sheet.rows;
    return rows;
}

QStringList ExportJournal::files() const
{
    QStringList files;
    for (const Sheet& sheet : sheets_)
        files << run_.filePath(sheet.file);
    return files;
}

void ExportJournal::count(Extent* extent, const QList<QVariant>& values, qint64 bytes)
{
    extent->bytes += bytes;
    ++extent->rows;
    for (const QVariant& value : values) {
        const QVariant cell = XlsxDocument::cellValue(value);
        if (!cell.isValid())
            continue;
        ++extent->cells;
        if (cell.userType() == QMetaType::QString)
            ++extent->texts;
    }
}

ExportJournal::Room ExportJournal::roomNeeded(const Extent& extent)
{
    // Measured (bench_workbook_room): the library writes each sheet as XML
    // into the temporary folder, a row and a cell tag each with their place
    // around the value's text, and holds it there twice while it packs the
    // workbook; the packed workbook is about a seventh of the XML. Per
    // journal byte that is 11 to 28 times, after the width of the rows: the
    // room is reckoned from rows and cells, with a tenth more.
    const qint64 digits = QByteArray::number(qMax<qint64>(1, extent.rows)).size(); // of a row's number
    const qint64 xml = extent.rows * (kRowTagBytes + 2 * digits)
        + (extent.cells - extent.texts) * (kNumberTagBytes + digits) + extent.texts * (kTextTagBytes + digits)
        + extent.bytes;
    Room room;
    room.temporary = xml * 22 / 10 + kRoomMargin;
    room.workbook = xml / 6 + kRoomMargin;
    return room;
}

QString ExportJournal::roomShortage(const Extent& extent, const QString& stagingFolder)
{
    const Room room = roomNeeded(extent);
    const QString temporary = XlsxDocument::temporaryFolder();
    const QStorageInfo temporaryDisk(temporary);
    const QStorageInfo stagingDisk(stagingFolder);
    const auto megabytes = [](qint64 bytes) { return (bytes + 1048575) / 1048576; };
    const auto shortage = [&](const QString& folder, qint64 needed, qint64 free) {
        return tr("the disk holding %1 is too full: making the workbook takes about %2 MB there, %3 MB are free")
            .arg(QDir::toNativeSeparators(folder))
            .arg(megabytes(needed))
            .arg(free / 1048576);
    };
    const bool known = temporaryDisk.isValid() && temporaryDisk.isReady();
    const bool stagingKnown = stagingDisk.isValid() && stagingDisk.isReady();
    if (known && stagingKnown && temporaryDisk.rootPath() == stagingDisk.rootPath()
        && temporaryDisk.device() == stagingDisk.device()) {
        // One disk holds both.
        const qint64 needed = room.temporary + room.workbook;
        if (temporaryDisk.bytesAvailable() < needed)
            return shortage(temporary, needed, temporaryDisk.bytesAvailable());
        return QString();
    }
    if (known && temporaryDisk.bytesAvailable() < room.temporary)
        return shortage(temporary, room.temporary, temporaryDisk.bytesAvailable());
    if (stagingKnown && stagingDisk.bytesAvailable() < room.workbook)
        return shortage(stagingFolder, room.workbook, stagingDisk.bytesAvailable());
    return QString();
}

QString ExportJournal::roomShortage() const
{
    return roomShortage(extent(), run_.path());
}

ExportJournal::Extent ExportJournal::extent() const
{
    Extent all;
    for (const Sheet& sheet : sheets_) {
        all.bytes += sheet.extent.bytes;
        all.rows += sheet.extent.rows;
        all.cells += sheet.extent.cells;
        all.texts += sheet.extent.texts;
    }
    return all;
}

bool ExportJournal::build(UnsavedRun& run, const std::vector<std::pair<QString, JournalFile*>>& sheets,
                          const Extent& extent, QString* targetFile, qint64 rows, QString* error,
                          QString* keptWorkbook, const JournalFile::Progress& progress, bool cutLastLines)
{
    // Without the room the workbook takes it cannot be made, and trying
    // would only take the time to find out.
    qint64 total = 0;
    for (const auto& entry : sheets)
        total += entry.second->size();
    const QString shortage = roomShortage(extent, run.path());
    if (!shortage.isEmpty()) {
        *error = shortage;
        zWarning().noquote() << "the workbook" << *targetFile << "is not made:" << shortage;
        return false;
    }
    XlsxDocument document(run.path());
    if (!document.isValid()) {
        *error = document.errorString();
        return false;
    }
    // The steps' shares of the time a save takes (bench_save_progress): the
    // rows, the library's packing, the read-back, the sync and the rest.
    SaveProgress steps(progress, {kRowsShare, kPackingShare, kReadBackShare, kSyncShare, kPublishShare});
    const Room room = roomNeeded(extent);
    qint64 done = 0;
    for (const auto& entry : sheets) {
        JournalFile* journal = entry.second;
        // The title row waits until a data row follows: a sheet of titles
        // only is left out.
        QList<QVariant> titles;
        bool added = false;
        int row = 0;
        const qint64 before = done;
        forEachRow(
            journal,
            [&](const QList<QVariant>& values) {
                if (++row == 1) {
                    titles = values;
                    return;
                }
                if (!added) {
                    added = true;
                    document.addSheet(entry.first);
                    for (int i = 0; i < titles.size(); ++i)
                        document.write(1, i + 1, titles.at(i));
                }
                for (int i = 0; i < values.size(); ++i)
                    document.write(row, i + 1, values.at(i));
            },
            [&](qint64 read) {
                done = before + read;
                steps.step(0, done, total);
            },
            cutLastLines);
        done = before + journal->size();
    }
    // What the library packs and what the read-back unpacks, as reckoned
    // for the room (the estimates end each step's share, never more).
    const qint64 packed = qMax<qint64>(1, room.workbook - kRoomMargin);
    const qint64 unpacked = packed * 6;
    const qint64 size = document.complete([&steps, packed, unpacked](XlsxDocument::Phase phase, qint64 at, qint64 of) {
        switch (phase) {
        case XlsxDocument::Phase::Packing:
            steps.step(1, at, of > 0 ? of : packed);
            break;
        case XlsxDocument::Phase::ReadBack:
            steps.step(2, at, of > 0 ? of : unpacked);
            break;
        case XlsxDocument::Phase::Sync:
            steps.step(3, at, of);
            break;
        }
    });
    if (size < 0) {
        *error = document.errorString();
        return false;
    }
    steps.step(3, 1, 1);
    QString target = *targetFile;
    if (!run.publish(document.stagingFileName(), &target, rows, error, steps.of(4))) {
        if (document.hasWholeStagingFile() && QFileInfo::exists(document.stagingFileName()))
            *keptWorkbook = document.stagingFileName();
        return false;
    }
    *targetFile = target;
    steps.finish();
    return true;
}

bool ExportJournal::save(const QString& targetFile, QString* keptFile, const JournalFile::Progress& progress)
{
    keptFile->clear();
    std::vector<std::pair<QString, JournalFile*>> sheets;
    for (Sheet& sheet : sheets_)
        sheets.emplace_back(sheet.name, sheet.journal.get());
    QString error;
    QString keptWorkbook;
    QString target = targetFile;
    if (build(run_, sheets, extent(), &target, rowCount(), &error, &keptWorkbook, progress, false)) {
        savedFileName_ = target;
        return true;
    }
    errorString_ = error;
    *keptFile = keptWorkbook.isEmpty() ? files().join(QStringLiteral(", ")) : keptWorkbook;
    return false;
}

void ExportJournal::remove()
{
    for (Sheet& sheet : sheets_)
        sheet.journal->close();
    sheets_.clear();
    run_.remove();
}

QString ExportJournal::keep()
{
    const QString path = run_.path();
    qint64 pendingBytes = 0;
    for (Sheet& sheet : sheets_) {
        if (!sheet.journal->writePending())
            pendingBytes += sheet.journal->pending().size();
        sheet.journal->close();
    }
    if (pendingBytes > 0)
        zCritical().noquote() << pendingBytes << "bytes of exported rows did not fit on the disk and are lost";
    sheets_.clear();
    run_.release();
    return path;
}

bool ExportJournal::saveAbandoned(UnsavedRun& run, QString* savedFile, qint64* rows, QString* error,
                                  const JournalFile::Progress& progress)
{
    savedFile->clear();
    *rows = 0;
    error->clear();
    // The sheets of the description, then every sheet file it does not
    // name (its description lost, or not written after the sheet was made),
    // in the order they were made.
    QStringList files;
    QStringList names;
    const QStringList entries = run.list(kSheetsKey);
    for (const QString& entry : entries) {
        const int colon = entry.indexOf(QLatin1Char(':'));
        if (colon <= 0 || files.contains(entry.left(colon)))
            continue;
        files << entry.left(colon);
        names << entry.mid(colon + 1);
    }
    QStringList found = QDir(run.path()).entryList({QStringLiteral("sheet_*.csv")}, QDir::Files);
    const auto number = [](const QString& file) { return file.mid(6, file.size() - 10).toInt(); };
    std::sort(found.begin(), found.end(),
              [&number](const QString& a, const QString& b) { return number(a) < number(b); });
    for (const QString& file : qAsConst(found)) {
        if (!files.contains(file)) {
            files << file;
            names << XlsxDocument::validSheetName(QFileInfo(file).completeBaseName(), names);
        }
    }

    std::vector<std::unique_ptr<JournalFile>> journals;
    std::vector<std::pair<QString, JournalFile*>> sheets;
    Extent extent;
    // The rows are counted first (bench_save_progress: about a third of
    // the time), then the workbook is made.
    SaveProgress steps(progress, {kCountShare, 1.0 - kCountShare});
    qint64 journalBytes = 0;
    for (const QString& file : qAsConst(files))
        journalBytes += QFileInfo(run.filePath(file)).size();
    qint64 counted = 0;
    for (int i = 0; i < files.size(); ++i) {
        const QString path = run.filePath(files.at(i));
        if (!QFileInfo::exists(path))
            continue; // a sheet of titles only, deleted
        auto journal = std::make_unique<JournalFile>();
        if (!journal->openExisting(path)) {
            // Never dropped unread: the run stays.
            *error = tr("%1 cannot be read (%2)").arg(QDir::toNativeSeparators(path), journal->errorString());
            return false;
        }
        // Data rows: the lines after the title line.
        Extent sheetExtent;
        forEachRow(
            journal.get(), [&sheetExtent](const QList<QVariant>& values) { count(&sheetExtent, values, 0); },
            [&steps, counted, journalBytes](qint64 read) { steps.step(0, counted + read, journalBytes); }, true);
        counted += journal->size();
        const qint64 lines = sheetExtent.rows;
        if (lines < 2)
            continue;
        *rows += lines - 1;
        extent.bytes += journal->size();
        extent.rows += sheetExtent.rows;
        extent.cells += sheetExtent.cells;
        extent.texts += sheetExtent.texts;
        sheets.emplace_back(names.at(i), journal.get());
        journals.push_back(std::move(journal));
    }
    if (sheets.empty())
        return true;
    QDir().mkpath(ZPathLocal::kExportData);
    QString target = UnsavedRun::freeName(ZPathLocal::kExportData + QLatin1Char('/') + run.targetName());
    QString keptWorkbook;
    if (!build(run, sheets, extent, &target, *rows, error, &keptWorkbook, steps.of(1), true)) {
        *rows = 0;
        return false;
    }
    *savedFile = target;
    return true;
}

QByteArray ExportJournal::encodeRow(const QList<QVariant>& values)
{
    QByteArray line;
    for (int i = 0; i < values.size(); ++i) {
        if (i > 0)
            line += ',';
        line += encodeValue(values.at(i));
    }
    line += "\r\n";
    return line;
}

void ExportJournal::forEachRow(JournalFile* journal, const std::function<void(const QList<QVariant>&)>& take,
                               const std::function<void(qint64 read)>& read, bool cutLastLine)
{
    // Read a block at a time; a row cut by a block's end waits for the next.
    QByteArray text;
    const qint64 size = journal->size();
    for (qint64 offset = 0; offset < size;) {
        const qint64 wanted = qMin(kReadBlock, size - offset);
        const QByteArray block = journal->read(offset, wanted);
        if (block.isEmpty())
            break;
        offset += block.size();
        text += block;
        for (const QList<QVariant>& values : decodeRows(&text))
            take(values);
        if (read)
            read(offset);
    }
    if (!cutLastLine || text.isEmpty())
        return;
    // A row whose write was cut: its fields as far as they go (a text cut
    // inside its quotes closed), or its text.
    for (const char* end : {"\r\n", "\"\r\n"}) {
        QByteArray line = text + end;
        const QList<QList<QVariant>> rows = decodeRows(&line);
        if (!rows.isEmpty()) {
            take(rows.first());
            return;
        }
    }
    take({QString::fromUtf8(text)});
}

QList<QList<QVariant>> ExportJournal::decodeRows(QByteArray* text)
{
    QList<QList<QVariant>> rows;
    const char* const data = text->constData();
    const int size = text->size();
    int consumed = 0; // where the next line begins
    int at = 0;
    QList<QVariant> row;
    QByteArray field;
    bool quoted = false;
    while (at < size) {
        const char c = data[at];
        if (c == '"' && field.isEmpty() && !quoted) {
            // A quoted field: up to the quote that is not doubled.
            quoted = true;
            int end = at + 1;
            bool closed = false;
            while (end < size) {
                if (data[end] == '"') {
                    if (end + 1 < size && data[end + 1] == '"') {
                        field += '"';
                        end += 2;
                        continue;
                    }
                    if (end + 1 == size)
                        break; // the next block tells whether a quote follows
                    closed = true;
                    break;
                }
                field += data[end++];
            }
            if (!closed)
                break; // the line goes on in text to come
            at = end + 1;
            continue;
        }
        if (c == ',') {
            row << decodeValue(field, quoted);
            field.clear();
            quoted = false;
            ++at;
            continue;
        }
        if (c == '\r' && !quoted) {
            ++at;
            continue;
        }
        if (c == '\n') {
            row << decodeValue(field, quoted);
            rows << row;
            row.clear();
            field.clear();
            quoted = false;
            consumed = ++at;
            continue;
        }
        if (c != '\r')
            field += c;
        ++at;
    }
    text->remove(0, consumed);
    return rows;
}
