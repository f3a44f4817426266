/*
 * Builds a workbook with libxlsxwriter in a staging file, then proves that file before reporting
 * it good. Sheets are named and selected first, and write() sends cells to the selected one; the
 * cells of a sheet's first row wait in memory, and a cell of another row, or complete(), moves the
 * sheet into the library's workbook. From then on rows must come in ascending order, because the
 * library works in constant memory and keeps just the current row. complete() ends the writing: it
 * closes the workbook, compares the rows and cells in the file with those counted in writeCell(),
 * and syncs it to disk.
 */
#include "device_link/export/xlsxdocument.h"

#include "common/zlog.h"
#include "common/zpathlocal.h"
#include "device_link/export/ziparchivecheck.h"
#include "device_link/recording/journalfile.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTime>
#include <QUuid>

#include <xlsxwriter.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// The one-byte types count as numbers here, so a char 'A' becomes 65, while a QChar is not listed
// and goes as text. Bool is missing because cellValue() has dealt with it before asking.
bool isNumber(int type)
{
    switch (type) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// A text as the library gets it: it writes control characters as escapes
// ("_x0001_"), so an underscore that begins what reads as one is escaped
// itself, lengthening the text by six characters.
QString escaped(const QString& text)
{
    // The lookahead leaves the text after the underscore unconsumed, so an underscore that closes
    // one such sequence and opens the next is escaped too. "_x0041_" (7 characters) becomes
    // "_x005F_x0041_" (13).
    static const QRegularExpression escapeLike(QStringLiteral("_(?=x[0-9A-Fa-f]{4}_)"));
    QString written = text;
    if (written.contains(QLatin1String("_x")))
        written.replace(escapeLike, QStringLiteral("_x005F_"));
    return written;
}

} // namespace

QString XlsxDocument::temporaryFolder()
{
    return ZPathLocal::kTemp.isEmpty() ? QDir::tempPath() : ZPathLocal::kTemp;
}

XlsxDocument::XlsxDocument(const QString& stagingFolder)
{
    const QString folder = temporaryFolder();
    temporaryFolder_ = QFile::encodeName(folder);
    // The random name keeps documents staged in the same folder at the same time apart. Without a
    // staging folder the file goes to the temporary folder.
    stagingFileName_ = QDir(stagingFolder.isEmpty() ? folder : stagingFolder).filePath(
        QStringLiteral("export_%1.xlsx").arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));
    lxw_workbook_options options = {};
    // Each row is flushed to a temporary file once a later row begins, so memory stays flat
    // however long the sheet is, but a row that was left cannot be written again. Those files lie
    // in tmpdir, which may be on another disk than the staging file; verifyStagingFile() looks at
    // both when it explains a failure.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = temporaryFolder_.data();
    options.use_zip64 = LXW_FALSE;
    workbook_ = workbook_new_opt(QFile::encodeName(stagingFileName_).constData(), &options);
    if (!workbook_)
        errorString_ = QStringLiteral("the workbook could not be made");
}

void XlsxDocument::setCreated(const QDateTime& time)
{
    if (!workbook_ || !time.isValid())
        return;
    lxw_doc_properties properties = {};
    properties.created = time_t(time.toSecsSinceEpoch());
    workbook_set_properties(workbook_, &properties);
}

// workbook_ is null once complete() has closed the workbook, since workbook_close() frees it, so
// it is not freed twice. A staging file that complete() finished stays on the disk.
XlsxDocument::~XlsxDocument()
{
    // Never saved: nothing was written to the staging file yet.
    if (workbook_)
        lxw_workbook_free(workbook_);
}

XlsxDocument::Sheet* XlsxDocument::findSheet(const QString& name)
{
    for (const auto& sheet : sheets_) {
        if (sheet->name == name)
            return sheet.get();
    }
    return nullptr;
}

