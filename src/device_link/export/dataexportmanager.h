#pragma once

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <list>

class DataExportObserver;
class XlsxDocument;

// The Excel export of decoded frames: while it is on, every frame of every
// exporting decoder that was registered for reading at the start becomes a
// row of the decoder's sheet; switching it off saves the workbook as
// "<export_data>/<protocol>_<yyyyMMdd_HHmmss>.xlsx" and opens the folder.
// Rows are streamed to disk as they come (see XlsxDocument).
//
// Start and finish run in the GUI thread, rows come from the
// frame-processing thread; every workbook operation is serialised here.
class DataExportManager
{
public:
    static DataExportManager* me;
    static DataExportManager* instance();
    // An export still running is saved first.
    ~DataExportManager();

    DataExportManager(const DataExportManager&) = delete;
    DataExportManager& operator=(const DataExportManager&) = delete;

    // On: starts an export; off: finishes it and saves. A start while
    // exporting and a finish while idle are ignored.
    void handleStatusChanged(bool on);
    // Finishes a running export and saves it, as switching it off does, but
    // leaves the folder closed (the program is closing).
    void finishWithoutOpeningFolder() { finish(false); }

    bool isExporting() const;
    // The workbook's path, fixed when the export starts.
    QString fileName() const;
    // Where the last finished export went: the workbook, or after a failed
    // save the file that keeps its rows (empty when none was kept).
    QString lastSavedFileName() const;

    // Rows a sheet holds before the rows go on in a new sheet: Excel's limit,
    // lower only for tests.
    int rowLimit() const { return rowLimit_; }
    void setRowLimit(int rows);

private:
    friend class DataExportObserver;
    DataExportManager() = default;

    void start();
    void finish(bool openFolder);

    void addObserver(DataExportObserver* observer);
    void removeObserver(DataExportObserver* observer);
    QList<DataExportObserver*> observers() const;

    // Workbook operations of the observers; the sheet's name in the workbook
    // is returned by addSheet (empty when there is no export).
    QString addSheet(const QString& name, const QStringList& headers);
    void deleteSheet(const QString& sheet);
    void writeRow(const QString& sheet, int row, const QList<QVariant>& values);

    mutable QMutex observersMutex_;
    std::list<DataExportObserver*> observers_; // in order of construction
    QString fileName_;
    XlsxDocument* document_ = nullptr;
    mutable QMutex documentMutex_; // around every use of document_
    QString lastSavedFileName_;
    int rowLimit_ = 1048576;
};
