#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;

// The workbook of the data export: sheets, cells and a save, written with
// libxlsxwriter in its constant-memory mode. Each sheet streams its rows to a
// temporary file as soon as the next row begins, so a long export does not
// grow in memory; rows of one sheet must therefore be written in ascending
// order.
//
// A sheet is put into the workbook once it holds more than one row; until
// then (its header row only) it can still be deleted. Sheet names are made
// valid for Excel (at most 31 characters, none of []:*?/\, unique regardless
// of case): addSheet returns the name given.
//
// The workbook is built on a staging file (in the folder given, else the
// temporary folder); complete finishes it, reads it back whole (every part
// unpacks to its checksum, and every sheet holds the rows and cells written
// into it: a write of the library that failed unnoticed, a full disk, shows
// there) and syncs it. Its save gives it its name in its place, never
// replacing a file (UnsavedRun::publish); when that fails the staging file
// stays, holding every row.
//
// Not thread-safe: the caller serialises every call.
class XlsxDocument
{
    Q_DECLARE_TR_FUNCTIONS(XlsxDocument)
public:
    static constexpr int kMaxRows = 1048576;  // rows of a sheet, counted from 1
    static constexpr int kMaxColumns = 16384;
    static constexpr int kMaxSheetNameLength = 31;
    static constexpr int kMaxStringLength = 32767;
    // 2^53: every whole number up to it is a double of its own.
    static constexpr qint64 kLargestExactWhole = qint64(1) << 53;
    // Bytes unpacked between reports of the read-back's progress.
    static constexpr qint64 kCopyBlockSize = 1048576;

    explicit XlsxDocument(const QString& stagingFolder = QString());
    // Removes an unsaved workbook and its staging file.
    ~XlsxDocument();

    XlsxDocument(const XlsxDocument&) = delete;
    XlsxDocument& operator=(const XlsxDocument&) = delete;

    // False when the workbook could not be made (errorString tells why).
    bool isValid() const { return workbook_ != nullptr; }

    // The time the workbook tells it was made (the time it is completed
    // when none is set): the same rows made into a workbook again with the
    // same time give the same bytes.
    void setCreated(const QDateTime& time);

    // Adds and selects a sheet named as close to name as Excel allows; the
    // name given, or an empty text when no sheet can be added.
    QString addSheet(const QString& name);
    bool selectSheet(const QString& name);
    // Deletes a sheet that holds at most one row; false for a sheet that is
    // already in the workbook or does not exist.
    bool deleteSheet(const QString& name);
    QStringList sheetNames() const;

    // Writes one cell of the selected sheet (row and column from 1) as
    // cellValue gives it; false, writing nothing, for a text the workbook
    // does not hold as it is (holdsText), and when the library does not
    // take it (errorString tells why either way).
    bool write(int row, int column, const QVariant& value);

    // What a cell holds for a value: numbers (as double) and booleans stay
    // numbers and booleans; whole numbers beyond +-kLargestExactWhole (which
    // a double does not hold digit for digit), non-finite numbers, dates and
    // everything else become text (cut to Excel's longest text), so that
    // every digit reads back; an invalid value leaves the cell empty (an
    // invalid result).
    static QVariant cellValue(const QVariant& value);
    // Whether a cell holds text as it is, for every reader of the workbook
    // to get it back unchanged: at most kMaxStringLength characters as the
    // text is written (each part that reads as an escape, "_x0041_", gets
    // one more of its own, six characters longer) and none that XML has no
    // place for (U+0000, U+FFFE, U+FFFF, a surrogate without its pair). The
    // other control characters are held, written as the workbook's escapes
    // ("_x0001_").
    static bool holdsText(const QString& text);
    // A sheet name Excel takes: at most 31 characters, none of []:*?/\, no
    // quote at either end, not empty, and unlike every one of names
    // regardless of case ("_2", "_3", ... added).
    static QString validSheetName(const QString& name, const QStringList& names);

    // The steps of complete, after the rows: the library packs the
    // workbook, it is read back, it is synced.
    enum class Phase { Packing, ReadBack, Sync };
    // Completes the workbook at stagingFileName: packs it, reads it back
    // whole and syncs it. Its size, or -1 with errorString (the staging
    // file is then removed). progress (when given) tells how far each step
    // has come (for the packing and the read-back: the bytes packed or
    // unpacked so far, with a total of 0, as their sizes are not known
    // before; the packing tells it from another thread, while the calling
    // one waits). The document is closed
    // afterwards, whatever the result.
    qint64 complete(const std::function<void(Phase phase, qint64 done, qint64 total)>& progress = {});

    QString errorString() const { return errorString_; }
    // Where the library writes the sheets before it packs them: the
    // temporary folder.
    static QString temporaryFolder();
    // Where the workbook is built; after a failed move it holds the rows.
    QString stagingFileName() const { return stagingFileName_; }
    // Whether complete left a whole workbook at stagingFileName.
    bool hasWholeStagingFile() const { return stagingWhole_; }

private:
    struct Cell
    {
        int row;
        int column;
        QVariant value;
    };
    struct Sheet
    {
        QString name;
        lxw_worksheet* worksheet = nullptr; // null while the sheet is pending
        QVector<Cell> pending;              // the cells of its first row until then
        int pendingRow = 0;
        qint64 rows = 0;  // rows with a cell, and cells, in the library's sheet
        qint64 cells = 0;
        int lastRow = 0;
    };

    Sheet* findSheet(const QString& name);
    bool materialize(Sheet& sheet);
    bool writeCell(Sheet& sheet, int row, int column, const QVariant& value);
    // Reads the closed staging file back; false with errorString when it
    // is not whole.
    bool verifyStagingFile();

    lxw_workbook* workbook_ = nullptr;
    QByteArray temporaryFolder_; // libxlsxwriter's scratch files; lives as long as the workbook
    QString stagingFileName_;
    std::vector<std::unique_ptr<Sheet>> sheets_;
    // The sheets in the order they went into the library's workbook (its
    // sheet1.xml, sheet2.xml, ...), with the rows and cells of each.
    struct Written
    {
        QString name;
        qint64 rows;
        qint64 cells;
    };
    std::vector<Written> written_;
    std::vector<Sheet*> materialized_;
    Sheet* selected_ = nullptr;
    bool stagingWhole_ = false;
    std::function<void(qint64 done, qint64 total)> readBackProgress_; // while complete reads back
    QString errorString_;
};
