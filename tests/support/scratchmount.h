#pragma once

#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>

// A small file system of its own on a folder, for tests of full disks and
// folders that cannot be written: a tmpfs mounted with the given options
// ("size=4m", "ro,size=1m"), unmounted when the object goes. Mounting needs
// root; where it fails, isMounted() is false and error() says why, so that
// the test can skip with that reason. As root, permissions do not stop
// writes: a read-only mount does.
class ScratchMount
{
public:
    ScratchMount(const QString& folder, const QString& options)
        : folder_(folder)
    {
        QDir().mkpath(folder_);
        mounted_ = run({"-t", "tmpfs", "-o", options, "tmpfs", folder_});
    }
    ~ScratchMount()
    {
        if (mounted_)
            QProcess::execute("umount", {"-l", folder_});
    }
    ScratchMount(const ScratchMount&) = delete;
    ScratchMount& operator=(const ScratchMount&) = delete;

    bool isMounted() const { return mounted_; }
    QString error() const { return error_; }
    QString folder() const { return folder_; }
    // Makes the file system read-only, or writable again.
    bool setReadOnly(bool readOnly)
    {
        return run({"-o", readOnly ? "remount,ro" : "remount,rw", folder_});
    }

private:
    bool run(const QStringList& arguments)
    {
        QProcess mount;
        mount.start("mount", arguments);
        if (!mount.waitForFinished(30000) || mount.exitStatus() != QProcess::NormalExit || mount.exitCode() != 0) {
            const QString why = mount.error() == QProcess::FailedToStart
                ? mount.errorString()
                : QString::fromLocal8Bit(mount.readAllStandardError()).trimmed();
            error_ = QStringLiteral("cannot mount a scratch file system on %1 (needs root): %2").arg(folder_, why);
            return false;
        }
        return true;
    }

    QString folder_;
    QString error_;
    bool mounted_ = false;
};
