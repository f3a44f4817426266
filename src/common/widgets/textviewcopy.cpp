/*
 * Keeps the latest text on disk as a chain of files, oldest first. append() gathers lines in
 * pending_, and writePending() puts them as one block into the last file, after makeRoom() has
 * dropped files from the front if the bound or the free space asks for it. A loss sets trimmed_
 * and lastLoss_, from which heldFrom() answers, and goes through tell(). saveTo() reads the chain
 * in order, adds pending_ and ends in clear(), which starts the record anew. removeStale() needs
 * no copy object and goes by the lock files alone.
 */
#include "common/widgets/textviewcopy.h"

#include "common/zdiskreservation.h"
#include "common/zlog.h"
#include "common/zmessagemanager.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStorageInfo>
#include <QTemporaryFile>

#include <atomic>

namespace {

// Shared by all copies. A change counts from the next block of an existing copy, but its
// segmentBytes_ stays as the constructor worked it out.
std::atomic<qint64> copyBound {TextViewCopy::kDefaultBound};

constexpr qint64 kMiB = qint64(1) << 20;
// The default bound of 2 GB / 16 just meets this cap; a larger bound gives more files, not larger
// ones.
constexpr qint64 kMostSegmentBytes = 128 * kMiB;
// A copy is a chain of about this many files when it is full, so that a
// loss takes about this fraction of it.
constexpr int kSegmentsWhenFull = 16;

// Has to match the names startSegment() makes, or removeStale() would miss them.
const QString kFilePattern = QStringLiteral("zarvolin_text_*.txt");
const QString kLockSuffix = QStringLiteral(".lock");

// A lock that counts as stale only when its process is gone, however old.
std::unique_ptr<QLockFile> lockFor(const QString& fileName)
{
    auto lock = std::make_unique<QLockFile>(fileName + kLockSuffix);
    lock->setStaleLockTime(0);
    return lock;
}

} // namespace

const QString TextViewCopy::kRoomMessageKey = QStringLiteral("TextViewCopy/room");

struct TextViewCopy::Segment
{
    QFile file;
    // When its first line was given.
    QDateTime start;
    // Bytes of the blocks written in full. saveTo() reads exactly this far, and a failed write is
    // cut back to it.
    qint64 size = 0;
    // Held while the file lives; the file goes first.
    std::unique_ptr<QLockFile> lock;

    ~Segment()
    {
        // Erasing a segment from the chain thus deletes its file. The lock goes last: let go
        // earlier, it would leave a file that removeStale() in another process could take for a
        // leftover.
        file.close();
        file.remove();
        lock.reset();
    }
};

qint64 TextViewCopy::bound()
{
    return copyBound.load();
}

void TextViewCopy::setBound(qint64 bytes)
{
    copyBound = bytes;
}

qint64 TextViewCopy::reserveFor(qint64 diskBytes)
{
    // A 1000 MB disk keeps 100 MB free; from 2560 MB up the reserve stays at 256 MB.
    return qMin(kMostReserve, diskBytes / 10);
}

TextViewCopy::TextViewCopy(const QString& folder)
    : folder_(folder)
{
    const QStorageInfo storage(folder_);
    const qint64 disk = storage.isValid() && storage.bytesTotal() > 0 ? storage.bytesTotal() : bound();
    // A 512 MB disk under the default bound gives files of 32 MB. A bound below 1 MB still gives
    // 64 KB, one block, per file.
    segmentBytes_ = qBound(qint64(kWriteBytes), qMin(bound(), disk) / kSegmentsWhenFull, kMostSegmentBytes);
    startSegment();
}

TextViewCopy::~TextViewCopy() = default;

