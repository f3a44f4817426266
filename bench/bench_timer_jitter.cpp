// Precision of the timer manager: the intervals of its 1 ms tick on the timer
// thread over a run of 10 s (or the seconds given as the first argument), and
// how late delay() returns to a worker thread and to the GUI thread.
#include "benchstats.h"
#include "common/zthreadmanager.h"
#include "common/ztimermanager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using BenchStats::percentile;

void printRow(const char* name, const std::vector<double>& values)
{
    std::printf("  %-34s p50 %7.3f ms   p99 %7.3f ms   max %7.3f ms\n", name, percentile(values, 50),
                percentile(values, 99), values.empty() ? 0.0 : *std::max_element(values.begin(), values.end()));
}

// Overrun of delay(ms) over ms, measured in the calling thread.
std::vector<double> delayOverruns(int ms, int count)
{
    std::vector<double> overruns;
    overruns.reserve(std::size_t(count));
    QElapsedTimer clock;
    for (int i = 0; i < count; ++i) {
        clock.start();
        ZTimerManager::delay(ms);
        overruns.push_back(double(clock.nsecsElapsed()) / 1e6 - ms);
    }
    return overruns;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;

    std::unique_ptr<ZThreadManager> threads(ZThreadManager::createInstance());
    ZThreadManager::moveObjectToThread(ZTimerManager::createInstance(), ZThreadManager::kThreadTimer);
    threads->startAll();

    // Stamp every tick in the timer thread itself.
    auto* tick = ZTimerManager::me->findChild<QTimer*>();
    if (!tick) {
        std::fprintf(stderr, "the timer manager has no tick timer\n");
        return 1;
    }
    std::vector<qint64> stamps;
    stamps.reserve(std::size_t(seconds) * 3000);
    QElapsedTimer clock;
    clock.start();
    std::atomic<bool> recording{true};
    const QMetaObject::Connection stamp = QObject::connect(tick, &QTimer::timeout, [&] {
        if (recording && stamps.size() < stamps.capacity())
            stamps.push_back(clock.nsecsElapsed());
    });
    // Wait for the ticks in a local event loop of the GUI thread, with a wait
    // of the timer manager itself.
    ZTimerManager::delay(seconds * 1000);
    recording = false;
    QObject::disconnect(stamp);
    // Passes through the timer thread so that no stamp is being written.
    ZThreadManager::runInThread(ZThreadManager::kThreadTimer, [] {}, ZThreadManager::kRunBlocking);

    std::vector<double> intervals, jitter;
    for (std::size_t i = 1; i < stamps.size(); ++i) {
        const double interval = double(stamps[i] - stamps[i - 1]) / 1e6;
        intervals.push_back(interval);
        jitter.push_back(std::abs(interval - 1.0));
    }
    const double span = stamps.size() > 1 ? double(stamps.back() - stamps.front()) / 1e9 : 0.0;
    std::printf("timer manager tick over %.1f s: %zu ticks (%.1f per second)\n", span, stamps.size(),
                span > 0 ? double(stamps.size() - 1) / span : 0.0);
    printRow("tick interval", intervals);
    printRow("tick jitter |interval - 1 ms|", jitter);

    std::vector<double> workerOverruns;
    ZThreadManager::runInThread(ZThreadManager::kThreadDataProcessing,
                                [&workerOverruns] { workerOverruns = delayOverruns(5, 300); },
                                ZThreadManager::kRunBlocking);
    const std::vector<double> guiOverruns = delayOverruns(5, 300);
    std::printf("delay(5) returns late by (300 waits each):\n");
    printRow("in a worker thread", workerOverruns);
    printRow("in the GUI thread", guiOverruns);

    threads.reset();
    return 0;
}
