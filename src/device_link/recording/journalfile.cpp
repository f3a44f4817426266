/*
 * Keeps an append-only journal on disk and holds in memory whatever could not be written. written_
 * counts the bytes known to be whole in the file and pending_ continues the journal right after
 * them, so read() and copyTo() present both as one run of bytes. Once an append fails, failed_
 * sends later appends to pending_ until create() starts afresh, and writePending() moves that
 * queue to disk. The static helpers flush files and folders to the device, turn failures into text
 * for the user and compare or probe paths.
 */
#include "device_link/recording/journalfile.h"

#include "common/zpathlocal.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <cerrno>
#include <limits>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <io.h>
#endif

namespace {

// Less free space than this where a write failed: the disk is full (a large
// block may not have fitted into what was left).
constexpr qint64 kNearlyFullBytes = 2 * 1048576;

} // namespace

JournalFile::~JournalFile()
{
    close();
}

// Takes the entry out of JournalSyncer and drops the pointer, so the checks of synced_ before
// marking a change skip a closed file.
void JournalFile::unregister()
{
    JournalSyncer::remove(synced_);
    synced_.reset();
}

bool JournalFile::create(const QString& fileName)
{
    // Closing first ends the registration of the previous file; the resets below then discard its
    // pending bytes too, so these must be written or copied before create() is called again.
    close();
    file_.setFileName(fileName);
    written_ = 0;
    pending_.clear();
    failed_ = false;
    errorString_.clear();
    // Appending and unbuffered: every write lands at the end, at once.
    if (!file_.open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered) || !file_.resize(0)) {
        errorString_ = writeFailureText(fileName, file_.errorString(), file_.error());
        file_.close();
        return false;
    }
    // Registered only once the file is open and emptied, as the handle is valid from then until
    // close().
    synced_ = JournalSyncer::add(file_.handle(), QFileInfo(fileName).absolutePath());
    return true;
}

bool JournalFile::openExisting(const QString& fileName)
{
    close();
    file_.setFileName(fileName);
    written_ = 0;
    pending_.clear();
    failed_ = true; // never written again
    errorString_.clear();
    if (!file_.open(QIODevice::ReadOnly)) {
        errorString_ = file_.errorString();
        return false;
    }
    written_ = file_.size();
    return true;
}

// Unregisters before closing, because the handle number given to JournalSyncer may be reused by
// another file once it is closed. pending_ and written_ are left as they are: nothing queued is
// written here.
void JournalFile::close()
{
    unregister();
    if (file_.isOpen())
        file_.close();
}

bool JournalFile::append(const QByteArray& bytes)
{
    // After a failure everything queues up, even if there is room again: a later record written
    // directly would land in front of the earlier ones still in pending_.
    if (failed_) {
        pending_ += bytes;
        return false;
    }
    const qint64 n = file_.write(bytes);
    if (n == bytes.size()) {
        written_ += n;
        if (synced_)
            synced_->changed = true;
        return true;
    }
    failed_ = true;
    errorString_ = writeFailureText(file_.fileName(), file_.errorString(), file_.error());
    // A part that was written goes again: the file ends after a whole record.
    if (n > 0)
        file_.resize(written_);
    pending_ = bytes;
    return false;
}

// Writes the whole queue in one go, or keeps all of it for another try. Success does not clear
// failed_, so later appends queue again and need another call.
bool JournalFile::writePending()
{
    if (pending_.isEmpty())
        return true;
    if (!file_.isOpen() || !file_.isWritable())
        return false;
    // Append mode puts these bytes at the end of the file, which is written_ as long as partial
    // writes are cut off again, so the offsets read() gave for pending bytes stay the same.
    const qint64 n = file_.write(pending_);
    if (n == pending_.size()) {
        written_ += n;
        pending_.clear();
        if (synced_)
            synced_->changed = true;
        return true;
    }
    if (n > 0)
        file_.resize(written_);
    return false;
}

// Returns fewer bytes than asked for, possibly none, at the end of the journal or on a read error,
// so callers must check the size.
QByteArray JournalFile::read(qint64 offset, qint64 length)
{
    QByteArray bytes;
    if (offset < 0 || length <= 0)
        return bytes;
    if (offset < written_) {
        const qint64 fromFile = qMin(length, written_ - offset);
        if (!file_.seek(offset))
            return bytes;
        bytes = file_.read(fromFile);
        // Stops at a short file read: adding pending bytes here would join two places that are not
        // adjacent.
        if (bytes.size() != fromFile)
            return bytes;
    }
    // With written_ 100 and 50 bytes pending, read(90, 30) takes 10 from the file, giving
    // inPending 0 and rest 20; read(120, 10) skips the file and starts at 20 in pending_.
    const qint64 inPending = offset + bytes.size() - written_;
    const qint64 rest = length - bytes.size();
    if (rest > 0 && inPending >= 0 && inPending < pending_.size())
        bytes += pending_.mid(int(inPending), int(qMin<qint64>(rest, pending_.size() - inPending)));
    return bytes;
}

bool JournalFile::copyTo(QFileDevice& destination, qint64 length)
{
    return copyTo(destination, length, Progress(), 0, length);
}

// Copies the first length bytes block by block, pending ones included. done is what earlier steps
// had already copied, so several copies can share one progress count up to total. On failure the
// destination keeps the blocks written so far.
bool JournalFile::copyTo(QFileDevice& destination, qint64 length, const Progress& progress, qint64 done,
                         qint64 total)
{
    if (length > size())
        return false;
    for (qint64 at = 0; at < length;) {
        const qint64 wanted = qMin(kCopyBlockSize, length - at);
        const QByteArray block = read(at, wanted);
        if (block.size() != wanted || destination.write(block) != block.size())
            return false;
        at += block.size();
        if (progress)
            progress(done + at, total);
    }
    return true;
}

