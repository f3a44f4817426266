/*
 * Runs one data export at a time: the rows written go into a journal, which is saved as a workbook
 * when the export ends. state_ goes from Idle to Exporting in start(), to Stopped when the journal
 * fails, and in finish() to Idle or, after a failed save, to Unsaved; keepUnsaved(),
 * discardUnsaved() and takeExport() lead back to Idle. documentMutex_ guards the state, the
 * journal and the texts. Observers, the stop hook and message boxes are called with that mutex
 * free, because they may come back into methods that lock it. When finish() returns false the
 * journal is still held, for another try, keepUnsaved() or discardUnsaved().
 */
#include "device_link/export/dataexportmanager.h"

#include "ModelView/View/currentmodelmanager.h"
#include "common/zlog.h"
#include "common/zmessagemanager.h"
#include "common/zpathlocal.h"
#include "device_link/export/dataexportobserver.h"
#include "device_link/export/exportjournal.h"
#include "device_link/export/xlsxdocument.h"
#include "device_link/recording/newfile.h"
#include "device_link/recording/saveprogress.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QStorageInfo>

#include <climits>

DataExportManager* DataExportManager::me = nullptr;

DataExportManager::DataExportManager() = default;

DataExportManager* DataExportManager::instance()
{
    if (!me)
        me = new DataExportManager;
    return me;
}

DataExportManager::~DataExportManager()
{
    // An object made by takeExport() is not the shared instance, so its destruction neither saves
    // nor keeps its rows by this path; whoever holds it has to finish it first.
    if (me != this)
        return;
    finishWithoutOpeningFolder();
    // Cleared so that a handleStop() call still queued finds no instance and does nothing.
    me = nullptr;
}

void DataExportManager::setRowLimit(int rows)
{
    // Values outside the range are moved to its nearest end: 0 becomes 2.
    rowLimit_ = qBound(2, rows, XlsxDocument::kMaxRows);
}

bool DataExportManager::isExporting() const
{
    QMutexLocker locker(&documentMutex_);
    // A stopped export still counts as running: its observers have not been told to stop, and its
    // rows still wait for finish().
    return state_ == State::Exporting || state_ == State::Stopped;
}

bool DataExportManager::hasStopped() const
{
    QMutexLocker locker(&documentMutex_);
    return state_ == State::Stopped;
}

bool DataExportManager::hasUnsavedData() const
{
    QMutexLocker locker(&documentMutex_);
    return state_ == State::Unsaved;
}

QString DataExportManager::errorString() const
{
    QMutexLocker locker(&documentMutex_);
    return errorString_;
}

QTime DataExportManager::stoppedAt() const
{
    QMutexLocker locker(&documentMutex_);
    return stoppedAt_;
}

qint64 DataExportManager::rowCount() const
{
    QMutexLocker locker(&documentMutex_);
    // 0 once the journal was saved, kept, discarded or handed over.
    return journal_ ? journal_->rowCount() : 0;
}

QString DataExportManager::fileName() const
{
    QMutexLocker locker(&documentMutex_);
    return fileName_;
}

QString DataExportManager::lastSavedFileName() const
{
    QMutexLocker locker(&documentMutex_);
    return lastSavedFileName_;
}

void DataExportManager::handleStatusChanged(bool on)
{
    if (on)
        start();
    else if (!finish(true))
        keepUnsaved();
}

void DataExportManager::finishWithoutOpeningFolder()
{
    if (!finish(false))
        keepUnsaved();
}

