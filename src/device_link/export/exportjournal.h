#pragma once

#include "device_link/recording/journalfile.h"
#include "device_link/recording/unsavedrun.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class XlsxDocument;

// The rows of a running export, kept on disk until the workbook is made:
// one CSV file per sheet ("sheet_<n>.csv", its first line the titles) in
// the export's run folder (UnsavedRun), each row written as it comes, so
// that a crash or a kill leaves them for the next start. The files open in
// any spreadsheet program: numbers stand as numbers, TRUE and FALSE as
// booleans, texts in quotes, an empty field for no value. The workbook is
// made from them when the export ends (or at the next start).
//
// Not thread-safe: the caller serialises every call.
class ExportJournal
{
    Q_DECLARE_TR_FUNCTIONS(ExportJournal)
public:
    ExportJournal() = default;
    // A journal that was neither removed nor kept stays for the next start.
    ~ExportJournal();
    ExportJournal(const ExportJournal&) = delete;
    ExportJournal& operator=(const ExportJournal&) = delete;

    // Makes the run folder of an export to be saved as targetName (a file
    // name without folder); false with errorString when it cannot.
    bool start(const QString& targetName);
    bool isOpen() const { return run_.isValid(); }

    // Adds a sheet with its title row under a name Excel takes that no
    // other sheet of the journal has (XlsxDocument::validSheetName); the name, or an
    // empty text when it cannot be added (a write failed).
    QString addSheet(const QString& name, const QStringList& titles);
    // Removes a sheet that holds only its title row.
    void deleteSheet(const QString& name);
    // Appends one row to a sheet; false when the row could not be written
    // (it is kept in memory) or there is no such sheet.
    bool writeRow(const QString& sheet, const QList<QVariant>& values);

    // A write failed: the journal holds every row in its files and in
    // memory, but takes no more.
    bool hasFailed() const { return failed_; }
    QString errorString() const { return errorString_; }
    // Data rows (titles not counted) of all sheets.
    qint64 rowCount() const;

    // Makes the workbook targetFile from the journal: the run is marked
    // saved before the workbook takes its name (UnsavedRun); the caller
    // removes the run then. On failure errorString tells why, and keptFile
    // names where the rows are: a whole workbook that could not be moved to
    // its place, or the journal's files. progress tells how much of the
    // journal's bytes went into the workbook.
    bool save(const QString& targetFile, QString* keptFile, const JournalFile::Progress& progress = {});
    // The name the last save gave the workbook: targetFile, or when a file
    // took that name while it was made, the next free one.
    QString savedFileName() const { return savedFileName_; }

    // What journals hold: their bytes, and the rows (titles too), cells and
    // cells of text they make in a workbook.
    struct Extent
    {
        qint64 bytes = 0;
        qint64 rows = 0;
        qint64 cells = 0;
        qint64 texts = 0;
    };
    // The room making a workbook from journals of that extent takes: in
    // the temporary folder (the library's scratch files of the sheets) and
    // in the folder where the workbook is built (the run folder).
    struct Room
    {
        qint64 temporary = 0;
        qint64 workbook = 0;
    };
    static Room roomNeeded(const Extent& extent);
    // Why there is not room enough to make a workbook from journals of that
    // extent in stagingFolder now: what it needs, where, and what is free;
    // empty when there is.
    static QString roomShortage(const Extent& extent, const QString& stagingFolder);
    // The same for this journal (what a retry of save needs).
    QString roomShortage() const;
    Extent extent() const;

    // The workbook was saved: the run folder goes.
    void remove();
    // Leaves the journal for the next start; the folder that holds it.
    QString keep();
    QString folder() const { return run_.path(); }
    QString targetName() const { return run_.targetName(); }
    // The journal's files, in sheet order.
    QStringList files() const;

    // Saves an export that an earlier process left (its run is locked by
    // the caller) into the export folder. True when it was saved (savedFile
    // set) or held no data row (savedFile empty); rows tells how many.
    static bool saveAbandoned(UnsavedRun& run, QString* savedFile, qint64* rows, QString* error,
                              const JournalFile::Progress& progress = {});

    // One row as a CSV line, and the values of the lines of text (whole
    // lines only; what follows the last line end is left in text and not
    // taken).
    static QByteArray encodeRow(const QList<QVariant>& values);
    static QList<QList<QVariant>> decodeRows(QByteArray* text);
    // Each whole row of a journal, in order; read tells after each block
    // how many bytes were read. With cutLastLine, text after the last line
    // end (a row whose write was cut) is taken as a row too.
    static void forEachRow(JournalFile* journal, const std::function<void(const QList<QVariant>&)>& take,
                           const std::function<void(qint64 read)>& read = {}, bool cutLastLine = false);

private:
    struct Sheet
    {
        QString name;
        QString file; // the file's name in the run folder
        std::unique_ptr<JournalFile> journal;
        qint64 rows = 0; // data rows
        Extent extent;
    };

    Sheet* findSheet(const QString& name);
    bool writeDescription();
    void setFailed(const QString& reason);
    // Writes the sheets (name, journal) into a workbook at targetFile and
    // marks the run saved (rows) before it takes that name (or the next
    // free one, which targetFile then tells).
    static bool build(UnsavedRun& run, const std::vector<std::pair<QString, JournalFile*>>& sheets,
                      const Extent& extent, QString* targetFile, qint64 rows, QString* error,
                      QString* keptWorkbook, const JournalFile::Progress& progress, bool cutLastLines);
    // Adds a row of values to extent.
    static void count(Extent* extent, const QList<QVariant>& values, qint64 bytes);

    UnsavedRun run_;
    std::vector<Sheet> sheets_;
    int nextFile_ = 1;
    bool failed_ = false;
    QString errorString_;
    QString savedFileName_;
};
