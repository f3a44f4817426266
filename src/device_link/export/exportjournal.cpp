#include "device_link/export/exportjournal.h"

#include "common/zlog.h"
#include "device_link/export/checkedrowreader.h"
#include "common/zpathlocal.h"
#include "device_link/export/exportrowreader.h"
#include "device_link/export/xlsxdocument.h"
#include "device_link/recording/restfile.h"
#include "device_link/recording/saveprogress.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRandomGenerator>
#include <QStorageInfo>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QString kSheetsKey = QStringLiteral("sheets");
// The key of the export's rows (eight hex digits): its journals are
// checked ones. An earlier version wrote none.
const QString kKeyKey = QStringLiteral("rowKey");
// The numbers of fields of each sheet's data rows: "<file>:<n>,<n>,..." (of
// an earlier version).
const QString kWidthsKey = QStringLiteral("widths");
// The title of the column that counts the nodes of a row, whose fields
// follow it (the node frames' sheets).
const QString kNodeCountTitle = QStringLiteral("nodeCount");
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
// Keys whose rows are counted at most: the export's and a few others'
// (rows of another export written into its journal); more are of damage
// that happened to check.
constexpr int kKeysCounted = 4096;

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

// The sheets of a run's description: "<file>:<name>".
QString sheetEntry(const QString& file, const QString& name)
{
    return file + QLatin1Char(':') + name;
}

} // namespace

