#pragma once

#include "device_link/recording/journalfile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QFile;
class QLockFile;

// The folder in which a running recording or export keeps what it has
// received until it is saved:
// "<unsaved_data>/<kind>_<yyyyMMdd_HHmmss>_<n>_<name of the file to be made>",
// holding a lock file while its process works on it, a small description
// ("run.ini": the name of the file to be made, and for an export its
// sheets) and the run's own files. A folder whose process has gone (a
// crash, a kill, a save that failed while the program closed) is found at
// the next start and saved then; so is one whose description is lost (the
// kind is told by its files, the name by the folder's name).
//
// Saving a run: the finished file is built in the run folder ("saving.part")
// and synced, the run is marked saved ("saved": the file's path, size and
// count, synced) while it is still locked, the file is given its name in its
// place (never replacing a file: when another took the name meanwhile, the
// next free name is marked and taken) and that folder synced; then the run
// folder is unlocked, renamed to a hidden name (no half-removed folder ever
// looks like a run) and removed. A run found marked at the next start, whose
// file is in its place, is only removed; so a kill at any moment leaves the
// run or the saved file, never both and never neither. A marked file that
// does not match its mark (cut short since) is set aside under a name that
// says so, and the run is saved again.
//
// The folder lies in the program's data folder, not in the system's
// temporary folder: that one is often emptied at every start of the system
// (or kept in memory), and what it held would be lost with it.
class UnsavedRun
{
    Q_DECLARE_TR_FUNCTIONS(UnsavedRun)
public:
    enum class Kind { Recording, Export };

    // The steps of a save, in order.
    enum class Step {
        CopyMade,  // the file is whole and synced in the run folder
        Marked,    // the run is marked saved
        Published, // the file is in its place
        Hidden     // the run folder has its hidden name and is being removed
    };
    // Called after each step (tests end the process there).
    using StepHook = std::function<void(Step)>;
    static void setStepHook(StepHook hook);
    // Tells the hook that a step is done.
    static void reach(Step step);

    // A run that is left where it is, and why (in words for the user).
    struct LeftAlone
    {
        QString folder;
        QString reason;
    };

    UnsavedRun();
    // Unlocks; the folder stays unless remove() was called.
    ~UnsavedRun();
    UnsavedRun(const UnsavedRun&) = delete;
    UnsavedRun& operator=(const UnsavedRun&) = delete;

    // Makes and locks a new folder for a run that will be saved as
    // targetName (a file name without folder) and writes its description.
    // False with errorString (in words for the user) when it cannot.
    bool create(Kind kind, const QString& targetName);

    bool isValid() const { return !path_.isEmpty(); }
    Kind kind() const { return kind_; }
    QString path() const { return path_; }
    QString filePath(const QString& name) const;
    QString targetName() const { return targetName_; }
    // When the run started (from its folder's name; invalid when unknown).
    QDateTime startTime() const;
    QString errorString() const { return errorString_; }
    // Whether the run's description was found (an abandoned run).
    bool hasDescription() const { return hasDescription_; }

    // Further values of the description (an export's sheets), as a list of
    // texts; written at once. False when the description cannot be written.
    bool setList(const QString& key, const QStringList& values);
    QStringList list(const QString& key) const;

    // Where the finished file is built before it is moved to its place.
    QString stagingPath() const { return filePath(QLatin1String(kStagingName)); }
    // Moves staged (whole, in the run folder) to target: syncs it, marks
    // the run saved as target with count, gives it that name (copies it
    // first when target lies on another disk) and syncs target's folder. A
    // file is never replaced: when one holds target by then, the next free
    // name (NewFile::freeName) is marked and taken, and target tells the name taken.
    // progress (when given) tells the bytes of a copy to another disk. False
    // with error (in words for the user) when it could not, also when
    // target's folder could not be synced; the run is then unmarked and
    // nothing stays under target.
    bool publish(const QString& staged, QString* target, qint64 count, QString* error,
                 const JournalFile::Progress& progress = {});
    // Marks the run saved as target (size bytes, count chunks or rows);
    // staged names the file that is to take that name, if any.
    bool markSaved(const QString& target, qint64 size, qint64 count, QString* error,
                   const QString& staged = QString());
    // Whether the run is marked saved and its file is in its place (as
    // marked): then savedFile and count tell what was saved.
    bool isSaved(QString* savedFile, qint64* count) const;
    // A file the run's mark names that was put there by this run's save but
    // no longer matches the mark (cut short since): it is given a name that
    // says so, which no file holds ("<name>_incomplete.<suffix>"), and
    // setAside tells that name and size its size (empty when there is no
    // such file). False with error when it could not be renamed.
    bool setAsideMismatch(QString* setAside, qint64* size, QString* error);
    // Drops a mark whose file is not in its place (the save was cut short).
    void unmark();

    // The run was saved: the folder goes.
    void remove();
    // The run stays for the next start: the folder is unlocked and left.
    void release();

    // The folders of runs whose process has gone, each locked for this
    // process, oldest first. The runs that are left alone (a lock that is
    // not stale, a folder that cannot be written or read) go to leftAlone,
    // with the reason; a run of a living process of this computer is not
    // named there.
    static std::vector<std::unique_ptr<UnsavedRun>> abandoned(std::vector<LeftAlone>* leftAlone = nullptr);

    static QString folder();
    static constexpr const char* kDescriptionName = "run.ini";
    static constexpr const char* kLockName = "lock";
    static constexpr const char* kSavedName = "saved";
    static constexpr const char* kStagingName = "saving.part";

private:
    // Locks the folder at path; false with reason (empty when a living
    // process of this computer holds it).
    bool lock(const QString& path, QString* reason);
    bool readDescription();
    bool inferDescription();

    Kind kind_ = Kind::Recording;
    QString path_;
    QString targetName_;
    QString errorString_;
    bool hasDescription_ = false;
    std::unique_ptr<QLockFile> lock_;
};
