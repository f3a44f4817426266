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
class QJsonObject;
class QLockFile;

// The folder in which a running recording or export keeps what it has
// received until it is saved:
// "<unsaved_data>/<kind>_<yyyyMMdd_HHmmss>_<n>_<name of the file to be made>",
// holding a lock file while its process works on it, a small description
// ("run.ini": the name of the file to be made, and for an export its
// sheets) and the run's own files. A folder whose process has gone (a
// crash, a kill, a save that failed while the program closed) is found at
// the next start and saved then; so is one whose description is lost (the
// kind is told by its files, the name by the folder's name). The kind is
// what the run's files are (a data journal, or sheet journals): a
// description that names the other kind is damage, told, and none of it is
// taken; a folder holding the files of both kinds is left where it is.
// A run's folder may be a link to one elsewhere (a run moved to another
// disk and linked in): it is saved as any, its lock file lies beside the
// link, and removing it removes the link, not what it leads to; a link to
// a run's folder of the runs' own is no run of its own, and a link to a
// folder that holds neither a run's journals nor its description is none
// either: it is left as it is, told. Nothing in a run's folder is written
// or removed through a link: the save's work files are made anew
// (NewFile::makeAnew), a link under the name of one removed as a link.
//
// Saving a run: the finished file is built in the run folder ("saving.part",
// with a rest file of what could not be read, "unreadable.part") and
// synced, the run is marked saved ("saved": each file's path, size, the file
// linked from and the identity of the file that takes the name (device,
// inode, time of its last change), the count, what the user is to learn;
// synced) while it
// is still locked, each file is given its name in its place (never
// replacing a file: when another took the name meanwhile, the next free
// name is marked and taken) and that folder synced; then the run folder is
// unlocked, renamed to a hidden name (no half-removed folder ever looks like
// a run) and removed. A run found marked at the next start whose files are
// in their places (the very files this save made, by their identity, not
// another's of the same size) is only removed, and its save told; a mark
// naming another file is damage: that file stays as it is, and the run is
// saved as one never marked (a mark of an earlier version, which tells no
// identity, proves a file the save's only while the file it was linked
// from is still there; else a save again takes that file only where it
// holds the very bytes the save makes). So a kill at any moment
// leaves the run or the saved files, never both and never neither. A marked
// file of this save that does not match its mark (cut short since) is set
// aside under a name that says so, and the run is saved again; a file an
// interrupted save put in its place whole is taken as it is, never saved a
// second time beside it.
//
// The folder lies in the program's data folder, not in the system's
// temporary folder: that one is often emptied at every start of the system
// (or kept in memory), and what it held would be lost with it.
class UnsavedRun
{
    Q_DECLARE_TR_FUNCTIONS(UnsavedRun)
public:
    enum class Kind { Recording, Export };

    // The steps of a save, in order, and where an abandoned run is found.
    enum class Step {
        CopyMade,  // the file is whole and synced in the run folder
        Marked,    // the run is marked saved
        Placed,    // a file has its name (the file it was linked from still too)
        Published, // the files are in their places
        Hidden,    // the run folder has its hidden name and is being removed
        Found      // (not of a save) a run an earlier process left is found, not locked yet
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
    // The name of the file to be made; of an abandoned run one that
    // savedName() gives of its description's name, else of its folder's,
    // else "recovered_<start>" with the kind's ending.
    QString targetName() const { return targetName_; }
    // Where an abandoned run is saved: targetName() right inside the folder
    // of its kind's files.
    QString targetPath() const;
    // When the run started (from its folder's name; invalid when unknown).
    QDateTime startTime() const;
    QString errorString() const { return errorString_; }
    // Whether the run's description was found (an abandoned run).
    bool hasDescription() const { return hasDescription_; }
    // What the user is to learn of an abandoned run's folder itself (a
    // description that named the other kind), whatever becomes of the run.
    QStringList notes() const { return notes_; }

    // Further values of the description (an export's sheets), as a list of
    // texts; written at once. False when the description cannot be written.
    bool setList(const QString& key, const QStringList& values);
    QStringList list(const QString& key) const;
    // Whether the description holds key, whatever its value.
    bool holds(const QString& key) const;

    // Where the finished file is built before it is moved to its place.
    QString stagingPath() const { return filePath(QLatin1String(kStagingName)); }

