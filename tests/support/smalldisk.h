#pragma once

// A small file system for the tests of full disks: a tmpfs of a given size
// mounted on a fresh folder (it takes root), unmounted when it goes. fill()
// leaves only a little space free with a ballast file; release() frees it,
// as a user who deletes files does.

#include <QDir>
#include <QFile>
#include <QStorageInfo>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

#include <sys/mount.h>
#include <unistd.h>

class SmallDisk
{
public:
    explicit SmallDisk(const char* size)
    {
        if (geteuid() != 0) {
            why_ = QStringLiteral("mounting a small file system takes root");
            return;
        }
        if (!dir_.isValid()) {
            why_ = QStringLiteral("no folder to mount on");
            return;
        }
        const QByteArray options = QByteArray("size=") + size + ",mode=0700";
        if (::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", 0, options.constData()) != 0) {
            why_ = QStringLiteral("mount failed: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        mounted_ = true;
    }
    ~SmallDisk()
    {
        if (mounted_)
            ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool isMounted() const { return mounted_; }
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

    QTemporaryDir dir_;
    bool mounted_ = false;
    QString why_;
};
