#pragma once

// A small file system for the tests of full disks: a scratch mount of a
// given size on a fresh folder, unmounted when it goes. fill() leaves only a
// little space free with a ballast file; release() frees it, as a user who
// deletes files does.

#include "scratchmount.h"

#include <QDir>
#include <QFile>
#include <QStorageInfo>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class SmallDisk
{
public:
    explicit SmallDisk(const char* size)
    {
        if (!dir_.isValid()) {
            why_ = QStringLiteral("no folder to mount on");
            return;
        }
        mount_ = std::make_unique<ScratchMount>(dir_.path(), QStringLiteral("size=%1,mode=0700").arg(size));
        if (!mount_->isMounted())
            why_ = mount_->error();
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool isMounted() const { return mount_ && mount_->isMounted(); }
    // Why it could not be mounted (the reason of a skipped test).
    QString why() const { return why_; }
    QString path() const { return dir_.path(); }
    // A folder on the disk, made.
    QString folder(const QString& name) const
    {
        const QString path = dir_.path() + QLatin1Char('/') + name;
        QDir().mkpath(path);
        return path;
    }

    qint64 bytesFree() const { return QStorageInfo(dir_.path()).bytesAvailable(); }

    // Takes all but about leave bytes with a ballast file.
    bool fill(qint64 leave)
    {
        QFile ballast(ballastName());
        if (!ballast.open(QIODevice::WriteOnly | QIODevice::Append))
            return false;
        const QByteArray block(65536, 'b');
        while (bytesFree() > leave + block.size()) {
            if (ballast.write(block) != block.size() || !ballast.flush())
                return false;
        }
        const qint64 rest = bytesFree() - leave;
        if (rest > 0 && ballast.write(block.left(int(rest))) != rest)
            return false;
        return ballast.flush();
    }
    void release() { QFile::remove(ballastName()); }

private:
    QString ballastName() const { return dir_.path() + QStringLiteral("/ballast"); }

    // The mount goes before the folder it is on.
    QTemporaryDir dir_;
    std::unique_ptr<ScratchMount> mount_;
    QString why_;
};