bool TextViewCopy::startSegment()
{
    // A unique name, private to this user; the file is then written without
    // a buffer of its own, so that a write that fails leaves nothing behind.
    QString name;
    {
        QTemporaryFile maker(folder_ + QStringLiteral("/zarvolin_text_XXXXXX.txt"));
        // The file has to outlast maker, which only makes it and its name; it is locked and opened
        // again below.
        maker.setAutoRemove(false);
        if (!maker.open())
            return false;
        name = maker.fileName();
    }
    auto segment = std::make_unique<Segment>();
    segment->lock = lockFor(name);
    if (!segment->lock->tryLock(0)) {
        // Not held, the file is still removed with the copy; only a sweep
        // after a kill would take it for a leftover once it is old.
        zWarning().noquote() << "the lock file of" << name << "cannot be made:" << segment->lock->error();
        segment->lock.reset();
    }
    segment->file.setFileName(name);
    if (!segment->file.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        QFile::remove(name);
        return false;
    }
    segments_.push_back(std::move(segment));
    return true;
}

QString TextViewCopy::currentFileName() const
{
    return segments_.empty() ? QString() : segments_.back()->file.fileName();
}

QStringList TextViewCopy::fileNames() const
{
    QStringList names;
    for (const auto& segment : segments_)
        names << segment->file.fileName();
    return names;
}

QDateTime TextViewCopy::heldFrom() const
{
    if (!trimmed_)
        return QDateTime();
    // Files without a start hold no lines yet. If no file has one, the oldest pending line counts,
    // and with nothing pending the time of the last loss.
    for (const auto& segment : segments_) {
        if (segment->start.isValid())
            return segment->start;
    }
    return pending_.isEmpty() ? lastLoss_ : pendingSince_;
}

void TextViewCopy::append(const QByteArray& lines)
{
    // Set only for an empty buffer, so that it stays the time of the oldest line waiting.
    if (pending_.isEmpty())
        pendingSince_ = QDateTime::currentDateTime();
    pending_ += lines;
    if (pending_.size() >= kWriteBytes)
        writePending();
}

void TextViewCopy::flush()
{
    writePending();
}

// A file is judged full before a write, so its last block may take it past segmentBytes_; a block
// is not split over two files. Null when the chain is empty and no file can be made.
TextViewCopy::Segment* TextViewCopy::writableSegment()
{
    if (segments_.empty() && !startSegment())
        return nullptr;
    // A full file stays as it is; the lines go on in a new one (or in the
    // full one when no new one can be made).
    if (segments_.back()->size >= segmentBytes_)
        startSegment();
    return segments_.back().get();
}

void TextViewCopy::writePending()
{
    if (pending_.isEmpty())
        return;
    const qint64 incoming = pending_.size();
    sinceRoomCheck_ += incoming;
    // The bound is checked for each block, the disk only once 256 KB have come in, which is every
    // fourth block of 64 KB. Dropped blocks count too, so a copy with noRoom_ set looks again
    // after as much.
    if (sinceRoomCheck_ >= kRoomCheckBytes || held_ + incoming > bound()) {
        sinceRoomCheck_ = 0;
        makeRoom(incoming);
    }
    if (noRoom_) {
        dropPending(Loss::Room, -1);
        return;
    }
    // A write can still fail when something else filled the disk since the
    // last look: the oldest lines then give way, one file at a time.
    for (std::size_t attempts = segments_.size() + 1; attempts > 0; --attempts) {
        // Each failed round costs a file, so the chain may be empty after as many rounds as it had
        // files; the one extra round can then try a new file.
        Segment* segment = writableSegment();
        if (!segment)
            break;
        const qint64 before = segment->size;
        if (segment->file.write(pending_) == incoming) {
            if (!segment->start.isValid())
                segment->start = pendingSince_;
            segment->size += incoming;
            held_ += incoming;
            pending_.clear();
            return;
        }
        // A short write may have left part of the block. Without the cut and the seek, the next
        // try would put the block behind that part, and size would no longer match the file.
        segment->file.resize(before);
        segment->file.seek(before);
        dropOldest(Loss::Failure, -1);
        makeRoom(incoming);
        if (noRoom_)
            break;
    }
    // The block is given up here, so that pending_ does not grow while the disk refuses it.
    dropPending(Loss::Failure, -1);
}

