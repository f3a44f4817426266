#pragma once

#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

// A small file system of its own on a folder, for tests of full disks and
// folders that cannot be written: a tmpfs mounted with the given options
// ("size=4m", "ro,size=1m"), unmounted when the object goes. As root,
// permissions do not stop writes: a read-only mount does.
//
// The mounts stay in the test process's own mount namespace, made before
// main() runs by every test that includes this header (a process with
// threads can no longer enter a user namespace): root gets a mount namespace
// of its own; another user gets a user namespace in which it is root, so an
// unprivileged run mounts as well, and nobody outside sees these mounts.
// Where neither can be made, isMounted() is false and error() says why, so
// that the test can skip with that reason.
class ScratchMount
{
public:
    ScratchMount(const QString& folder, const QString& options)
        : folder_(folder)
    {
        QDir().mkpath(folder_);
        if (!namespaceError().isEmpty())
            error_ = QStringLiteral("cannot mount a scratch file system on %1: %2").arg(folder_, namespaceError());
        else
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
    // Makes the file system read-only, or writable again. The type and
    // source are named: mount cannot take them from the mount table inside
    // a user namespace.
    bool setReadOnly(bool readOnly)
    {
        return run({"-t", "tmpfs", "-o", readOnly ? "remount,ro" : "remount,rw", "tmpfs", folder_});
    }

    // Why this process has no mount namespace of its own; empty when it has.
    static QString namespaceError() { return QString::fromStdString(ownNamespace()); }

private:
    bool run(const QStringList& arguments)
    {
        QProcess mount;
        mount.start("mount", arguments);
        if (!mount.waitForFinished(30000) || mount.exitStatus() != QProcess::NormalExit || mount.exitCode() != 0) {
            const QString why = mount.error() == QProcess::FailedToStart
                ? mount.errorString()
                : QString::fromLocal8Bit(mount.readAllStandardError()).trimmed();
            error_ = QStringLiteral("cannot mount a scratch file system on %1: %2").arg(folder_, why);
            return false;
        }
        return true;
    }

    static bool writeProcFile(const char* path, const std::string& text)
    {
        const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
        ::close(fd);
        return written;
    }

    // Enters the namespaces; what failed, or empty.
    static std::string enterOwnNamespace()
    {
        const uid_t uid = geteuid();
        const gid_t gid = getegid();
        if (uid == 0) {
            if (unshare(CLONE_NEWNS) != 0)
                return std::string("no mount namespace of its own: ") + std::strerror(errno);
        } else {
            if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
                return std::string("no user namespace of its own (mounting needs root): ") + std::strerror(errno);
            // Root inside stands for this user outside.
            if (!writeProcFile("/proc/self/setgroups", "deny")
                || !writeProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1\n")
                || !writeProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1\n"))
                return std::string("the user namespace cannot map this user: ") + std::strerror(errno);
        }
        // Mounts made from now on stay here.
        if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return std::string("mounts cannot be kept private: ") + std::strerror(errno);
        return std::string();
    }

    static const std::string& ownNamespace()
    {
        static const std::string error = enterOwnNamespace();
        return error;
    }

    QString folder_;
    QString error_;
    bool mounted_ = false;
};

namespace {
// Before main(), while the process has a single thread.
[[maybe_unused]] const bool scratchMountNamespaceEntered = (ScratchMount::namespaceError(), true);
} // namespace