bool JournalFile::syncHandle(int handle)
{
#if defined(Q_OS_LINUX)
    // fdatasync leaves out metadata that reading the data back does not need, such as the
    // modification time, but does store a changed file size.
    return ::fdatasync(handle) == 0;
#elif defined(Q_OS_UNIX)
    return ::fsync(handle) == 0;
#elif defined(Q_OS_WIN)
    return ::_commit(handle) == 0;
#else
    Q_UNUSED(handle)
    return true;
#endif
}

bool JournalFile::sync(QFileDevice& file)
{
    // Qt's own buffer has to reach the system first, since syncing the handle covers only what the
    // system has received.
    if (!file.flush())
        return false;
    return file.handle() < 0 || syncHandle(file.handle());
}

// On Unix, syncing a file does not ensure that its entry in the folder is stored; a newly created
// or renamed file needs its folder synced as well.
bool JournalFile::syncFolder(const QString& folder)
{
#ifdef Q_OS_UNIX
    const int handle = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0)
        return false;
    const bool synced = ::fsync(handle) == 0;
    ::close(handle);
    return synced;
#else
    // The file system keeps its folders itself (a journal of its own).
    Q_UNUSED(folder)
    return true;
#endif
}

namespace {

// The folder of path (path itself when it is one), and the nearest folder of
// it that exists.
void folders(const QString& path, QString* folder, QString* existing)
{
    const QFileInfo info(path);
    *folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    *existing = *folder;
    // Climbs until a folder exists: for /a/b/c.bin with only /a present, folder is /a/b and
    // existing is /a. A root is its own parent, which ends the loop.
    while (!existing->isEmpty() && !QFileInfo(*existing).isDir()) {
        const QString parent = QFileInfo(*existing).absolutePath();
        if (parent == *existing)
            break;
        *existing = parent;
    }
}

} // namespace

bool JournalFile::isDiskFull(const QString& path)
{
    QString folder;
    QString existing;
    folders(path, &folder, &existing);
    // Asks about the nearest existing folder, because a path that does not exist yet belongs to no
    // volume QStorageInfo could report on.
    const QStorageInfo storage(existing);
    return storage.isValid() && storage.isReady() && !storage.isReadOnly()
        && storage.bytesAvailable() < kNearlyFullBytes;
}

QString JournalFile::writeFailureText(const QString& path, const QString& systemError, QFileDevice::FileError error)
{
    return writeFailure(path, systemError, error, false);
}

QString JournalFile::fileWriteFailureText(const QString& path, const QString& systemError,
                                          QFileDevice::FileError error)
{
    return writeFailure(path, systemError, error, true);
}

// Tries the causes from the most specific to the least: a full disk, then a problem with the
// folder, then the system's own message. namingFile chooses whether the file or its folder is
// named.
QString JournalFile::writeFailure(const QString& path, const QString& systemError, QFileDevice::FileError error,
                                  bool namingFile)
{
    QString folder;
    QString existing;
    folders(path, &folder, &existing);
    const QString file = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    if (error == QFileDevice::ResourceError || isDiskFull(path))
        return namingFile ? tr("%1 cannot be written: the disk holding it is full").arg(file)
                          : tr("the disk holding %1 is full").arg(QDir::toNativeSeparators(folder));
    // A folder that is read-only, or cannot be made, is told as such.
    const QString problem = ZPathLocal::folderProblem(folder);
    if (!problem.isEmpty())
        return problem;
    return tr("%1 cannot be written (%2)").arg(namingFile ? file : QDir::toNativeSeparators(folder), systemError);
}

bool JournalFile::writeWhole(QFileDevice& file, const char* bytes, qint64 size)
{
    for (qint64 done = 0; done < size;) {
        const qint64 n = file.write(bytes + done, size - done);
        // A write may take only part of the bytes, so the loop goes on with the remainder; 0
        // counts as failure, or it could repeat forever.
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

bool JournalFile::writeWhole(QFileDevice& file, const QByteArray& bytes)
{
    return writeWhole(file, bytes.constData(), bytes.size());
}

QString JournalFile::readFailureText(const QString& path, const QString& reason)
{
    return tr("%1 cannot be read (%2)").arg(QDir::toNativeSeparators(path), reason);
}

bool JournalFile::isMissing(const QString& path)
{
#ifdef Q_OS_UNIX
    struct stat status;
    // lstat does not follow links, so a dangling link is not missing. Other errors, such as a
    // denied permission, also give false, as they do not prove absence.
    return ::lstat(QFile::encodeName(path).constData(), &status) != 0 && errno == ENOENT;
#else
    const QFileInfo info(path);
    return !info.exists() && !info.isSymLink();
#endif
}

bool JournalFile::isSameFile(const QString& a, const QString& b)
{
#ifdef Q_OS_UNIX
    struct stat first;
    struct stat second;
    // Device and inode together identify a file, so hard links and symbolic links to it count as
    // the same. If either path cannot be examined, the answer is false.
    return ::stat(QFile::encodeName(a).constData(), &first) == 0 && ::stat(QFile::encodeName(b).constData(), &second) == 0
        && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
#else
    return QFileInfo(a).canonicalFilePath() == QFileInfo(b).canonicalFilePath();
#endif
}

QString JournalFile::countText(qint64 count)
{
    return QString::number(count);
}

int JournalFile::pluralOf(qint64 count)
{
    // Limits the count to the range of int instead of letting it wrap: 3000000000 becomes
    // 2147483647, and a negative count becomes 0.
    return int(qBound<qint64>(0, count, std::numeric_limits<int>::max()));
}
