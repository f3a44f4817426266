#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QLockFile;

// The folder in which a running recording or export keeps what it has
// received until it is saved: "<unsaved_data>/<kind>_<start>_<n>", holding
// a lock file while its process works on it, a small description
// ("run.ini": the name of the file to be made, and for an export its
// sheets) and the run's own files. The folder is removed once the run is
// saved. A folder whose process has gone (a crash, a kill, a save that
// failed while the program closed) is found at the next start and saved
// then.
//
// The folder lies in the program's data folder, not in the system's
// temporary folder: that one is often emptied at every start of the system
// (or kept in memory), and what it held would be lost with it.
class UnsavedRun
{
    Q_DECLARE_TR_FUNCTIONS(UnsavedRun)
public:
    enum class Kind { Recording, Export };

    UnsavedRun() = default;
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
    QString errorString() const { return errorString_; }

    // Further values of the description (an export's sheets), as a list of
    // texts; written at once. False when the description cannot be written.
    bool setList(const QString& key, const QStringList& values);
    QStringList list(const QString& key) const;

    // The run was saved: the folder goes.
    void remove();
    // The run stays for the next start: the folder is unlocked and left.
    void release();

    // The folders of runs whose process has gone, each locked for this
    // process, oldest first. Folders that cannot be read are skipped.
    static std::vector<std::unique_ptr<UnsavedRun>> abandoned();

    static QString folder();
    static constexpr const char* kDescriptionName = "run.ini";
    static constexpr const char* kLockName = "lock";

private:
    bool lock(const QString& path);
    bool readDescription();

    Kind kind_ = Kind::Recording;
    QString path_;
    QString targetName_;
    QString errorString_;
    std::unique_ptr<QLockFile> lock_;
};