QString ExportJournal::withCount(QString text, qint64 n)
{
    const QString shown = QString::number(JournalFile::pluralOf(n));
    const int at = text.indexOf(shown);
    if (n > std::numeric_limits<int>::max() && at >= 0)
        text.replace(at, shown.size(), QString::number(n));
    return text;
}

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
    key_ = QRandomGenerator::global()->generate();
    // The key is in the description before a row holds it.
    if (!run_.create(UnsavedRun::Kind::Export, targetName)
        || !run_.setList(kKeyKey, {QString::number(key_, 16).rightJustified(8, QLatin1Char('0'))})) {
        errorString_ = run_.errorString();
        run_.remove();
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
    const QByteArray titleLine = encodeCheckedRow(key_, 0, titleRow);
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
    const QByteArray line = encodeCheckedRow(key_, sheet->rows, values);
    count(&sheet->extent, values, line.size());
    if (!sheet->journal->append(line)) {
        setFailed(sheet->journal->errorString());
        return false;
    }
    return true;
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

bool ExportJournal::build(UnsavedRun& run, const std::vector<Source>& sheets, const Extent& extent,
                          QString* targetFile, qint64* rows, QString* error, QString* keptWorkbook,
                          const JournalFile::Progress& progress, Rest* rest, Held* held, Gaps* gaps)
{
    *rows = 0;
    // Without the room the workbook takes it cannot be made, and trying
    // would only take the time to find out.
    qint64 total = 0;
    for (const Source& sheet : sheets)
        total += sheet.journal->size();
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
    // Made again after an interrupted save, it is the same file.
    document.setCreated(run.startTime());
    // The steps' shares of the time a save takes (bench_save_progress): the
    // rows, the library's packing, the read-back, the sync and the rest.
    SaveProgress steps(progress, {kRowsShare, kPackingShare, kReadBackShare, kSyncShare, kPublishShare});
    const Room room = roomNeeded(extent);
    std::vector<Damage> damage;
    qint64 done = 0;
    // Every write of the library is checked: one that fails stops the save
    // with its reason.
    bool written = true;
    const auto write = [&](int row, const QList<QVariant>& values) {
        for (int i = 0; written && i < values.size(); ++i)
            written = document.write(row, i + 1, values.at(i));
    };
    for (const Source& sheet : sheets) {
        // The title row waits until a data row follows: a sheet of titles
        // only is left out.
        QList<QVariant> titles;
        bool added = false;
        const qint64 before = done;
        const bool whole = readSheet(
            sheet,
            [&](int row, const QList<QVariant>& values) {
                if (row == 1) {
                    titles = values;
                    return;
                }
                if (!added) {
                    added = true;
                    written = written && !document.addSheet(sheet.name).isEmpty();
                    write(1, titles);
                }
                write(row, values);
                ++*rows;
            },
            &damage, held,
            [&](qint64 read) {
                done = before + read;
                steps.step(0, done, total);
            },
            gaps);
        if (!whole) {
            *error = tr("%1 could not be read to its end").arg(QDir::toNativeSeparators(sheet.journal->fileName()));
            return false;
        }
        if (!written) {
            *error = document.errorString();
            zWarning().noquote() << "the workbook" << *targetFile << "is not made:" << *error;
            return false;
        }
        done = before + sheet.journal->size();
    }
    // Every byte is in the workbook or beside it before the run is marked
    // saved.
    RestFile restFile(run);
    if (!writeRest(damage, *held, &restFile, error))
        return false;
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
    UnsavedRun::Publication publication;
    publication.staged = document.stagingFileName();
    publication.target = *targetFile;
    publication.count = *rows;
    publication.rest = restFile.isEmpty() ? QString() : restFile.path();
    publication.heldRows = held->rows;
    publication.heldBytes = held->bytes;
    publication.notes = gapNotes(*gaps);
    if (!run.publish(&publication, error, steps.of(4))) {
        if (document.hasWholeStagingFile() && QFileInfo::exists(document.stagingFileName()))
            *keptWorkbook = document.stagingFileName();
        return false;
    }
    *targetFile = publication.target;
    rest->file = publication.restFile;
    rest->bytes = restFile.size();
    steps.finish();
    return true;
}

bool ExportJournal::readSheet(const Source& sheet, const std::function<void(int, const QList<QVariant>&)>& take,
                              std::vector<Damage>* damage, Held* held, const std::function<void(qint64)>& read,
                              Gaps* gaps)
{
    if (sheet.checked)
        return readCheckedSheet(sheet, take, damage, held, read, gaps);
    int row = 0;
    const auto keep = [&](qint64 offset, qint64 bytes) {
        if (offset == 0)
            row = 1; // the title row is not in the workbook
        if (!damage->empty() && damage->back().journal == sheet.journal
            && damage->back().offset + damage->back().bytes == offset)
            damage->back().bytes += bytes;
        else
            damage->push_back(Damage{sheet.journal, offset, bytes});
    };
    return forEachRow(
        sheet.journal,
        [&](const QList<QVariant>& values, qint64 offset, qint64 bytes) {
            if (row > 0 && !sheet.shape.fits(values))
                return false;
            if (!holdsRow(values)) {
                keep(offset, bytes);
                ++held->rows;
                held->bytes += bytes;
                return true;
            }
            take(++row, values);
            return true;
        },
        keep, read);
}

bool ExportJournal::holdsRow(const QList<QVariant>& values)
{
    for (const QVariant& value : values) {
        if (value.userType() == QMetaType::QString && !XlsxDocument::holdsText(value.toString()))
            return false;
    }
    return true;
}

ExportJournal::RowShape ExportJournal::RowShape::ofTitles(const QList<QVariant>& titles)
{
    RowShape shape;
    const int column = titles.indexOf(kNodeCountTitle);
    if (column >= 0 && column + 1 < titles.size()) {
        shape.countColumn = column;
        shape.nodeFields = titles.size() - column - 1;
    }
    return shape;
}

bool ExportJournal::RowShape::fits(const QList<QVariant>& values) const
{
    if (widths.contains(values.size()))
        return true;
    if (countColumn < 0 || values.size() <= countColumn || values.at(countColumn).userType() != QMetaType::Double)
        return false;
    const double count = values.at(countColumn).toDouble();
    return count >= 0 && count == std::floor(count)
        && double(values.size()) == double(countColumn + 1) + count * double(nodeFields);
}

bool ExportJournal::writeRest(const std::vector<Damage>& damage, const Held& held, RestFile* rest, QString* error)
{
    for (const Damage& range : damage) {
        if (!rest->add(*range.journal, range.offset, range.bytes, error))
            return false;
    }
    if (!rest->finish(error))
        return false;
    if (rest->size() > held.bytes)
        zWarning().noquote() << rest->size() - held.bytes << "bytes of the exported rows cannot be read as rows";
    if (held.rows > 0)
        zWarning().noquote() << held.rows << "exported rows hold a text that a workbook cannot hold as it is";
    return true;
}

QStringList ExportJournal::restNotes(const Rest& rest, const Held& held)
{
    QStringList notes;
    if (rest.file.isEmpty())
        return notes;
    if (rest.bytes > held.bytes)
        notes << RestFile::note(UnsavedRun::Kind::Export, rest.bytes - held.bytes, rest.file);
    if (held.rows > 0)
        notes << withCount(tr("%n row(s) of it hold a text that a workbook cannot hold as it is (a NUL character, "
                              "say) and are kept unchanged in %1.",
                              nullptr, JournalFile::pluralOf(held.rows)),
                           held.rows)
                     .arg(QDir::toNativeSeparators(rest.file));
    else if (held.bytes > 0)
        notes << tr("The rows kept unchanged beside the workbook are in %1.").arg(QDir::toNativeSeparators(rest.file));
    return notes;
}

QStringList ExportJournal::gapNotes(const Gaps& gaps)
{
    QStringList notes;
    if (gaps.missing > 0)
        notes << withCount(tr("%n row(s) written to it are missing (lost or damaged): the rows saved are numbered "
                              "without them.",
                              nullptr, JournalFile::pluralOf(gaps.missing)),
                           gaps.missing);
    if (gaps.repeated > 0)
        notes << withCount(tr("%n row(s) of it were found again after they were read: each row is saved once, and "
                              "the other copies are kept unchanged beside the workbook.",
                              nullptr, JournalFile::pluralOf(gaps.repeated)),
                           gaps.repeated);
    return notes;
}

bool ExportJournal::save(const QString& targetFile, QString* keptFile, const JournalFile::Progress& progress)
{
    keptFile->clear();
    notes_.clear();
    std::vector<Source> sheets;
    for (Sheet& sheet : sheets_) {
        Source source(sheet.name, sheet.journal.get());
        source.checked = true;
        source.key = key_;
        sheets.push_back(source);
    }
    QString error;
    QString keptWorkbook;
    Rest rest;
    Held held;
    Gaps gaps;
    QString target = targetFile;
    if (build(run_, sheets, extent(), &target, &savedRows_, &error, &keptWorkbook, progress, &rest, &held,
              &gaps)) {
        savedFileName_ = target;
        notes_ << gapNotes(gaps) << restNotes(rest, held);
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
                                  QStringList* notes, const JournalFile::Progress& progress)
{
    savedFile->clear();
    *rows = 0;
    error->clear();
    // The sheets of the description, then every sheet file it does not
    // name (its description lost, or not written after the sheet was made),
    // in the order they were made; an entry of a sheet's name that cannot
    // be read (a link that leads nowhere, a folder) is one too, and keeps
    // the run. An entry that names no file right inside the run's folder
    // (a path, "..") is none of the run's.
    QStringList files;
    QStringList names;
    const QStringList entries = run.list(kSheetsKey);
    for (const QString& entry : entries) {
        const int colon = entry.indexOf(QLatin1Char(':'));
        const QString file = entry.left(colon);
        if (colon <= 0 || files.contains(file))
            continue;
        if (QFileInfo(file).fileName() != file || file == QLatin1String(".") || file == QLatin1String("..")) {
            zWarning().noquote() << "the description of the export in" << run.path() << "names" << file
                                 << "as a sheet's file, which lies outside its folder; it is none of the export's";
            continue;
        }
        files << file;
        names << entry.mid(colon + 1);
    }
    QStringList found = QDir(run.path()).entryList({QStringLiteral("sheet_*.csv")}, QDir::AllEntries | QDir::System
                                                       | QDir::Hidden | QDir::NoDotAndDotDot);
    const auto number = [](const QString& file) { return file.mid(6, file.size() - 10).toInt(); };
    std::sort(found.begin(), found.end(),
              [&number](const QString& a, const QString& b) { return number(a) < number(b); });
    for (const QString& file : qAsConst(found)) {
        if (!files.contains(file)) {
            files << file;
            names << XlsxDocument::validSheetName(QFileInfo(file).completeBaseName(), names);
        }
    }
    // Each file is read once, whatever names lead to it: a sheet's file that
    // is a link to another's of the run holds no rows of its own.
    for (int i = files.size() - 1; i > 0; --i) {
        for (int j = 0; j < i; ++j) {
            if (JournalFile::isSameFile(run.filePath(files.at(i)), run.filePath(files.at(j)))) {
                zWarning().noquote() << "the sheet's file" << files.at(i) << "of the export in" << run.path()
                                     << "is" << files.at(j) << "again; it is read once";
                files.removeAt(i);
                names.removeAt(i);
                break;
            }
        }
    }
    // The numbers of fields each sheet's rows were written with.
    QHash<QString, QSet<int>> described;
    const QStringList widthEntries = run.list(kWidthsKey);
    for (const QString& entry : widthEntries) {
        const int colon = entry.indexOf(QLatin1Char(':'));
        QSet<int> widths;
        const QStringList numbers = entry.mid(colon + 1).split(QLatin1Char(','));
        for (const QString& text : numbers) {
            bool ok = false;
            const int width = text.toInt(&ok);
            if (ok && width > 0)
                widths << width;
        }
        if (colon > 0 && !widths.isEmpty())
            described.insert(entry.left(colon), widths);
    }

    // The key of checked journals: the description's, where a row of it
    // is found. Wherever the description gives none (lost, without the
    // key, or one that is no number) or its key finds no row (a digit of
    // it damaged), the journals tell it themselves: the key most rows whose
    // check holds carry (rows of another export put in are fewer, wherever
    // they stand). A journal none of whose rows checks is read as
    // an earlier version's, unless the description holds a key (whatever
    // its value): no earlier version wrote one, so none of its bytes is a
    // row then. What the description lacks tells nothing.
    std::optional<quint32> key;
    const QStringList keys = run.list(kKeyKey);
    bool keyKnown = false;
    if (keys.size() == 1) {
        const quint32 value = keys.first().toUInt(&keyKnown, 16);
        if (keyKnown)
            key = value;
    }
    if (key && !holdsRowOf(run, files, *key)) {
        zWarning().noquote() << "no row of the export in" << run.path() << "has the key its description tells ("
                             << keys.first() << "); the rows tell it";
        key.reset();
    }
    if (!key)
        key = keyOfMostRows(run, files);
    const bool keyDescribed = run.holds(kKeyKey);

    std::vector<std::unique_ptr<JournalFile>> journals;
    std::vector<Source> sheets;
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
        if (JournalFile::isMissing(path))
            continue; // a sheet of titles only, deleted
        auto journal = std::make_unique<JournalFile>();
        if (!journal->openExisting(path)) {
            // Never dropped unread: the run stays.
            *error = JournalFile::readFailureText(path, journal->errorString());
            return false;
        }
        auto plan = std::make_shared<Plan>();
        std::optional<quint32> found = key;
        const auto planned = [&](std::optional<quint32>* of) {
            return planSheet(journal.get(), of, plan.get(), [&steps, counted, journalBytes](qint64 read) {
                steps.step(0, counted + read, journalBytes);
            });
        };
        bool planRead = planned(&found);
        // No row of it checks, in a run of this version: all its bytes are
        // damage (read with a key no row holds, which tells no other sheet
        // the export's).
        const bool noRow = planRead && !found && keyDescribed;
        if (noRow) {
            found = quint32(0);
            planRead = planned(&found);
        }
        if (!planRead) {
            *error = tr("%1 could not be read to its end").arg(QDir::toNativeSeparators(path));
            return false;
        }
        if (found) {
            counted += journal->size();
            if (!noRow)
                key = found;
            if (plan->dataRows == 0 && !plan->damaged && plan->gaps.repeated == 0)
                continue; // titles only
            Source sheet(names.at(i), journal.get());
            sheet.checked = true;
            sheet.key = *found;
            sheet.plan = plan;
            *rows += plan->dataRows - plan->heldRows;
            extent.bytes += journal->size();
            extent.rows += plan->extent.rows;
            extent.cells += plan->extent.cells;
            extent.texts += plan->extent.texts;
            sheets.push_back(sheet);
            journals.push_back(std::move(journal));
            continue;
        }
        // No row of it checks: a journal of an earlier version, or one
        // that holds no whole row (read alike).
        // The titles (the first line), and how many data rows hold each
        // number of fields: all of them, and those with a text the workbook
        // cannot hold; and of those it holds, how many fit the node count
        // the titles name.
        Extent sheetExtent;
        int titleWidth = -1;
        RowShape titled;
        bool first = true;
        QHash<int, qint64> byWidth;
        QHash<int, qint64> heldByWidth;
        qint64 fitting = 0;
        bool sheetDamaged = false;
        const bool whole = forEachRow(
            journal.get(),
            [&](const QList<QVariant>& values, qint64, qint64) {
                count(&sheetExtent, values, 0);
                if (first) {
                    first = false;
                    titleWidth = values.size();
                    titled = RowShape::ofTitles(values);
                    return true;
                }
                ++byWidth[values.size()];
                if (!holdsRow(values))
                    ++heldByWidth[values.size()];
                else if (titled.fits(values))
                    ++fitting;
                return true;
            },
            [&](qint64, qint64) {
                first = false;
                sheetDamaged = true;
            },
            [&steps, counted, journalBytes](qint64 read) { steps.step(0, counted + read, journalBytes); });
        counted += journal->size();
        if (!whole) {
            *error = tr("%1 could not be read to its end").arg(QDir::toNativeSeparators(path));
            return false;
        }
        if (byWidth.isEmpty() && !sheetDamaged)
            continue; // titles only
        Source sheet(names.at(i), journal.get());
        qint64 dataRows = 0;
        const auto widths = described.constFind(files.at(i));
        if (widths != described.cend()) {
            sheet.shape.widths = *widths;
        } else if (titled.countColumn >= 0) {
            sheet.shape = titled;
            dataRows = fitting;
        } else {
            // Without the numbers written: a number that only one row
            // holds, other than the titles', comes of damage (a lost or an
            // added comma).
            for (auto it = byWidth.cbegin(); it != byWidth.cend(); ++it) {
                if (it.value() >= 2 || it.key() == titleWidth)
                    sheet.shape.widths << it.key();
            }
        }
        for (const int width : qAsConst(sheet.shape.widths))
            dataRows += byWidth.value(width) - heldByWidth.value(width);
        *rows += dataRows;
        extent.bytes += journal->size();
        extent.rows += sheetExtent.rows;
        extent.cells += sheetExtent.cells;
        extent.texts += sheetExtent.texts;
        sheets.push_back(sheet);
        journals.push_back(std::move(journal));
    }
    if (sheets.empty())
        return true;
    QDir().mkpath(ZPathLocal::kExportData);
    QString target = run.targetPath();
    Rest rest;
    Held held;
    if (*rows == 0) {
        // Nothing but damaged bytes and held rows: the run is saved as
        // their file.
        std::vector<Damage> damage;
        Gaps gaps;
        for (const Source& sheet : sheets) {
            if (!readSheet(sheet, [](int, const QList<QVariant>&) {}, &damage, &held, {}, &gaps)) {
                *error = tr("%1 could not be read to its end")
                             .arg(QDir::toNativeSeparators(sheet.journal->fileName()));
                return false;
            }
        }
        RestFile restFile(run);
        if (!writeRest(damage, held, &restFile, error))
            return false;
        UnsavedRun::Publication publication;
        publication.staged = restFile.path();
        publication.target = RestFile::nameBeside(target);
        publication.notes << (held.rows > 0 ? tr("A data export that was interrupted (the program ended without "
                                                 "saving it) held no row that a workbook can hold.")
                                            : tr("A data export that was interrupted (the program ended without "
                                                 "saving it) held no whole row."));
        publication.notes << gapNotes(gaps);
        publication.heldRows = held.rows;
        publication.heldBytes = held.bytes;
        if (!run.publish(&publication, error))
            return false;
        rest.file = publication.target;
        rest.bytes = restFile.size();
        if (notes)
            *notes << publication.notes;
    } else {
        QString keptWorkbook;
        Gaps gaps;
        if (!build(run, sheets, extent, &target, rows, error, &keptWorkbook, steps.of(1), &rest, &held, &gaps)) {
            *rows = 0;
            return false;
        }
        *savedFile = target;
        if (notes)
            *notes << gapNotes(gaps);
    }
    if (notes)
        *notes << restNotes(rest, held);
    return true;
}

QByteArray ExportJournal::encodeFields(const QList<QVariant>& values)
{
    QByteArray fields;
    for (int i = 0; i < values.size(); ++i) {
        if (i > 0)
            fields += ',';
        fields += encodeValue(values.at(i));
    }
    return fields;
}

QByteArray ExportJournal::encodeRow(const QList<QVariant>& values)
{
    return encodeFields(values) + "\r\n";
}

QByteArray ExportJournal::encodeCheckedRow(quint32 key, qint64 sequence, const QList<QVariant>& values)
{
    return CheckedRowReader::encode(key, sequence, encodeFields(values));
}

bool ExportJournal::walkChecked(JournalFile* journal, quint32 key,
                                const std::function<bool(Found found, const CheckedRowReader& row)>& take,
                                const std::function<void(qint64 offset, qint64 bytes)>& damaged,
                                const std::function<void(qint64 read)>& read)
{
    CheckedRowReader reader(journal);
    std::vector<bool> seen;
    qint64 highest = -1;
    qint64 reported = 0;
    for (;;) {
        const CheckedRowReader::Item item = reader.next();
        if (read && reader.read() != reported) {
            reported = reader.read();
            read(reported);
        }
        switch (item) {
        case CheckedRowReader::Item::Failed:
            return false;
        case CheckedRowReader::Item::End:
            return true;
        case CheckedRowReader::Item::Damage:
            damaged(reader.offset(), reader.bytes());
            break;
        case CheckedRowReader::Item::Row: {
            Found found = Found::Foreign;
            if (reader.key() == key) {
                const std::size_t n = std::size_t(reader.sequence());
                if (n >= seen.size())
                    seen.resize(n + 1);
                found = seen[n] ? Found::Copy : reader.sequence() < highest ? Found::Late : Found::InOrder;
                seen[n] = true;
                if (found == Found::InOrder)
                    highest = reader.sequence();
            }
            if (!take(found, reader))
                return false;
            break;
        }
        }
    }
}

bool ExportJournal::holdsRowOf(const UnsavedRun& run, const QStringList& files, quint32 key)
{
    for (const QString& file : files) {
        JournalFile journal;
        if (!journal.openExisting(run.filePath(file)))
            continue; // (told when the sheet is read)
        CheckedRowReader reader(&journal);
        for (CheckedRowReader::Item item = reader.next();
             item != CheckedRowReader::Item::End && item != CheckedRowReader::Item::Failed; item = reader.next()) {
            if (item == CheckedRowReader::Item::Row && reader.key() == key)
                return true;
        }
    }
    return false;
}

std::optional<quint32> ExportJournal::keyOfMostRows(const UnsavedRun& run, const QStringList& files)
{
    // The rows of each key (of the first kKeysCounted found: more come only
    // of damage that happened to check), and which was found first.
    struct Count
    {
        qint64 rows = 0;
        qint64 order = 0;
    };
    QHash<quint32, Count> counts;
    for (const QString& file : files) {
        const QString path = run.filePath(file);
        if (JournalFile::isMissing(path))
            continue;
        JournalFile journal;
        if (!journal.openExisting(path))
            continue; // (told when the sheet is read)
        CheckedRowReader reader(&journal);
        for (CheckedRowReader::Item item = reader.next();
             item != CheckedRowReader::Item::End && item != CheckedRowReader::Item::Failed; item = reader.next()) {
            if (item != CheckedRowReader::Item::Row)
                continue;
            auto found = counts.find(reader.key());
            if (found == counts.end()) {
                if (counts.size() >= kKeysCounted)
                    continue;
                found = counts.insert(reader.key(), Count{0, qint64(counts.size())});
            }
            ++found->rows;
        }
    }
    // The most rows; on a tie, the key found first.
    std::optional<quint32> key;
    Count best;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (!key || it->rows > best.rows || (it->rows == best.rows && it->order < best.order)) {
            key = it.key();
            best = *it;
        }
    }
    return key;
}