// Locks in separate steps because keepUnsaved() takes the mutex itself. When the journal cannot
// start, the state stays as it was and no observer is told.
void DataExportManager::start()
{
    {
        QMutexLocker locker(&documentMutex_);
        if (state_ == State::Exporting || state_ == State::Stopped) {
            zWarning() << "data export is running already, the start is ignored";
            return;
        }
    }
    // The rows of an export that could not be saved wait for the next start.
    keepUnsaved();
    {
        QMutexLocker locker(&documentMutex_);
        fileName_ = QStringLiteral("%1/%2_%3.xlsx")
                        .arg(ZPathLocal::kExportData, currentProtocolName(),
                             QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")));
        errorString_.clear();
        stopReason_.clear();
        stoppedAt_ = QTime();
        auto journal = std::make_unique<ExportJournal>();
        if (!journal->start(QFileInfo(fileName_).fileName())) {
            errorString_ = journal->errorString();
            const QString error = errorString_;
            locker.unlock();
            zCritical().noquote() << fileName_ << "export start failed:" << error;
            ZMessageManager::showMessageBox(
                QCoreApplication::translate("DataExportManager", "The data export could not start: %1").arg(error));
            return;
        }
        // Taken over only after its start succeeded, so that an export in state Exporting has a
        // journal that was started.
        journal_ = std::move(journal);
        state_ = State::Exporting;
    }
    // Comes after the state is set: addSheet() called by an observer from here would otherwise
    // return an empty name.
    for (DataExportObserver* observer : observers())
        observer->handleStatusChanged(true);
}

// Expects the caller to hold documentMutex_. Only the first failure gets past the test, as the
// state then leaves Exporting, so one stop is announced once.
void DataExportManager::noteFailure()
{
    if (state_ != State::Exporting || !journal_ || !journal_->hasFailed())
        return;
    state_ = State::Stopped;
    errorString_ = journal_->errorString();
    stopReason_ = errorString_;
    stoppedAt_ = QTime::currentTime();
    // Queued, so that handleStop() runs later in the application's thread and not inside the
    // writeRow() or addSheet() call that holds the mutex.
    if (QCoreApplication* application = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            application,
            [] {
                if (me)
                    me->handleStop();
            },
            Qt::QueuedConnection);
}

void DataExportManager::handleStop()
{
    // The export may have been finished or handed over between the queuing and this call.
    if (!hasStopped())
        return;
    // A hook replaces the whole default handling: saving or keeping the rows is then up to it.
    if (stopHook_) {
        stopHook_();
        return;
    }
    // Fetched before finish(), which on success clears the time and the journal the message is
    // made from. After a failed save both remain, and keepUnsaved() puts the message before its
    // own text.
    const QString stopped = stopMessage();
    if (finish(true))
        ZMessageManager::showMessageBox(
            stopped + QLatin1Char('\n')
            + QCoreApplication::translate("DataExportManager", "They are saved in %1.").arg(lastSavedFileName()));
    else
        keepUnsaved();
}

QString DataExportManager::stopMessage() const
{
    QMutexLocker locker(&documentMutex_);
    // The time doubles as the mark of a stop: while it is null there is no message, whatever
    // stopReason_ still holds.
    if (stoppedAt_.isNull())
        return QString();
    const qint64 rows = journal_ ? journal_->rowCount() : 0;
    return ExportJournal::withCount(
               QCoreApplication::translate("DataExportManager",
                                           "The data export stopped at %1: %2. The %n row(s) exported until then "
                                           "are kept.",
                                           nullptr, JournalFile::pluralOf(rows)),
               rows)
        .arg(stoppedAt_.toString(QStringLiteral("hh:mm:ss")), stopReason_);
}

// Moves the running, stopped or unsaved export into an object of its own and leaves this one Idle,
// ready for another start. Returns null when there is nothing to hand over.
std::unique_ptr<DataExportManager> DataExportManager::takeExport()
{
    State state;
    {
        QMutexLocker locker(&documentMutex_);
        state = state_;
    }
    if (state == State::Idle)
        return nullptr;
    // The observers stop first, so that no row reaches the journal handed over.
    if (state != State::Unsaved) {
        for (DataExportObserver* observer : observers())
            observer->handleStatusChanged(false);
    }
    QMutexLocker locker(&documentMutex_);
    if (!journal_) {
        state_ = State::Idle;
        return nullptr;
    }
    std::unique_ptr<DataExportManager> taken(new DataExportManager);
    taken->fileName_ = fileName_;
    taken->journal_ = std::move(journal_);
    // The state goes along, so finish() on the new object works as it would have here, and
    // keptFile_ lets its keepUnsaved() name the file after an earlier failed save.
    taken->state_ = state_;
    taken->errorString_ = errorString_;
    taken->keptFile_ = keptFile_;
    taken->stopReason_ = stopReason_;
    taken->stoppedAt_ = stoppedAt_;
    state_ = State::Idle;
    stoppedAt_ = QTime();
    stopReason_.clear();
    return taken;
}

qint64 DataExportManager::roomNeeded(QString* folder) const
{
    // The library's scratch files of the sheets go to the temporary folder,
    // the workbook is built in the run folder: where both lie on one disk,
    // it needs the two together.
    *folder = XlsxDocument::temporaryFolder();
    QMutexLocker locker(&documentMutex_);
    // Without a journal nothing is needed, though folder is already set.
    if (!journal_)
        return 0;
    const ExportJournal::Room room = ExportJournal::roomNeeded(journal_->extent());
    const QStorageInfo temporaryDisk(*folder);
    const QStorageInfo stagingDisk(journal_->folder());
    // With 300 MB of scratch files and a workbook of 100 MB, a shared disk needs 400 MB. An
    // invalid run folder disk is counted as shared, which gives the larger figure.
    if (!stagingDisk.isValid() || temporaryDisk.device() == stagingDisk.device())
        return room.temporary + room.workbook;
    // On two disks one figure has to stand for both. The run folder is named only when its disk is
    // the short one and the temporary disk has enough; otherwise the temporary folder's need is
    // told.
    if (stagingDisk.bytesAvailable() < room.workbook && temporaryDisk.bytesAvailable() >= room.temporary) {
        *folder = journal_->folder();
        return room.workbook;
    }
    return room.temporary;
}

// Returns false only when the save failed. An Unsaved export can be finished again; its observers
// were told to stop the first time and are not told twice.
bool DataExportManager::finish(bool openFolder, const JournalFile::Progress& progress)
{
    State state;
    {
        QMutexLocker locker(&documentMutex_);
        state = state_;
    }
    if (state == State::Idle)
        return true; // no export to finish
    // The observers stop first, so that no row reaches a journal being saved.
    if (state != State::Unsaved) {
        for (DataExportObserver* observer : observers())
            observer->handleStatusChanged(false);
    }

    // Held during the whole save, so other threads calling writeRow(), addSheet() or the getters
    // wait until it ends.
    QMutexLocker locker(&documentMutex_);
    if (!journal_)
        return true;
    // Chosen at the time of saving, not at the start. After the save, savedFileName() decides
    // which name is reported.
    QString target = NewFile::freeName(fileName_);
    QString kept;
    // The workbook's save, then the removal of the rows' folder.
    SaveProgress steps(progress, {0.97, 0.03});
    const bool saved = journal_->save(target, &kept, steps.of(0));
    if (saved) {
        target = journal_->savedFileName();
        // Read before the journal is reset below, for the log and the message shown once the mutex
        // is free.
        const qint64 rows = journal_->savedRows();
        const QStringList notes = journal_->notes();
        // The rows' folder goes only after the save succeeded; until then it holds the exported
        // rows.
        journal_->remove();
        steps.finish();
        journal_.reset();
        state_ = State::Idle;
        stoppedAt_ = QTime();
        lastSavedFileName_ = target;
        locker.unlock();
        zInfo().noquote() << "data export saved to" << target << "with" << rows << "rows";
        if (!notes.isEmpty())
            ZMessageManager::showMessageBox(
                QCoreApplication::translate("DataExportManager", "The data export was saved as %1.")
                    .arg(QDir::toNativeSeparators(target))
                + QLatin1Char(' ') + notes.join(QLatin1Char(' ')));
        if (openFolder)
            openPath(ZPathLocal::kExportData);
        return true;
    }
    // The journal and the time of a stop stay in place, so that a retry or keepUnsaved() still has
    // the rows and the stop message.
    state_ = State::Unsaved;
    errorString_ = journal_->errorString();
    keptFile_ = kept;
    const QString fileName = fileName_;
    const QString error = errorString_;
    locker.unlock();
    zCritical().noquote() << fileName + " save failed";
    zCritical().noquote() << "reason:" << error << "- the exported rows are in" << kept;
    return false;
}

QString DataExportManager::keepUnsaved()
{
    // Fetched first because stopMessage() locks the mutex itself and needs the journal for the row
    // count.
    const QString stopped = stopMessage();
    QMutexLocker locker(&documentMutex_);
    // Makes the call harmless in any other state, so start() can make it without asking; the empty
    // result means nothing was kept.
    if (state_ != State::Unsaved || !journal_)
        return QString();
    const QString kept = keptFile_;
    const QString folder = journal_->keep();
    journal_.reset();
    state_ = State::Idle;
    stoppedAt_ = QTime();
    // From here on lastSavedFileName() names the file that holds the kept rows, not a workbook.
    lastSavedFileName_ = kept;
    const QString fileName = fileName_;
    const QString error = errorString_;
    locker.unlock();
    zCritical().noquote() << "the exported rows are kept in" << kept << "(folder" << folder
                          << ") and are saved at the next start";
    QString text = QCoreApplication::translate(
                       "DataExportManager",
                       "Saving the exported data to %1 failed: %2\nThe exported rows are kept in %3 and are saved "
                       "at the next start.")
                       .arg(QDir::toNativeSeparators(fileName), error, kept);
    if (!stopped.isEmpty())
        text = stopped + QStringLiteral("\n\n") + text;
    ZMessageManager::showMessageBox(text);
    return kept;
}

void DataExportManager::discardUnsaved()
{
    QMutexLocker locker(&documentMutex_);
    // Only an export whose save failed can be discarded; a running or stopped one is left
    // untouched.
    if (state_ != State::Unsaved || !journal_)
        return;
    journal_->remove();
    journal_.reset();
    state_ = State::Idle;
    stoppedAt_ = QTime();
    lastSavedFileName_.clear();
    locker.unlock();
    zWarning() << "the rows of the unsaved data export were discarded";
}

void DataExportManager::addObserver(DataExportObserver* observer)
{
    QMutexLocker locker(&observersMutex_);
    observers_.push_back(observer);
}

void DataExportManager::removeObserver(DataExportObserver* observer)
{
    QMutexLocker locker(&observersMutex_);
    // Takes out every entry of this observer: one added twice would be called twice, and is gone
    // after a single removal.
    observers_.remove(observer);
}

// Returns a copy, so that the loops call observers without holding observersMutex_ and an observer
// may add or remove itself during its call.
QList<DataExportObserver*> DataExportManager::observers() const
{
    QMutexLocker locker(&observersMutex_);
    return QList<DataExportObserver*>(observers_.begin(), observers_.end());
}

// Returns the name the journal gave the sheet, which can be passed on to writeRow() and
// deleteSheet(), or an empty string when no export is running.
QString DataExportManager::addSheet(const QString& name, const QStringList& headers)
{
    QMutexLocker locker(&documentMutex_);
    if (!journal_ || state_ != State::Exporting)
        return QString();
    const QString sheet = journal_->addSheet(name, headers);
    // Called whatever the outcome, as it checks for itself whether the journal has failed.
    noteFailure();
    return sheet;
}

void DataExportManager::deleteSheet(const QString& sheet)
{
    QMutexLocker locker(&documentMutex_);
    // Unlike addSheet() and writeRow() this also works on a stopped export. Once a save has
    // failed, the rows waiting to be saved are no longer changed.
    if (journal_ && state_ != State::Unsaved)
        journal_->deleteSheet(sheet);
}

void DataExportManager::writeRow(const QString& sheet, const QList<QVariant>& values)
{
    QMutexLocker locker(&documentMutex_);
    // Rows that come before the start or after a stop are dropped without a message.
    if (!journal_ || state_ != State::Exporting)
        return;
    // A refused row alone does not stop the export; noteFailure() acts only when the journal
    // itself reports a failure.
    if (!journal_->writeRow(sheet, values))
        noteFailure();
}
