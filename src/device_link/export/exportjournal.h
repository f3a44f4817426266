#pragma once

#include "device_link/recording/journalfile.h"
#include "device_link/recording/unsavedrun.h"

#include <QCoreApplication>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CheckedRowReader;
class RestFile;
class XlsxDocument;

// The rows of a running export, kept on disk until the workbook is made:
// one CSV file per sheet ("sheet_<n>.csv", its first line the titles) in
// the export's run folder (UnsavedRun), each row written as it comes, so
// that a crash or a kill leaves them for the next start. The files open in
// any spreadsheet program: numbers stand as numbers, TRUE and FALSE as
// booleans, texts in quotes, an empty field for no value. Each line checks
// itself (CheckedRowReader): its first field carries the export's key, the
// row's sequence number and a CRC-32 over it, so that the next start takes
// exactly the rows written, each once and in order, whatever damage lies
// around them; the run's description holds the key. The workbook is made
// from them when the export ends (or at the next start).
//
// Journals of an earlier version hold the rows alone (encodeRow); their
// runs' descriptions hold no key and their lines no check, and they are
// read as they always were (ExportRowReader).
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
    // journal's bytes went into the workbook. Bytes of the journal that
    // read back as no row, and rows holding a text the workbook cannot hold
    // as it is (XlsxDocument::holdsText), are kept as they are in a file
    // beside the workbook (notes tell which, and how many).
    bool save(const QString& targetFile, QString* keptFile, const JournalFile::Progress& progress = {});
    // The name the last save gave the workbook: targetFile, or when a file
    // took that name while it was made, the next free one.
    QString savedFileName() const { return savedFileName_; }
    // The data rows the last save put into the workbook.
    qint64 savedRows() const { return savedRows_; }
    // What the user is to learn about the last save besides its rows.
    QStringList notes() const { return notes_; }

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
    // What a failed write left in memory is tried once more.
    QString keep();
    QString folder() const { return run_.path(); }
    QString targetName() const { return run_.targetName(); }
    // The journal's files, in sheet order.
    QStringList files() const;

    // Saves an export that an earlier process left (its run is locked by
    // the caller) into the export folder. True when it was saved (savedFile
    // set) or held no data row (savedFile empty); rows tells how many.
    // False with error when a journal of it is there but cannot be read
    // (the run stays). Of checked journals every row whose check holds
    // with the run's key (the description's where a row of it is found,
    // else the one most rows whose check holds carry) is saved once, in the
    // order of its sequence number; the numbers skipped are told as rows missing, and copies of
    // a row found before are set aside. A journal none of whose rows checks
    // is of an earlier version where the description holds no key (of a run
    // of this version it holds no row: all its bytes are damage), and is
    // read by the rules it is written by: a row that breaks them (a stray
    // quote, a cut row, garbage), or holds a number of fields its sheet's
    // rows were never written with (RowShape), is damage. Damaged bytes
    // are kept in "<workbook>_unreadable.bin" beside the workbook, with the
    // rows whose texts the workbook cannot hold and the copies set aside;
    // notes tell the user so.
    static bool saveAbandoned(UnsavedRun& run, QString* savedFile, qint64* rows, QString* error,
                              QStringList* notes = nullptr, const JournalFile::Progress& progress = {});

    // One row as a CSV line, and the values of the whole rows at the start
    // of text (ExportRowReader's rules), taken out of text: what follows,
    // a row not yet whole or one that breaks the rules, stays in text.
    static QByteArray encodeRow(const QList<QVariant>& values);
    // The same row as a checked line of the export key, numbered sequence.
    static QByteArray encodeCheckedRow(quint32 key, qint64 sequence, const QList<QVariant>& values);
    static QList<QList<QVariant>> decodeRows(QByteArray* text);
    // Each row of a journal, in order (ExportRowReader): take gets the
    // values of a row with the place of its bytes, and tells whether it
    // belongs to the sheet (when not, its bytes are damage too); damaged
    // gets the runs of bytes that are no row, in order, each before the
    // rows after it; read tells after each block how many bytes were read.
    // False when the journal could not be read to its end.
    using RowTaker = std::function<bool(const QList<QVariant>& values, qint64 offset, qint64 bytes)>;
    static bool forEachRow(JournalFile* journal, const RowTaker& take,
                           const std::function<void(qint64 offset, qint64 bytes)>& damaged,
                           const std::function<void(qint64 read)>& read = {});

    // The text whose %n took the count as JournalFile::pluralOf gives it,
    // with the count itself in its place when it is larger than that.
    static QString withCount(QString text, qint64 n);

    // Where the damaged bytes of a save went.
    struct Rest
    {
        QString file;
        qint64 bytes = 0;
    };
    // Rows kept beside the workbook as they are: how many of them hold a
    // text the workbook cannot hold, and the bytes of all of them, those
    // and the copies of rows set aside (part of the rest file's).
    struct Held
    {
        qint64 rows = 0;
        qint64 bytes = 0;
    };
    // What the user is told of a rest file: its bytes that are no rows,
    // and the rows kept whole among them (also at a start after a save
    // that was done but for the removal of its run).
    static QStringList restNotes(const Rest& rest, const Held& held);
    // Of checked journals: the rows missing (sequence numbers skipped) and
    // the copies of rows set aside.
    struct Gaps
    {
        qint64 missing = 0;
        qint64 repeated = 0;
    };
    static QStringList gapNotes(const Gaps& gaps);

