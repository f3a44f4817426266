/*
 * Creates, names, syncs and places files so that a name already held is not written over. A free
 * name found by looking is only a candidate: the exclusive open, link or rename that follows
 * decides, and a lost race shows as a taken name. A new file goes through create(), is written by
 * the caller and ends in commit(); a finished file gets a further name through place(), or through
 * copyAs() or copyInto() where a copy is needed. Only makeAnew() removes what holds its name
 * first. The functions share no state and hand failures back as text or as a result value.
 */
#include "device_link/recording/newfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextBoundaryFinder>

#include <cerrno>
#include <cstdio> // renameat2
#include <limits>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

bool NewFile::isTaken(const QString& name)
{
#ifdef Q_OS_UNIX
    // Any entry of the folder: a link that leads nowhere holds its name too.
    struct stat status;
    return ::lstat(QFile::encodeName(name).constData(), &status) == 0;
#else
    return QFileInfo::exists(name) || QFileInfo(name).isSymLink();
#endif
}

// Only the last suffix counts: "a.dat" with 2 gives "a_2.dat", "a.tar.gz" gives "a.tar_2.gz". A
// numbered name comes back with an absolute path, while target itself is returned as it was given.
QString NewFile::numberedName(const QString& target, int n)
{
    if (n < 2)
        return target;
    const QFileInfo info(target);
    const QString suffix = info.suffix();
    const QString stem = info.absolutePath() + QLatin1Char('/') + info.completeBaseName();
    return suffix.isEmpty() ? QStringLiteral("%1_%2").arg(stem).arg(n)
                            : QStringLiteral("%1_%2.%3").arg(stem).arg(n).arg(suffix);
}

QString NewFile::freeName(const QString& target)
{
    // The first try, n = 1, is target itself, so numbers begin at 2. The answer holds only for the
    // moment of the look; the caller must still open or link exclusively.
    for (int n = 1;; ++n) {
        const QString name = numberedName(target, n);
        if (!isTaken(name))
            return name;
    }
}

namespace {

// The bytes of the longest name the file system of folder takes.
qint64 longestName(const QString& folder)
{
#ifdef Q_OS_UNIX
    // The folder may not exist yet, so the walk goes up to the nearest parent that gives an
    // answer.
    for (QString at = QFileInfo(folder).absoluteFilePath();;) {
        // pathconf returns -1 both for an error and for "no limit"; only an errno left at 0 tells
        // the second.
        errno = 0;
        const long most = ::pathconf(QFile::encodeName(at).constData(), _PC_NAME_MAX);
        if (most > 0)
            return most;
        if (most < 0 && errno == 0)
            return std::numeric_limits<qint64>::max(); // no bound
        const QString parent = QFileInfo(at).absolutePath();
        // The root is its own parent; without this test the loop would not end.
        if (parent == at)
            break;
        at = parent;
    }
#else
    Q_UNUSED(folder)
#endif
    return 255;
}

} // namespace

bool NewFile::nameFits(const QString& path)
{
    const QFileInfo info(path);
    // The limit is in encoded bytes, not characters: in UTF-8 an "ä" counts as two.
    return QFile::encodeName(info.fileName()).size() <= longestName(info.absolutePath());
}

QString NewFile::fittedName(const QString& folder, const QString& stem, const QString& tail, int reserve)
{
    const QString padding(reserve, QLatin1Char('_'));
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, stem);
    characters.toEnd();
    // Drops one grapheme at a time from the end, so no combined character is split. With a limit
    // of 255 bytes, a tail of 4 and a reserve of 10, an ASCII stem keeps at most 241 characters.
    for (int end = stem.size(); end > 0; end = characters.toPreviousBoundary()) {
        const QString name = folder + QLatin1Char('/') + stem.left(end) + tail;
        if (nameFits(name + padding))
            return name;
    }
    // Reached when stem is empty or not even its first character fits; the tail alone is not
    // measured again.
    return folder + QLatin1Char('/') + tail;
}

