#pragma once

// What the benchmarks of the whole program share: a throwaway home with the
// settings they start from, the process's memory and processor time, and
// the probe of the GUI event loop's latency.
#include "benchstats.h"
#include "app/startup.h"
#include "common/zmakerinfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <mutex>
#include <thread>
#include <vector>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

namespace BenchProgram {

// Points the program at a throwaway home and writes the settings it starts
// from there: a download server on this machine where nobody answers (the
// update check and messages stay here), no automatic connection (only the
// bench's device is ever connected), and what more sets. Without a display
// the program runs on the offscreen platform with the 3-D kinds off.
inline void prepareHome(const QTemporaryDir& home, const char* argv0,
                        const std::function<void(QSettings&)>& more = {})
{
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "TMPDIR"})
        qputenv(name, home.path().toLocal8Bit());
    const bool hasDisplay = !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
    if (!hasDisplay)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString settingsFile = home.path() + QStringLiteral("/Zarvolin/")
        + ZStartup::applicationNameFor(QFile::decodeName(argv0)) + QStringLiteral(".ini");
    QDir().mkpath(home.path() + QStringLiteral("/Zarvolin"));
    QSettings settings(settingsFile, QSettings::IniFormat);
    settings.setValue(QString::fromLatin1(ZMakerInfo::kDownloadServerKey), QStringLiteral("http://127.0.0.1:1"));
    settings.setValue(QStringLiteral("SerialPort/AutoConnect"), false);
    if (more)
        more(settings);
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
        settings.setValue(QStringLiteral("Is3DEnabled"), false);
}

inline const char* platformName()
{
    static const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    return platform.isEmpty() ? "xcb" : platform.constData();
}

using BenchStats::heapInUseKb;
using BenchStats::residentKb;

// Processor time of the whole process in ms.
inline double processCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
            + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3);
}

// Processor time of each thread of this process (or of the process whose
// /proc folder is given) in ms, by thread id, with its name; and the
// voluntary plus involuntary context switches, of the process and, the
// voluntary ones (how often a thread went to sleep), of each thread.
struct ThreadTimes
{
    std::map<int, std::pair<std::string, double>> threads;
    long switches = 0;
    std::map<int, long> sleeps; // voluntary switches by thread id
};

inline ThreadTimes threadTimes(const QString& process = QStringLiteral("/proc/self"))
{
    ThreadTimes times;
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    const QStringList tids = QDir(process + QStringLiteral("/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& tid : tids) {
        QFile stat(process + QStringLiteral("/task/%1/stat").arg(tid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const int open = line.indexOf('(');
        const int close = line.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        // After the name: state is field 0, utime 11, stime 12.
        if (fields.size() < 13)
            continue;
        const double ms = double(fields.at(11).toLongLong() + fields.at(12).toLongLong()) * 1000.0 / ticksPerSecond;
        times.threads[tid.toInt()] = {line.mid(open + 1, close - open - 1).toStdString(), ms};
        QFile status(process + QStringLiteral("/task/%1/status").arg(tid));
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray& row : status.readAll().split('\n')) {
                const bool voluntary = row.startsWith("voluntary_ctxt_switches:");
                if (voluntary || row.startsWith("nonvoluntary_ctxt_switches:")) {
                    const long count = row.mid(row.indexOf(':') + 1).trimmed().toLong();
                    times.switches += count;
                    if (voluntary)
                        times.sleeps[tid.toInt()] = count;
                }
            }
        }
    }
    return times;
}

// The latency of the GUI event loop: a call queued to the application every
// period from a thread of its own notes how long it waited, while measuring.
class LatencyProbe
{
public:
    explicit LatencyProbe(int periodMs = 5)
        : periodMs_(periodMs)
    {
    }
    ~LatencyProbe() { stop(); }

    void start()
    {
        thread_ = std::thread([this] {
            while (running_) {
                const BenchStats::Clock::time_point posted = BenchStats::Clock::now();
                QMetaObject::invokeMethod(
                    qApp,
                    [this, posted] {
                        if (!measuring)
                            return;
                        std::lock_guard<std::mutex> lock(mutex_);
                        const double latency = BenchStats::msSince(posted);
                        if (count_ < latencies_.size())
                            latencies_[count_] = latency;
                        else
                            latencies_.push_back(latency);
                        ++count_;
                    },
                    Qt::QueuedConnection);
                std::this_thread::sleep_for(std::chrono::milliseconds(periodMs_));
            }
        });
    }
    void stop()
    {
        running_ = false;
        if (thread_.joinable())
            thread_.join();
    }
    // Room for this many latencies, taken (and its pages touched) at once:
    // a run that measures the program's memory reserves it before its first
    // reading, so that the probe's own list does not grow beside the program.
    void reserve(std::size_t samples)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        latencies_.resize(std::max(samples, count_), 0.0);
    }
    // The latencies noted so far; the probe starts a new list.
    std::vector<double> take()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        latencies_.resize(count_);
        count_ = 0;
        std::vector<double> taken;
        taken.swap(latencies_);
        return taken;
    }

    std::atomic<bool> measuring{false};

private:
    const int periodMs_;
    std::atomic<bool> running_{true};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<double> latencies_;
    std::size_t count_ = 0;
};

} // namespace BenchProgram
