#pragma once

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

#include <functional>
#include <list>
#include <memory>

#include "device_link/recording/journalfile.h"

class DataExportObserver;
class ExportJournal;

// The Excel export of decoded frames: while it is on, every frame of every
// exporting decoder that was registered for reading at the start becomes a
// row of the decoder's sheet; switching it off saves the workbook as
// "<export_data>/<protocol>_<yyyyMMdd_HHmmss>.xlsx" and opens the folder.
// The rows go to disk as they come (ExportJournal), where a crash leaves
// them for the next start; the workbook is made from them at the end and
// read back before it is reported saved.
//
// A write that fails while exporting (a full disk) stops the export: no
// further row is taken, the rows taken before are kept, and the stop hook
// (or, without one, the export's own finish) runs in the GUI thread at once.
// A workbook that cannot be made leaves the export unsaved: finish again to
// retry, keepUnsaved to leave its rows for the next start, or discardUnsaved.
//
// Start and finish run in the GUI thread, rows come from the
// frame-processing thread; every journal operation is serialised here.
class DataExportManager
{
public:
    static DataExportManager* me;
    static DataExportManager* instance();
    // The singleton saves an export still running first; one that cannot be
    // saved is kept for the next start. An export handed over (takeExport)
    // that was not saved stays for the next start.
    ~DataExportManager();

    DataExportManager(const DataExportManager&) = delete;
    DataExportManager& operator=(const DataExportManager&) = delete;

    // On: starts an export; off: finishes it and saves; when the workbook
    // cannot be made its rows are kept (keepUnsaved). A start while
    // exporting and a finish while idle are ignored.
    void handleStatusChanged(bool on);
    // Ends a running export as finish does (no row comes after it), but
    // hands it over to a manager of its own, which saves it with finish, in
    // any thread, and keeps or discards it; this one is idle at once, ready
    // for the next export. An unsaved export is handed over as it is. Null
    // when there is none.
    std::unique_ptr<DataExportManager> takeExport();
    // Finishes a running export (or retries an unsaved one) and saves it.
    // True when saved, or when there was nothing to finish.
    bool finish(bool openFolder, const JournalFile::Progress& progress = {});
    // Finishes a running export and saves it, as switching it off does, but
    // leaves the folder closed (the program is closing).
    void finishWithoutOpeningFolder();

    // Leaves the rows of an unsaved export where the next start saves them
    // and tells the user where they are; what the message names.
    QString keepUnsaved();
    void discardUnsaved();

    bool isExporting() const;
    // A write failed while exporting: the export takes no more rows.
    bool hasStopped() const;
    // A finished export whose workbook could not be made yet.
    bool hasUnsavedData() const;
    // Why the export stopped or its save failed, in words for the user.
    QString errorString() const;
    // When a failed write stopped the export.
    QTime stoppedAt() const;
    // What the user is told when a failed write stopped the export (empty
    // when it did not stop).
    QString stopMessage() const;
    // Data rows taken by the running or unsaved export.
    qint64 rowCount() const;
    // The room the workbook of the unsaved export needs, in bytes, on the
    // disk that holds folder; 0 when there is nothing to make.
    qint64 roomNeeded(QString* folder) const;
    // The workbook's path, fixed when the export starts.
    QString fileName() const;
    // Where the last finished export went: the workbook, or after a failed
    // save the file that keeps its rows (empty when none was kept).
    QString lastSavedFileName() const;

    // Runs in the GUI thread when a failed write stopped the export (the
    // data player bar switches its action off, which finishes the export).
    // Without a hook the export finishes by itself.
    void setStopHook(std::function<void()> hook) { stopHook_ = std::move(hook); }

    // Rows a sheet holds before the rows go on in a new sheet: Excel's limit,
    // lower only for tests.
    int rowLimit() const { return rowLimit_; }
    void setRowLimit(int rows);

private:
    friend class DataExportObserver;
    DataExportManager();

    enum class State { Idle, Exporting, Stopped, Unsaved };

    void start();
    void handleStop();
    // A write failed (the journal lock is held): the stop goes to the GUI
    // thread once.
    void noteFailure();

    void addObserver(DataExportObserver* observer);
    void removeObserver(DataExportObserver* observer);
    QList<DataExportObserver*> observers() const;

    // Journal operations of the observers; the sheet's name in the workbook
    // is returned by addSheet (empty when there is no export).
    QString addSheet(const QString& name, const QStringList& headers);
    void deleteSheet(const QString& sheet);
    void writeRow(const QString& sheet, const QList<QVariant>& values);

    mutable QMutex observersMutex_;
    std::list<DataExportObserver*> observers_; // in order of construction
    QString fileName_;
    std::unique_ptr<ExportJournal> journal_;
    State state_ = State::Idle;
    mutable QMutex documentMutex_; // around every use of journal_ and state_
    QString lastSavedFileName_;
    QString errorString_;
    QString keptFile_;
    QString stopReason_;
    QTime stoppedAt_;
    std::function<void()> stopHook_;
    int rowLimit_ = 1048576;
};