bool TextViewCopy::lowOnRoom(QStorageInfo& storage, qint64 incoming, qint64* available) const
{
    // Storage figures are cached, so without this makeRoom() would not see the room that a dropped
    // file gave back.
    storage.refresh();
    // A disk that cannot be measured does not count as low, so no lines are dropped on a guess.
    if (!storage.isValid() || !storage.isReady())
        return false;
    // Room a pending save holds is not the copy's to take.
    *available = storage.bytesAvailable() - ZDiskReservation::reservedOn(folder_);
    return *available - incoming < reserveFor(storage.bytesTotal());
}

void TextViewCopy::makeRoom(qint64 incoming)
{
    QStorageInfo storage(folder_);
    qint64 available = -1;
    while (!segments_.empty()) {
        // The bound goes first, as it needs no look at the disk. Even the file being written may
        // go; writableSegment() then makes a new one.
        if (held_ + incoming > bound())
            dropOldest(Loss::Bound, -1);
        else if (lowOnRoom(storage, incoming, &available))
            dropOldest(Loss::Room, available);
        else
            break;
    }
    // Worked out anew on each call, so the first check that finds room again lifts it.
    noRoom_ = segments_.empty() && lowOnRoom(storage, incoming, &available);
}

void TextViewCopy::dropOldest(Loss why, qint64 available)
{
    if (segments_.empty())
        return;
    // Has to come before the erase, which destroys the segment and its size.
    held_ -= segments_.front()->size;
    segments_.erase(segments_.begin());
    trimmed_ = true;
    lastLoss_ = QDateTime::currentDateTime();
    tell(why, available);
}

void TextViewCopy::dropPending(Loss why, qint64 available)
{
    if (pending_.isEmpty())
        return;
    pending_.clear();
    trimmed_ = true;
    lastLoss_ = QDateTime::currentDateTime();
    tell(why, available);
}

void TextViewCopy::tell(Loss why, qint64 available)
{
    // One report covers a whole run of losses; clear() allows the next one.
    if (told_)
        return;
    told_ = true;
    const QString owner = ownerName ? ownerName() : QString();
    const QString copy = owner.isEmpty() ? QStringLiteral("the copy of a text view")
                                         : QStringLiteral("the copy of the text view of \"%1\"").arg(owner);
    switch (why) {
    case Loss::Bound:
        zWarning().noquote() << copy << "in" << folder_ << "reached its bound of" << bound() / kMiB
                             << "MB: its oldest lines give way to the latest ones";
        break;
    case Loss::Room:
        zWarning().noquote() << "free space in" << folder_ << "runs low"
                             << (available >= 0 ? QStringLiteral("(%1 MB left):").arg(double(available) / kMiB, 0, 'f', 1)
                                                : QStringLiteral(":"))
                             << "the oldest lines of" << copy
                             << "give way to the latest ones, and no lines are kept while there is no room";
        break;
    case Loss::Failure:
        zWarning().noquote() << copy << "could not be written in" << folder_
                             << "(the disk is full): its oldest lines give way to the latest ones";
        break;
    }
    if (why != Loss::Bound)
        ZMessageManager::showMessageBoxOnce(
            kRoomMessageKey,
            QCoreApplication::translate("TextViewCopy",
                                        "The disk of %1 is nearly full. The text views keep only their latest "
                                        "lines there from now on, so \"Save to File\" saves only those. Free "
                                        "some space to keep all lines again.")
                .arg(QDir::toNativeSeparators(folder_)));
}