bool ExportJournal::planSheet(JournalFile* journal, std::optional<quint32>* key, Plan* plan,
                              const std::function<void(qint64)>& read)
{
    // Without a key, rows are looked for until one checks: its key is the
    // export's.
    if (!*key) {
        CheckedRowReader reader(journal);
        for (CheckedRowReader::Item item = reader.next(); !*key; item = reader.next()) {
            if (item == CheckedRowReader::Item::Failed)
                return false;
            if (item == CheckedRowReader::Item::End)
                return true;
            if (item == CheckedRowReader::Item::Row)
                *key = reader.key();
        }
    }
    qint64 highest = 0;
    const bool whole = walkChecked(
        journal, **key,
        [&](Found found, const CheckedRowReader& row) {
            switch (found) {
            case Found::Foreign:
                plan->damaged = true; // a row of another export
                return true;
            case Found::Copy:
                ++plan->gaps.repeated;
                return true;
            case Found::Late:
                plan->late.push_back(Plan::Late{row.sequence(), row.offset(), row.bytes()});
                break;
            case Found::InOrder:
                break;
            }
            highest = qMax(highest, row.sequence());
            count(&plan->extent, row.values(), row.bytes());
            if (row.sequence() > 0) {
                ++plan->dataRows;
                if (!holdsRow(row.values()))
                    ++plan->heldRows;
            }
            return true;
        },
        [plan](qint64, qint64) { plan->damaged = true; }, read);
    std::sort(plan->late.begin(), plan->late.end(),
              [](const Plan::Late& a, const Plan::Late& b) { return a.sequence < b.sequence; });
    plan->gaps.missing = highest - plan->dataRows;
    return whole;
}

