#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QFile;
class QStorageInfo;

// The copy on disk of what a text view was given since it was last saved or
// cleared, so that the view itself can be emptied at any time.
//
// The copy is a chain of files in one folder (the temporary folder), each
// named "zarvolin_text_XXXXXX.txt", so that a user who looks there sees whose
// files they are; they are removed with the copy. It keeps everything while
// there is room. When free space in its folder runs low (below a tenth of the
// disk, 256 MB at most) or the copy reaches its bound, its oldest file goes,
// so that it always holds the latest lines, from a given time on; when it
// cannot hold even those, it holds nothing until there is room again. Room
// that a pending save holds (ZDiskReservation) counts as taken. The first loss
// after a save or clear is logged once, and a loss for want of room is shown
// to the user once; heldFrom() tells from when the lines are kept.
//
// Each file is held by a lock file beside it ("<name>.lock") for as long as
// the copy lives, so that removeStale() at start finds the files that a
// killed or crashed run left behind, and leaves those of a running one.
class TextViewCopy
{
public:
    explicit TextViewCopy(const QString& folder);
    ~TextViewCopy();
    TextViewCopy(const TextViewCopy&) = delete;
    TextViewCopy& operator=(const TextViewCopy&) = delete;

    // False when no file could be made in the folder.
    bool hasFile() const { return !segments_.empty(); }
    // Adds whole lines of UTF-8 text; they reach the disk in pieces of
    // kWriteBytes, or at flush().
    void append(const QByteArray& lines);
    void flush();
    // Bytes held, those not yet written included.
    qint64 size() const { return held_ + pending_.size(); }
    // Invalid while the copy holds everything since it was last emptied;
    // otherwise the time from which it holds the lines.
    QDateTime heldFrom() const;
    // Writes everything held into a new file target; the copy is emptied when
    // that worked. On failure the target is removed and the copy kept.
    bool saveTo(const QString& target, QString* error = nullptr);
    // Forgets everything held.
    void clear();

    QString folder() const { return folder_; }
    // The file written now; empty when there is none.
    QString currentFileName() const;
    QStringList fileNames() const;

    // Names the owner in the log line about lost lines.
    std::function<QString()> ownerName;

    // The most a copy holds; tests set a small one.
    static qint64 bound();
    static void setBound(qint64 bytes);
    static constexpr qint64 kDefaultBound = qint64(2) << 30;
    static constexpr int kWriteBytes = 64 * 1024;
    static constexpr qint64 kRoomCheckBytes = 256 * 1024;
    static constexpr qint64 kMostReserve = qint64(256) << 20;
    // Free space below which the copy gives way.
    static qint64 reserveFor(qint64 diskBytes);

    // Removes the copies in folder that no running process holds; copies
    // without a lock file are left while younger than kStaleGraceMs (they
    // may be in the making). The bytes freed.
    static qint64 removeStale(const QString& folder);
    static constexpr qint64 kStaleGraceMs = 60 * 1000;
    // The key under which a loss for want of room is shown to the user.
    static const QString kRoomMessageKey;

private:
    struct Segment;
    enum class Loss { Bound, Room, Failure };

    Segment* writableSegment();
    bool startSegment();
    void writePending();
    // Drops the oldest files while the copy passes its bound or its folder
    // is low on room, the lines about to be written counted.
    void makeRoom(qint64 incoming);
    bool lowOnRoom(QStorageInfo& storage, qint64 incoming, qint64* available) const;
    void dropOldest(Loss why, qint64 available);
    void dropPending(Loss why, qint64 available);
    void tell(Loss why, qint64 available);

    QString folder_;
    std::vector<std::unique_ptr<Segment>> segments_;
    qint64 segmentBytes_ = 0;
    qint64 held_ = 0;
    QByteArray pending_;
    QDateTime pendingSince_;
    qint64 sinceRoomCheck_ = 0;
    // Set while lines were lost since the last save or clear.
    bool trimmed_ = false;
    QDateTime lastLoss_;
    bool told_ = false;
    // No room even for the latest lines: they are not kept until there is.
    bool noRoom_ = false;
};