bool NewFile::create(const QString& target, QFile* file, QString* error)
{
    for (;;) {
        const QString name = freeName(target);
        file->setFileName(name);
        if (file->open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return true;
        // taken between the look and the open: the next one
        if (!isTaken(name)) {
            *error = JournalFile::writeFailureText(name, file->errorString(), file->error());
            return false;
        }
    }
}

bool NewFile::makeAnew(QFile* file, QIODevice::OpenMode mode)
{
#ifdef Q_OS_UNIX
    ::unlink(QFile::encodeName(file->fileName()).constData());
#else
    QFile::remove(file->fileName());
#endif
    // The removal's result needs no check: an entry that is still there makes this exclusive open
    // fail.
    return file->open(mode | QIODevice::NewOnly);
}

NewFile::Identity NewFile::identityOf(const QString& name)
{
    Identity identity;
#ifdef Q_OS_UNIX
    struct stat status;
    // lstat looks at the entry itself, so a link gives the empty identity, which equals nothing,
    // not even another empty one.
    if (::lstat(QFile::encodeName(name).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return identity;
    identity.device = QString::number(quint64(status.st_dev));
    identity.inode = QString::number(quint64(status.st_ino));
    // Padded to nine digits to keep the fraction right: 5 s and 42 ns give "5.000000042", not
    // "5.42".
    const QString nanoseconds = QString::number(qint64(status.st_mtim.tv_nsec)).rightJustified(9, QLatin1Char('0'));
    identity.modified = QString::number(qint64(status.st_mtim.tv_sec)) + QLatin1Char('.') + nanoseconds;
#else
    Q_UNUSED(name)
#endif
    return identity;
}

bool NewFile::commit(QFile* file, QString* error)
{
    const QString name = file->fileName();
    const QString folder = QFileInfo(name).absolutePath();
    bool synced = JournalFile::sync(*file);
    // Told before close(), which may clear the file's error.
    if (!synced)
        *error = JournalFile::writeFailureText(name, file->errorString(), file->error());
    file->close();
    // The folder comes after the file's data, so its entry is not made lasting for a file whose
    // sync failed.
    if (synced && !JournalFile::syncFolder(folder)) {
        *error = folderSyncFailureText(folder);
        synced = false;
    }
    if (!synced)
        QFile::remove(name);
    return synced;
}

// Reads errno, so it must be called straight after the failed sync, before another system call can
// change it.
QString NewFile::folderSyncFailureText(const QString& folder)
{
    return tr("the folder %1 could not be brought to the disk (%2)")
        .arg(QDir::toNativeSeparators(folder), qt_error_string(errno));
}

NewFile::Placed NewFile::place(const QString& from, const QString& to, bool* linked, QString* systemError)
{
    *linked = false;
#ifdef Q_OS_LINUX
    const QByteArray source = QFile::encodeName(from);
    const QByteArray name = QFile::encodeName(to);
    // link() fails with EEXIST when the name is held, so the check and the taking are one step.
    if (::link(source.constData(), name.constData()) == 0) {
        *linked = true;
        return Placed::Done;
    }
    int error = errno;
    // A file system without links: a rename that replaces nothing.
    if (error != EEXIST && error != EXDEV) {
        // After this rename from is gone and linked stays false, which tells unplace() to rename
        // back instead of removing.
        if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, name.constData(), RENAME_NOREPLACE) == 0)
            return Placed::Done;
        error = errno;
        // The kernel or the file system does not know a rename that replaces nothing; a plain
        // rename could replace a file, so none is tried.
        if (error == EINVAL || error == ENOSYS)
            return Placed::NoLinks;
    }
    if (error == EEXIST)
        return Placed::Taken;
    if (error == EXDEV)
        return Placed::OtherDisk;
    *systemError = qt_error_string(error);
    return Placed::Failed;
#else
    Q_UNUSED(from)
    Q_UNUSED(to)
    Q_UNUSED(systemError)
    return Placed::NoLinks;
#endif
}

NewFile::Placed NewFile::copyAs(const QString& from, const QString& to, QString* systemError)
{
    QFile source(from);
    QFile target(to);
    if (!source.open(QIODevice::ReadOnly)) {
        *systemError = source.errorString();
        return Placed::Failed;
    }
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (isTaken(to))
            return Placed::Taken;
        *systemError = target.errorString();
        return Placed::Failed;
    }
    bool copied = true;
    while (copied && !source.atEnd()) {
        const QByteArray block = source.read(JournalFile::kCopyBlockSize);
        // An empty block before the end is a failed read; without this test the loop could go on
        // forever.
        copied = !block.isEmpty() && target.write(block) == block.size();
    }
    if (!copied || !JournalFile::sync(target)) {
        *systemError = copied ? target.errorString() : source.errorString();
        target.close();
        // Removes only what this call made, since the exclusive open succeeded.
        QFile::remove(to);
        return Placed::Failed;
    }
    return Placed::Done;
}

void NewFile::unplace(const QString& from, const QString& to, bool linked)
{
    // A link left from in place, so dropping the second name loses no data.
    if (linked) {
        QFile::remove(to);
        return;
    }
#ifdef Q_OS_LINUX
    // Back under its own name, replacing nothing that took it meanwhile.
    ::renameat2(AT_FDCWD, QFile::encodeName(to).constData(), AT_FDCWD, QFile::encodeName(from).constData(),
                RENAME_NOREPLACE);
#else
    Q_UNUSED(from)
#endif
}

QString NewFile::copyInto(const QString& source, const QString& folder, const QString& target, QString* error,
                          const JournalFile::Progress& progress)
{
    QFile from(source);
    if (!from.open(QIODevice::ReadOnly)) {
        *error = JournalFile::readFailureText(source, from.errorString());
        return QString();
    }
    // Made as every new file is (what the umask leaves of 0666), not as a
    // temporary file only its owner may read.
    QFile copy;
    // For "a.dat" this is ".a.dat.part", or ".a.dat_2.part" when that is held, so the caller must
    // use the returned name and not build it.
    if (!create(folder + QStringLiteral("/.") + QFileInfo(target).fileName() + QStringLiteral(".part"), &copy, error))
        return QString();
    const qint64 total = from.size();
    qint64 done = 0;
    bool copied = true;
    while (copied && !from.atEnd()) {
        const QByteArray block = from.read(JournalFile::kCopyBlockSize);
        copied = !block.isEmpty() && copy.write(block) == block.size();
        done += block.size();
        // Told only after a block was written whole; an empty source makes no call.
        if (copied && progress)
            progress(done, total);
    }
    if (!copied || !JournalFile::sync(copy)) {
        *error = JournalFile::writeFailureText(target, copy.errorString(), copy.error());
        copy.close();
        QFile::remove(copy.fileName());
        return QString();
    }
    // The file stays on the disk under its hidden name; placing or removing it is left to the
    // caller.
    copy.close();
    return copy.fileName();
}