bool ExportJournal::readCheckedSheet(const Source& sheet,
                                     const std::function<void(int, const QList<QVariant>&)>& take,
                                     std::vector<Damage>* damage, Held* held,
                                     const std::function<void(qint64)>& read, Gaps* gaps)
{
    // Without a first reading yet (the save at the export's end) it takes
    // the first half of the progress, the save's the second.
    std::shared_ptr<Plan> plan = sheet.plan;
    std::function<void(qint64)> readOn = read;
    if (!plan) {
        plan = std::make_shared<Plan>();
        std::optional<quint32> key = sheet.key;
        const qint64 size = sheet.journal->size();
        if (!planSheet(sheet.journal, &key, plan.get(), [&read](qint64 done) {
                if (read)
                    read(done / 2);
            }))
            return false;
        readOn = [&read, size](qint64 done) {
            if (read)
                read((size + done) / 2);
        };
    }
    if (gaps) {
        gaps->missing += plan->gaps.missing;
        gaps->repeated += plan->gaps.repeated;
    }
    const std::size_t firstDamage = damage->size();
    const auto keep = [&](qint64 offset, qint64 bytes) {
        if (damage->size() > firstDamage && damage->back().offset + damage->back().bytes == offset)
            damage->back().bytes += bytes;
        else
            damage->push_back(Damage{sheet.journal, offset, bytes});
    };
    // Rows go to take in the order of their sequence numbers: without the
    // titles (0), row 1 stays empty.
    int row = 0;
    const auto give = [&](qint64 sequence, const QList<QVariant>& values, qint64 offset, qint64 bytes) {
        if (!holdsRow(values)) {
            row = qMax(row, 1);
            keep(offset, bytes);
            ++held->rows;
            held->bytes += bytes;
            return;
        }
        if (row == 0 && sequence > 0)
            row = 1;
        take(++row, values);
    };
    // The rows found after a higher number were noted by the first
    // reading: each goes before the first row of a higher number.
    std::size_t late = 0;
    const auto giveLate = [&](qint64 before) {
        for (; late < plan->late.size() && plan->late[late].sequence < before; ++late) {
            const Plan::Late& found = plan->late[late];
            QList<QVariant> values;
            if (!CheckedRowReader::rowAt(sheet.journal, found.offset, found.bytes, &values))
                return false;
            give(found.sequence, values, found.offset, found.bytes);
        }
        return true;
    };
    const bool whole = walkChecked(
        sheet.journal, sheet.key,
        [&](Found found, const CheckedRowReader& line) {
            switch (found) {
            case Found::Copy: // set aside
                held->bytes += line.bytes();
                Q_FALLTHROUGH();
            case Found::Foreign:
                keep(line.offset(), line.bytes());
                return true;
            case Found::Late: // went before already
                return true;
            case Found::InOrder:
                break;
            }
            if (!giveLate(line.sequence()))
                return false;
            give(line.sequence(), line.values(), line.offset(), line.bytes());
            return true;
        },
        keep, readOn);
    if (!whole || !giveLate(std::numeric_limits<qint64>::max()))
        return false;
    // The rest file keeps the journal's order.
    std::sort(damage->begin() + std::ptrdiff_t(firstDamage), damage->end(),
              [](const Damage& a, const Damage& b) { return a.offset < b.offset; });
    return true;
}

