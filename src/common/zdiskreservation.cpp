/*
 * Keeps one table for the whole process, from each living reservation to its disk and its claim in
 * bytes, guarded by a single mutex. Construction, setBytes() and destruction change only the
 * object's own entry, and reservedOn() adds up the entries whose disk text equals that of the
 * given path. The disk is looked up before the mutex is taken, and for a reservation just once,
 * when it is made.
 */
#include "common/zdiskreservation.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QStorageInfo>

namespace {

struct Registry
{
    QMutex mutex;
    QHash<const ZDiskReservation*, QPair<QString, qint64>> held; // disk, bytes
};

Registry& registry()
{
    static Registry r;
    return r;
}

// The file system of path, named by its device and root; empty when none can
// be found.
QString diskOf(const QString& path)
{
    QFileInfo info(QDir::cleanPath(QDir(path).absolutePath()));
    // A file or folder not made yet lies on the disk of its nearest existing
    // folder.
    while (!info.exists() && !info.isRoot()) {
        // With only /data present, /data/new/a.txt steps to /data/new and then to /data. A parent
        // equal to the path itself ends the walk, which could otherwise go on forever.
        const QString parent = info.absolutePath();
        if (parent == info.absoluteFilePath())
            break;
        info.setFile(parent);
    }
    const QStorageInfo storage(info.absoluteFilePath());
    if (!storage.isValid())
        return QString();
    return QString::fromLocal8Bit(storage.device()) + QLatin1Char('|') + storage.rootPath();
}

} // namespace

ZDiskReservation::ZDiskReservation(const QString& path, qint64 bytes)
    : path_(path)
    , disk_(diskOf(path))
{
    Registry& r = registry();
    QMutexLocker locker(&r.mutex);
    // A negative size counts as 0, so that one claim can't lower the sum of the others.
    r.held.insert(this, qMakePair(disk_, qMax<qint64>(0, bytes)));
}

ZDiskReservation::~ZDiskReservation()
{
    Registry& r = registry();
    QMutexLocker locker(&r.mutex);
    r.held.remove(this);
}

void ZDiskReservation::setBytes(qint64 bytes)
{
    Registry& r = registry();
    QMutexLocker locker(&r.mutex);
    r.held[this] = qMakePair(disk_, qMax<qint64>(0, bytes));
}

qint64 ZDiskReservation::bytes() const
{
    Registry& r = registry();
    QMutexLocker locker(&r.mutex);
    return r.held.value(this).second;
}

qint64 ZDiskReservation::reservedOn(const QString& path)
{
    const QString disk = diskOf(path);
    // Without this, a path whose disk is unknown would match the reservations whose disk was not
    // found either.
    if (disk.isEmpty())
        return 0;
    Registry& r = registry();
    QMutexLocker locker(&r.mutex);
    qint64 sum = 0;
    for (const auto& entry : qAsConst(r.held)) {
        if (entry.first == disk)
            sum += entry.second;
    }
    return sum;
}