// Makes a name Excel accepts and that no entry of names has yet. Forbidden characters become
// underscores and the length is cut first, so that the comparison sees the name as it would be
// written.
QString XlsxDocument::validSheetName(const QString& name, const QStringList& names)
{
    QString base = name;
    for (QChar& c : base) {
        if (QStringLiteral("[]:*?/\\").contains(c))
            c = QLatin1Char('_');
    }
    if (base.startsWith(QLatin1Char('\'')))
        base[0] = QLatin1Char('_');
    if (base.endsWith(QLatin1Char('\'')))
        base[base.size() - 1] = QLatin1Char('_');
    if (base.isEmpty())
        base = QStringLiteral("Sheet");
    base.truncate(kMaxSheetNameLength);

    // Excel takes "Data" and "data" for the same sheet name, so with "data" present "Data" becomes
    // "Data_2".
    auto taken = [&names](const QString& candidate) {
        return names.contains(candidate, Qt::CaseInsensitive);
    };
    QString candidate = base;
    for (int n = 2; taken(candidate); ++n) {
        const QString suffix = QStringLiteral("_%1").arg(n);
        // The base gives way to the suffix, not the other way round: with a limit of 31, a taken
        // name of 31 characters keeps its first 29 and gets "_2".
        candidate = base.left(kMaxSheetNameLength - suffix.size()) + suffix;
    }
    return candidate;
}

// Returns the name the sheet really got, which may differ from the one asked for; selectSheet()
// and deleteSheet() compare exactly and need this one. The new sheet is selected at once. An empty
// result means there is no open workbook.
QString XlsxDocument::addSheet(const QString& name)
{
    if (!workbook_)
        return QString();
    auto sheet = std::make_unique<Sheet>();
    sheet->name = validSheetName(name, sheetNames());
    selected_ = sheet.get();
    sheets_.push_back(std::move(sheet));
    return selected_->name;
}

// An unknown name leaves the previous selection in place. The first test spares the search when
// rows keep going to the same sheet.
bool XlsxDocument::selectSheet(const QString& name)
{
    if (selected_ && selected_->name == name)
        return true;
    Sheet* sheet = findSheet(name);
    if (!sheet)
        return false;
    selected_ = sheet;
    return true;
}

// Works as long as the sheet's cells are still pending, that is, while at most one row was written
// to it. Deleting the selected sheet leaves none selected, and write() fails until another is
// selected or added.
bool XlsxDocument::deleteSheet(const QString& name)
{
    for (auto it = sheets_.begin(); it != sheets_.end(); ++it) {
        if ((*it)->name != name)
            continue;
        if ((*it)->worksheet)
            return false; // rows of it are in the workbook already
        if (selected_ == it->get())
            selected_ = nullptr;
        sheets_.erase(it);
        return true;
    }
    return false;
}

QStringList XlsxDocument::sheetNames() const
{
    QStringList names;
    for (const auto& sheet : sheets_)
        names << sheet->name;
    return names;
}

// Adds the sheet to the library's workbook and replays its held cells. Sheets therefore stand in
// the workbook in the order they get here, not in the order of addSheet().
bool XlsxDocument::materialize(Sheet& sheet)
{
    if (sheet.worksheet)
        return true;
    const QByteArray name = sheet.name.toUtf8();
    sheet.worksheet = workbook_add_worksheet(workbook_, name.constData());
    if (!sheet.worksheet) {
        errorString_ = QStringLiteral("the sheet %1 could not be added").arg(sheet.name);
        return false;
    }
    // The plain pointer stays valid because deleteSheet() refuses a sheet that has a worksheet.
    // The position in this list is the sheet's number in the archive, which the read-back relies
    // on.
    materialized_.push_back(&sheet);
    bool ok = true;
    // writeCell() stands before ok, so the remaining cells are still written after one has failed.
    for (const Cell& cell : qAsConst(sheet.pending))
        ok = writeCell(sheet, cell.row, cell.column, cell.value) && ok;
    sheet.pending.clear();
    sheet.pending.squeeze();
    return ok;
}

// Row and column count from 1. The text is checked before the cell may be held back, so a value
// that cannot be stored is refused in the call that brings it and not later, when the sheet is
// materialized.
bool XlsxDocument::write(int row, int column, const QVariant& value)
{
    if (!workbook_ || !selected_ || row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns) {
        errorString_ = tr("row %1, column %2 lies outside a sheet").arg(row).arg(column);
        return false;
    }
    const QVariant cell = cellValue(value);
    if (cell.userType() == QMetaType::QString && !holdsText(cell.toString())) {
        errorString_ = tr("row %1 of the sheet %2 holds a text that a workbook cannot hold as it is")
                           .arg(row)
                           .arg(selected_->name);
        return false;
    }
    Sheet& sheet = *selected_;
    if (!sheet.worksheet) {
        // With a heading in row 1, its cells all wait here; the first cell of row 2 materializes
        // the sheet, which writes the heading, and is then written directly.
        if (sheet.pending.isEmpty() || row == sheet.pendingRow) {
            sheet.pendingRow = row;
            sheet.pending.append(Cell{row, column, value});
            return true;
        }
        if (!materialize(sheet))
            return false;
    }
    return writeCell(sheet, row, column, value);
}