qint64 TextViewCopy::removeStale(const QString& folder)
{
    const QDir dir(folder);
    qint64 freed = 0;
    int removed = 0;
    const QDateTime now = QDateTime::currentDateTime();
    const QFileInfoList files = dir.entryInfoList({kFilePattern}, QDir::Files | QDir::Hidden);
    for (const QFileInfo& info : files) {
        const QString name = info.absoluteFilePath();
        // Asked before tryLock(), which makes the lock file itself.
        const bool hadLock = QFileInfo::exists(name + kLockSuffix);
        // A file without a lock may be between its making and its locking in startSegment(): at 20
        // s it is left alone, at 90 s it may go.
        if (!hadLock && info.lastModified().msecsTo(now) < kStaleGraceMs)
            continue; // a copy in the making
        const std::unique_ptr<QLockFile> lock = lockFor(name);
        if (!lock->tryLock(0))
            continue; // a running process holds it
        const qint64 size = info.size();
        if (QFile::remove(name)) {
            freed += size;
            ++removed;
        }
        lock->unlock();
    }
    // Lock files whose copy has gone.
    const QFileInfoList locks = dir.entryInfoList({kFilePattern + kLockSuffix}, QDir::Files | QDir::Hidden);
    for (const QFileInfo& info : locks) {
        const QString name = info.absoluteFilePath();
        if (QFileInfo::exists(name.left(name.size() - kLockSuffix.size())))
            continue;
        const std::unique_ptr<QLockFile> lock = lockFor(name.left(name.size() - kLockSuffix.size()));
        // Taking the lock and letting it go is what deletes the lock file; one that a running
        // process holds cannot be taken and stays.
        if (lock->tryLock(0))
            lock->unlock();
    }
    if (removed > 0)
        zInfo().noquote() << QStringLiteral("%1 text view copies that no running program holds were removed from %2 "
                                            "(%3 MB)")
                                 .arg(removed)
                                 .arg(folder)
                                 .arg(double(freed) / kMiB, 0, 'f', 1);
    return freed;
}

bool TextViewCopy::saveTo(const QString& target, QString* error)
{
    QFile out(target);
    const auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        out.close();
        if (out.exists())
            out.remove();
        // Reading moved the positions, and writePending() writes where the file stands, so each
        // goes back to its end.
        for (const auto& segment : segments_)
            segment->file.seek(segment->size);
        return false;
    };
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return fail(out.errorString());
    for (const auto& segment : segments_) {
        if (!segment->file.seek(0))
            return fail(segment->file.errorString());
        for (qint64 left = segment->size; left > 0;) {
            // Read in pieces, so that a large file is not held in memory whole: 10 MB come as 4, 4
            // and 2.
            const QByteArray piece = segment->file.read(qMin(left, 4 * kMiB));
            if (piece.isEmpty())
                return fail(segment->file.errorString());
            if (out.write(piece) != piece.size())
                return fail(out.errorString());
            left -= piece.size();
        }
        segment->file.seek(segment->size);
    }
    // The waiting lines are the latest, so they follow the files, straight from memory. The flush
    // brings out a write error while the copy still exists.
    if (out.write(pending_) != pending_.size() || !out.flush())
        return fail(out.errorString());
    out.close();
    if (out.error() != QFileDevice::NoError)
        return fail(out.errorString());
    // Only now is the target complete, and this discards the source.
    clear();
    return true;
}

void TextViewCopy::clear()
{
    // The newest file is kept for what comes next.
    while (segments_.size() > 1)
        segments_.erase(segments_.begin());
    if (segments_.empty()) {
        startSegment();
    } else {
        Segment& segment = *segments_.back();
        segment.file.resize(0);
        // resize() does not move the position; a write at the old one would leave a gap at the
        // start.
        segment.file.seek(0);
        segment.size = 0;
        // Invalid again, so that the next block written sets it.
        segment.start = QDateTime();
    }
    held_ = 0;
    pending_.clear();
    sinceRoomCheck_ = 0;
    trimmed_ = false;
    told_ = false;
    // Lifted without a look at the disk: the next block is tried, and a failed write or a later
    // check can set it again.
    noRoom_ = false;
    lastLoss_ = QDateTime();
}