bool ExportJournal::forEachRow(JournalFile* journal, const RowTaker& take,
                               const std::function<void(qint64 offset, qint64 bytes)>& damaged,
                               const std::function<void(qint64 read)>& read)
{
    ExportRowReader reader(journal);
    // Damage waits until the next row, so that adjacent damage is told once.
    qint64 damageOffset = 0;
    qint64 damageBytes = 0;
    const auto addDamage = [&](qint64 offset, qint64 bytes) {
        if (damageBytes > 0 && damageOffset + damageBytes == offset) {
            damageBytes += bytes;
            return;
        }
        if (damageBytes > 0 && damaged)
            damaged(damageOffset, damageBytes);
        damageOffset = offset;
        damageBytes = bytes;
    };
    const auto flush = [&] {
        if (damageBytes > 0 && damaged)
            damaged(damageOffset, damageBytes);
        damageBytes = 0;
    };
    qint64 reported = 0;
    for (;;) {
        const ExportRowReader::Item item = reader.next();
        if (read && reader.read() != reported) {
            reported = reader.read();
            read(reported);
        }
        switch (item) {
        case ExportRowReader::Item::End:
            flush();
            return true;
        case ExportRowReader::Item::Failed:
            flush();
            return false;
        case ExportRowReader::Item::Damage:
            addDamage(reader.offset(), reader.bytes());
            break;
        case ExportRowReader::Item::Row:
            flush();
            if (!take(reader.values(), reader.offset(), reader.bytes()))
                addDamage(reader.offset(), reader.bytes());
            break;
        }
    }
}

QList<QList<QVariant>> ExportJournal::decodeRows(QByteArray* text)
{
    QList<QList<QVariant>> rows;
    QList<QVariant> values;
    qint64 at = 0;
    qint64 end = 0;
    while (ExportRowReader::parseRow(text->constData(), text->size(), at, &end, &values)
           == ExportRowReader::Parse::Row) {
        rows << values;
        at = end;
    }
    text->remove(0, int(at));
    return rows;
}