// Reduces a value to one of four forms, which writeCell() relies on: invalid, bool, finite double
// or text. Texts longer than a cell may hold are cut.
QVariant XlsxDocument::cellValue(const QVariant& value)
{
    if (!value.isValid())
        return QVariant();
    const int type = value.userType();
    QString text;
    if (type == QMetaType::Bool)
        return value.toBool();
    if (isNumber(type)) {
        // A double, and a spreadsheet's number, holds every whole number
        // up to 2^53; one beyond it goes as the text of its exact digits.
        if (type == QMetaType::ULongLong || type == QMetaType::ULong) {
            // Signed and unsigned types are tested apart, as a large unsigned value would turn
            // negative as a qlonglong. 9007199254740993 goes as text, since a double would make it
            // 9007199254740992.
            const qulonglong whole = value.toULongLong();
            if (whole > qulonglong(kLargestExactWhole))
                return QString::number(whole);
        } else if (type == QMetaType::LongLong || type == QMetaType::Long) {
            const qlonglong whole = value.toLongLong();
            if (whole > kLargestExactWhole || whole < -kLargestExactWhole)
                return QString::number(whole);
        }
        const double number = value.toDouble();
        if (std::isfinite(number))
            return number;
        text = value.toString(); // Excel has no infinities or NaN
    } else if (type == QMetaType::QDateTime) {
        // Cells are written without a format, under which a date number would show as a bare
        // number, so dates and times go as ISO text. An invalid one gives an empty text and thus a
        // blank cell.
        text = value.toDateTime().toString(Qt::ISODateWithMs);
    } else if (type == QMetaType::QDate) {
        text = value.toDate().toString(Qt::ISODate);
    } else if (type == QMetaType::QTime) {
        text = value.toTime().toString(Qt::ISODateWithMs);
    } else {
        text = value.toString();
    }
    text.truncate(kMaxStringLength);
    return text;
}