    // What a save puts in its place.
    struct Publication
    {
        QString staged;    // the file, whole, in the run folder
        QString target;    // the name it is to take; once placed, the name it took
        qint64 count = 0;  // its chunks or rows
        QString rest;      // a rest file (RestFile) in the run folder, if any
        QString restFile;  // once placed, the name the rest file took beside the file
        QStringList notes; // what the user is to learn of the save besides the rest file
        // Rows kept unchanged in the rest file (of a save of those alone, in
        // the file), as they cannot be held otherwise, and their bytes: the
        // rest are bytes that could not be read.
        qint64 heldRows = 0;
        qint64 heldBytes = 0;
    };
    // Moves the publication's files (whole, in the run folder) to their
    // places: syncs them, marks the run saved (the mark keeps the notes and
    // the held rows), gives the file its name, the rest file its name beside
    // it (RestFile::nameBeside the name the file took), copying each first
    // when that lies on another disk, and syncs their folder. A file is never
    // replaced: when one holds the name by then, the next free name is
    // marked and taken; but a name where an interrupted save of this run put
    // a file with the same bytes (earlierSave finds them) is taken as it is,
    // so that nothing is saved twice. progress (when given) tells the bytes
    // of a copy to another disk. False with error (in words for the user)
    // when it could not, also when their folder could not be synced; the
    // run is then unmarked and nothing of this save stays under a name.
    bool publish(Publication* publication, QString* error, const JournalFile::Progress& progress = {});

    // What the save of an earlier process left, as the run's mark and the
    // files tell it.
    enum class EarlierSave {
        None,  // none, or not whole in its place: the run is to be saved
        Saved, // its files are in their places, whole: the run is to go
        Failed // a file of it that is not whole could not be set aside
    };
    // The files a save put in their places, by the run's mark.
    struct SavedFiles
    {
        QString file;      // the saved file; of a save of unreadable bytes only, the rest file
        qint64 size = 0;
        qint64 count = 0;  // its chunks or rows
        QString restFile;  // the rest file beside it, if any
        qint64 restSize = 0;
        QStringList notes; // what the save was to tell besides the rest file
        qint64 heldRows = 0; // as in Publication (none by a mark of an earlier version)
        qint64 heldBytes = 0;
    };
    // Checks the run's mark against the files: a marked file counts as this
    // run's where it is the file of the identity marked (of a mark without
    // one, while the staged file it was linked from is still there and the
    // same file). When all are in their places and whole, saved tells
    // them. A file this run's save put in its place that is no longer whole
    // (cut short since) is set aside under a name that says so, which no
    // file holds ("<name>_incomplete.<suffix>"), told in notes, and the run
    // is to be saved again (publish takes the others that are whole as they
    // are); Failed with error when it cannot be renamed.
    EarlierSave earlierSave(SavedFiles* saved, QStringList* notes, QString* error);
    // Drops the mark and what a save staged (the save was cut short).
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
    // A folder that an interrupted removal left under its hidden name is
    // removed first.
    static std::vector<std::unique_ptr<UnsavedRun>> abandoned(std::vector<LeftAlone>* leftAlone = nullptr);
    // Whether the folder of the unsaved runs holds anything for abandoned()
    // to do: a run, or a folder left under its hidden name.
    static bool holdsWork();

    // The name a run of kind is saved as, from name (a file name that a
    // description or a folder's name gives): its last part, with the kind's
    // ending (".dat", ".xlsx") put on where it lacks it; empty where nothing
    // a user is offered is left once the ending is taken off (nothing, ".",
    // "..", a hidden name) or where the name holds a NUL, which no file's
    // name on the disk holds.
    static QString savedName(Kind kind, const QString& name);

    static QString folder();
    static constexpr const char* kDescriptionName = "run.ini";
    static constexpr const char* kLockName = "lock";
    static constexpr const char* kSavedName = "saved";
    static constexpr const char* kStagingName = "saving.part";
    static constexpr const char* kRestStagingName = "unreadable.part";

private:
    struct Placing;
    // Gives placing's file the first of the names from first on that no file
    // holds (marked before each try), or takes one that holds the same bytes.
    bool place(Placing* placing, const QString& first, const std::function<bool()>& mark, QString* error,
               const JournalFile::Progress& progress);
    bool writeMark(const Placing& file, const Placing& rest, const Publication& publication, QString* error);
    // Sets file (of size bytes by the mark, but not whole) aside; notes tell.
    bool setAside(const QString& file, qint64 size, bool isRest, QStringList* notes, QString* error);
    // Locks the folder at path; false with reason (empty when a living
    // process of this computer holds it).
    bool lock(const QString& path, QString* reason);
    // The kinds whose journals the run folder holds.
    struct FileKinds
    {
        bool recording = false;
        bool exported = false;
    };
    FileKinds fileKinds() const;
    // The description, read as the run's; false when it is lost, cannot be
    // read, or names the other kind than the files (not the run's, told in
    // notes_).
    bool readDescription(const FileKinds& files);
    bool inferDescription(const FileKinds& files);
    // The description's values, none when it is not the run's.
    QJsonObject description() const;

    Kind kind_ = Kind::Recording;
    QString path_;
    QString targetName_;
    QString errorString_;
    bool hasDescription_ = false;
    bool foreignDescription_ = false; // names the other kind than the files
    QStringList notes_;
    std::unique_ptr<QLockFile> lock_;
    // Files an earlier save of the run put in their places whole.
    QStringList earlierFiles_;
};