private:
    struct Sheet
    {
        QString name;
        QString file; // the file's name in the run folder
        std::unique_ptr<JournalFile> journal;
        qint64 rows = 0; // data rows
        Extent extent;
    };

    // The numbers of fields a sheet's data rows can hold: those its rows
    // were written with (the run's description tells them). For a journal
    // whose description does not (a run of an earlier version, or one whose
    // description is lost) the sheet's titles tell them where they name a
    // node count ("nodeCount", the fields of one node after it): a row of
    // count nodes holds the fields up to the count and count times those
    // of a node. Else a number the titles or two rows or more hold is one.
    struct RowShape
    {
        QSet<int> widths;
        int countColumn = -1; // -1: no node count
        int nodeFields = 0;
        // From a title row: the node count, when the titles name one.
        static RowShape ofTitles(const QList<QVariant>& titles);
        bool fits(const QList<QVariant>& values) const;
    };

    // What a first reading of a checked journal found.
    struct Plan
    {
        // A row found after one of a higher sequence number, its first copy
        // (in the order of their numbers).
        struct Late
        {
            qint64 sequence;
            qint64 offset;
            qint64 bytes;
        };
        std::vector<Late> late;
        qint64 dataRows = 0; // their sequence numbers, each once
        qint64 heldRows = 0; // of those, rows the workbook cannot hold
        Gaps gaps;
        bool damaged = false; // bytes that are no row of the export
        Extent extent;
    };
    // A sheet's journal to be saved, and its rows' shape; of a checked
    // journal the export's key and what a first reading found.
    struct Source
    {
        Source(const QString& sheetName, JournalFile* sheetJournal)
            : name(sheetName)
            , journal(sheetJournal)
        {
        }
        QString name;
        JournalFile* journal;
        RowShape shape;
        bool checked = false;
        quint32 key = 0;
        std::shared_ptr<Plan> plan;
    };
    // Bytes of journals that are no rows, in order.
    struct Damage
    {
        JournalFile* journal;
        qint64 offset;
        qint64 bytes;
    };

    // The fields of a row without its line end.
    static QByteArray encodeFields(const QList<QVariant>& values);
    Sheet* findSheet(const QString& name);
    bool writeDescription();
    void setFailed(const QString& reason);
    // Writes the rows of the sheets into a workbook at targetFile and marks
    // the run saved with the data rows written (rows) before it takes that
    // name (or the next free one, which targetFile then tells); their
    // damaged bytes and held rows go to a rest file beside it (rest, held).
    // Of checked journals the rows missing and set aside go to gaps (the
    // notes of them to the run's mark too).
    static bool build(UnsavedRun& run, const std::vector<Source>& sheets, const Extent& extent,
                      QString* targetFile, qint64* rows, QString* error, QString* keptWorkbook,
                      const JournalFile::Progress& progress, Rest* rest, Held* held, Gaps* gaps);
    // Reads the rows of a sheet's journal that fit its shape and whose
    // texts the workbook holds to take, with their row numbers in the
    // sheet (the titles 1; damaged titles leave row 1 empty), and adds its
    // damage and held rows to damage (and held).
    static bool readSheet(const Source& sheet, const std::function<void(int row, const QList<QVariant>&)>& take,
                          std::vector<Damage>* damage, Held* held, const std::function<void(qint64 read)>& read = {},
                          Gaps* gaps = nullptr);
    // The same for a checked journal.
    static bool readCheckedSheet(const Source& sheet,
                                 const std::function<void(int row, const QList<QVariant>&)>& take,
                                 std::vector<Damage>* damage, Held* held, const std::function<void(qint64 read)>& read,
                                 Gaps* gaps);
    // How a row whose check holds stands among the rows of the journal
    // before it: the first of its number, after none higher or after a
    // higher one; a copy of one found before; a row of another key.
    enum class Found
    {
        InOrder,
        Late,
        Copy,
        Foreign,
    };
    // Each row of a checked journal, in the journal's order, with how it
    // stands (take may stop the reading), and the runs of bytes that are no
    // row; false when it could not be read to its end or take stopped it.
    static bool walkChecked(JournalFile* journal, quint32 key,
                            const std::function<bool(Found found, const CheckedRowReader& row)>& take,
                            const std::function<void(qint64 offset, qint64 bytes)>& damaged,
                            const std::function<void(qint64 read)>& read);
    // Whether a row of key checks in one of the run's journals (files).
    static bool holdsRowOf(const UnsavedRun& run, const QStringList& files, quint32 key);
    // The key most rows whose check holds carry in the run's journals
    // (files; one that cannot be read to its end is told when its sheet
    // is read); on a tie the one found first; none when no row's check
    // holds.
    static std::optional<quint32> keyOfMostRows(const UnsavedRun& run, const QStringList& files);
    // Reads a checked journal once: its rows of key (with none, the key of
    // the first row whose check holds, or none when no row's does).
    static bool planSheet(JournalFile* journal, std::optional<quint32>* key, Plan* plan,
                          const std::function<void(qint64 read)>& read = {});
    // Copies the damaged bytes, held rows among them, into rest, synced.
    static bool writeRest(const std::vector<Damage>& damage, const Held& held, RestFile* rest, QString* error);
    // Whether the workbook holds every text of values as it is.
    static bool holdsRow(const QList<QVariant>& values);
    // Adds a row of values to extent.
    static void count(Extent* extent, const QList<QVariant>& values, qint64 bytes);

    UnsavedRun run_;
    quint32 key_ = 0; // of this export's rows
    std::vector<Sheet> sheets_;
    int nextFile_ = 1;
    bool failed_ = false;
    QString errorString_;
    QString savedFileName_;
    qint64 savedRows_ = 0;
    QStringList notes_;
};