// Tells whether a text comes back from the workbook as it went in. The length must also fit after
// escaping: a text of exactly the longest length with one "_x0041_" in it grows by six and is
// refused.
bool XlsxDocument::holdsText(const QString& text)
{
    if (text.size() > kMaxStringLength
        || (text.contains(QLatin1String("_x")) && escaped(text).size() > kMaxStringLength))
        return false;
    const int size = text.size();
    for (int i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        // A NUL would end the C string handed to the library, and XML allows neither it nor U+FFFE
        // and U+FFFF.
        if (c.isNull() || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF)
            return false;
        // Skipping the low half of a proper pair keeps the next round from taking it for a lone
        // surrogate.
        if (c.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return false;
    }
    return true;
}

bool XlsxDocument::writeCell(Sheet& sheet, int row, int column, const QVariant& value)
{
    lxw_worksheet* const worksheet = sheet.worksheet;
    // The library counts rows and columns from 0.
    const lxw_row_t r = lxw_row_t(row - 1);
    const lxw_col_t c = lxw_col_t(column - 1);
    const QVariant cell = cellValue(value);
    // An empty text is a blank cell, which the workbook leaves out: it is
    // neither written nor counted.
    if (!cell.isValid() || (cell.userType() == QMetaType::QString && cell.toString().isEmpty()))
        return true;
    lxw_error error = LXW_NO_ERROR;
    switch (cell.userType()) {
    case QMetaType::Bool:
        error = worksheet_write_boolean(worksheet, r, c, cell.toBool() ? 1 : 0, nullptr);
        break;
    case QMetaType::Double:
        error = worksheet_write_number(worksheet, r, c, cell.toDouble(), nullptr);
        break;
    default:
        error = worksheet_write_string(worksheet, r, c, escaped(cell.toString()).toUtf8().constData(), nullptr);
        break;
    }
    if (error != LXW_NO_ERROR) {
        errorString_ = tr("row %1 of the sheet %2 could not be written (%3)")
                           .arg(row)
                           .arg(sheet.name, QString::fromUtf8(lxw_strerror(error)));
        return false;
    }
    // What the library took, counted for the read-back.
    if (row != sheet.lastRow) {
        // Comparing with the last row alone is enough because rows ascend. Each accepted write
        // counts as a cell, so a cell must be written once only, or the read-back would find fewer
        // than counted. A row of nothing but blanks is not counted.
        sheet.lastRow = row;
        ++sheet.rows;
    }
    ++sheet.cells;
    return true;
}

// Returns the size of the staging file, or -1 with errorString_ set. It can be called once: the
// workbook and its sheets are gone afterwards, whatever the result. A failure after the closing
// removes the staging file.
qint64 XlsxDocument::complete(const std::function<void(Phase, qint64 done, qint64 total)>& progress)
{
    stagingWhole_ = false;
    if (!workbook_) {
        errorString_ = QStringLiteral("the workbook is closed");
        return -1;
    }
    bool materialized = true;
    // Sheets with at most one row get into the workbook only now, behind those that have more: if
    // A holds just a heading and B two rows, B is sheet1.xml and A sheet2.xml.
    for (const auto& sheet : sheets_)
        materialized = materialize(*sheet) && materialized;
    // Taken before the sheets are cleared below; entry k - 1 belongs to sheet<k>.xml.
    written_.clear();
    for (const Sheet* sheet : materialized_)
        written_.push_back(Written{sheet->name, sheet->rows, sheet->cells});
    if (progress)
        progress(Phase::Packing, 0, 1);
    lxw_error error = LXW_NO_ERROR;
    {
        // The library tells nothing while it packs: how far it is shows in
        // the size of the staging file, looked at meanwhile.
        std::mutex mutex;
        std::condition_variable wake;
        bool packed = false;
        std::thread watch;
        if (progress) {
            // progress runs on this thread while the caller is busy in workbook_close(), so the
            // callback must bear being called from another thread. A total of 0 stands for a size
            // not known yet. The thread is joined before the next call of progress, so calls do
            // not overlap.
            watch = std::thread([&] {
                std::unique_lock<std::mutex> lock(mutex);
                while (!wake.wait_for(lock, std::chrono::milliseconds(200), [&packed] { return packed; }))
                    progress(Phase::Packing, QFileInfo(stagingFileName_).size(), 0);
            });
        }
        error = workbook_close(workbook_);
        if (watch.joinable()) {
            {
                // Set under the lock, so that the change cannot fall between the watcher's test of
                // packed and its going to sleep, which would cost another full wait.
                std::lock_guard<std::mutex> lock(mutex);
                packed = true;
            }
            wake.notify_all();
            watch.join();
        }
    }
    // workbook_close() frees the workbook even when it fails, so the pointer must not be used
    // again.
    workbook_ = nullptr;
    sheets_.clear();
    materialized_.clear();
    selected_ = nullptr;
    if (error != LXW_NO_ERROR) {
        errorString_ = JournalFile::writeFailureText(stagingFileName_, QString::fromUtf8(lxw_strerror(error)));
        QFile::remove(stagingFileName_);
        return -1;
    }
    // Looked at only after the closing, which was needed anyway to release the workbook.
    if (!materialized) { // a write of the library failed (errorString tells)
        QFile::remove(stagingFileName_);
        return -1;
    }
    if (progress)
        progress(Phase::Packing, 1, 1);
    // The lambda refers to this call's progress, so it is dropped again right after the read-back.
    if (progress)
        readBackProgress_ = [&progress](qint64 done, qint64 total) { progress(Phase::ReadBack, done, total); };
    const bool whole = verifyStagingFile();
    readBackProgress_ = nullptr;
    if (!whole) {
        QFile::remove(stagingFileName_);
        return -1;
    }
    // On the disk before it takes its name: a power loss soon after the
    // save must not leave an empty workbook under it.
    if (progress)
        progress(Phase::Sync, 0, 1);
    QFile staging(stagingFileName_);
    // ReadWrite keeps the content, where WriteOnly alone would truncate the file; Windows flushes
    // only a handle that may write.
    if (!staging.open(QIODevice::ReadWrite) || !JournalFile::sync(staging)) {
        errorString_ = JournalFile::writeFailureText(stagingFileName_, staging.errorString(), staging.error());
        QFile::remove(stagingFileName_);
        return -1;
    }
    if (progress)
        progress(Phase::Sync, 1, 1);
    stagingWhole_ = true;
    return staging.size();
}

namespace {

// Counts the places of needle in a stream of blocks, also across them.
class Counter
{
public:
    explicit Counter(const char* needle)
        : needle_(needle)
    {
    }
    // Puts the tail of the last block before the new one. The tail is one byte shorter than the
    // needle, so it never holds a whole match that was counted already: for "<c ", a block ending
    // in "<c" and one starting with " r" give one match. The needle must not be able to overlap
    // itself, or the count would depend on where blocks are cut.
    void feed(const char* data, int size)
    {
        const int n = int(needle_.size());
        QByteArray window = carry_ + QByteArray::fromRawData(data, size);
        int at = 0;
        while ((at = window.indexOf(needle_, at)) >= 0) {
            ++count_;
            at += n;
        }
        carry_ = window.right(n - 1);
    }
    qint64 count() const { return count_; }

private:
    QByteArray needle_;
    QByteArray carry_;
    qint64 count_ = 0;
};

} // namespace

// Reads the whole archive back and compares each sheet's rows and cells with written_, since
// workbook_close() reporting success does not prove that the bytes arrived.
bool XlsxDocument::verifyStagingFile()
{
    const auto notWhole = [this](const QString& what) {
        zWarning().noquote() << "the workbook" << stagingFileName_ << "is not whole:" << what;
        // Every write the library was given was taken: a disk that is full
        // under its own writes (the temporary folder, where it writes the
        // sheets, or the folder of the workbook) is told as such; else what
        // the read-back found.
        const QString temporary = temporaryFolder();
        const QString staging = QFileInfo(stagingFileName_).absolutePath();
        const bool temporaryFull = JournalFile::isDiskFull(temporary);
        if (temporaryFull || JournalFile::isDiskFull(staging)) {
            const QStorageInfo disk(temporaryFull ? temporary : staging);
            errorString_ = tr("the disk holding %1 ran full while the workbook was made (%2 MB are free now)")
                               .arg(QDir::toNativeSeparators(temporaryFull ? temporary : staging))
                               .arg(disk.bytesAvailable() / 1048576);
        } else {
            errorString_ = tr("the workbook made in %1 is not whole (%2)")
                               .arg(QDir::toNativeSeparators(staging), what);
        }
        return false;
    };

    // The rows and cells of each sheet of the library's workbook
    // ("xl/worksheets/sheet<k>.xml"), counted as the archive is read.
    struct SheetCount
    {
        // The space after the tag name keeps "<cols>" and "<col " from counting as cells. A "<" in
        // a cell's text is escaped in XML, so texts cannot add matches. Each sheet has its own
        // counters, and thus its own carried tail.
        Counter rows{"<row "};
        Counter cells{"<c "};
        bool seen = false;
    };
    std::vector<SheetCount> counts(written_.size());
    static const QByteArray kSheetPrefix("xl/worksheets/sheet");
    // Gives the index into written_, or -1 for an entry that is no counted sheet:
    // "xl/worksheets/sheet12.xml" yields 11 if there are at least 12 sheets.
    const auto sheetOf = [this](const QByteArray& name) {
        if (!name.startsWith(kSheetPrefix) || !name.endsWith(".xml"))
            return -1;
        bool ok = false;
        const int k = name.mid(kSheetPrefix.size(), name.size() - kSheetPrefix.size() - 4).toInt(&ok);
        return ok && k >= 1 && k <= int(written_.size()) ? k - 1 : -1;
    };
    ZipArchiveCheck archive;
    qint64 unpacked = 0;
    qint64 told = 0;
    archive.setContentReader([this, &counts, &sheetOf, &unpacked, &told](const QByteArray& name, const char* data,
                                                                       int size) {
        unpacked += size;
        if (readBackProgress_ && unpacked - told >= kCopyBlockSize) {
            told = unpacked;
            readBackProgress_(unpacked, 0);
        }
        const int sheet = sheetOf(name);
        if (sheet < 0)
            return;
        SheetCount& count = counts[std::size_t(sheet)];
        count.rows.feed(data, size);
        count.cells.feed(data, size);
        count.seen = true;
    });
    if (!archive.check(stagingFileName_))
        return notWhole(archive.errorString());
    for (std::size_t i = 0; i < counts.size(); ++i) {
        const Written& expected = written_.at(i);
        const SheetCount& count = counts.at(i);
        // A sheet without rows expects 0 and 0, which a missing one would match as well; seen
        // tells them apart.
        if (!count.seen)
            return notWhole(QStringLiteral("sheet %1 is missing").arg(expected.name));
        if (count.rows.count() != expected.rows || count.cells.count() != expected.cells)
            return notWhole(QStringLiteral("sheet %1 holds %2 rows and %3 cells of %4 and %5")
                                .arg(expected.name)
                                .arg(count.rows.count())
                                .arg(count.cells.count())
                                .arg(expected.rows)
                                .arg(expected.cells));
    }
    return true;
}
