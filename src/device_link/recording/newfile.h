#pragma once

#include "device_link/recording/journalfile.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QString>

class QFile;

// Files that are made new and given their names without ever replacing a
// file: the helpers every save of a recording, an export and their rest
// files shares. A name is taken only when no file holds it; a file that
// took it meanwhile moves the save on to the next free name.
class NewFile
{
    Q_DECLARE_TR_FUNCTIONS(NewFile)
public:
    // Whether an entry of its folder holds name: a file, a folder, a link
    // (also one that leads nowhere).
    static bool isTaken(const QString& name);
    // target with a number n added before its suffix ("<name>_<n>.<suffix>");
    // target itself for n below 2.
    static QString numberedName(const QString& target, int n);
    // target itself when no entry holds that name, else the first name that
    // none holds with a number added before its suffix ("<name>_2.<suffix>").
    static QString freeName(const QString& target);
    // Whether the file system of the folder of path takes a name as long as
    // its name: its bytes are no more than the most the system tells (of
    // the nearest folder that is there; 255 where it tells none).
    static bool nameFits(const QString& path);
    // folder/<stem><tail>, stem cut short at whole characters where the
    // name with reserve bytes more would not fit (nameFits).
    static QString fittedName(const QString& folder, const QString& stem, const QString& tail, int reserve);
    // Creates file at freeName(target), a name no file holds at that moment
    // (opened new only: a file that took the name meanwhile moves it on to
    // the next), open for writing. False with the reason told in error when
    // it cannot be created.
    static bool create(const QString& target, QFile* file, QString* error);
    // Makes a work file of a run (in its folder) anew and opens it with
    // mode: an entry that holds the name is removed first (a link as a
    // link: what it leads to is never opened, emptied or removed), then the
    // file is made new only, so that an entry that takes the name meanwhile
    // fails the open instead of being written through. False with the
    // reason in file's errorString.
    static bool makeAnew(QFile* file, QIODevice::OpenMode mode);
    // The identity of the file (not a link) at name, as a mark of a save
    // keeps it: its device, inode and time of its last change; none (empty
    // values) for anything else or nothing.
    struct Identity
    {
        QString device;
        QString inode;
        QString modified;
        bool isEmpty() const { return inode.isEmpty(); }
        // Whether both name one file, whatever became of it since.
        bool isSameFile(const Identity& other) const
        {
            return !isEmpty() && device == other.device && inode == other.inode;
        }
        bool operator==(const Identity& other) const { return isSameFile(other) && modified == other.modified; }
        bool operator!=(const Identity& other) const { return !(*this == other); }
    };
    static Identity identityOf(const QString& name);

    // Brings a file create() made, written whole, to the disk with its
    // folder entry and closes it. On failure the file is removed and error
    // tells why.
    static bool commit(QFile* file, QString* error);

    // What became of giving a file a further name.
    enum class Placed {
        Done,      // the file has the name
        Taken,     // a file holds the name already
        OtherDisk, // the name lies on another disk
        NoLinks,   // its file system gives names neither by a link nor by a rename that replaces nothing
        Failed
    };
    // Gives the file from the name to unless a file holds it: a link (from
    // keeps its name too: linked is set), else a rename that replaces
    // nothing. On failure systemError tells why.
    static Placed place(const QString& from, const QString& to, bool* linked, QString* systemError);
    // Copies the file from to the name to, made new (where place cannot),
    // and brings it to the disk: Taken when a file holds the name. A copy
    // cut short (a crash) stays under the name; from keeps its own.
    static Placed copyAs(const QString& from, const QString& to, QString* systemError);
    // Takes back what place() did.
    static void unplace(const QString& from, const QString& to, bool linked);
    // A synced copy of source in folder under a hidden name of its own, for
    // a target (named after it) on another disk, made as any new file (0666
    // less the umask); empty with error when it cannot be made. progress
    // tells the bytes copied.
    static QString copyInto(const QString& source, const QString& folder, const QString& target, QString* error,
                            const JournalFile::Progress& progress = {});

    // A failed sync of folder, told with the system's reason (errno).
    static QString folderSyncFailureText(const QString& folder);
};
