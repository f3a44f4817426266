// Precision of the timer manager: the intervals of its 1 ms tick on the timer
// thread over a run of 10 s (or the seconds given as the first argument), and
// how late delay() returns to a worker thread and to the GUI thread.
// Goals: tick interval p99 < 2 ms, delay(5) late by < 2 ms at p99 in either
// thread.
#include "benchstats.h"
#include "common/zdemandtick.h"
#include "common/zthreadmanager.h"
#include "common/ztimermanager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using BenchStats::percentile;

constexpr double kMaxIntervalP99Ms = 2.0;
constexpr double kMaxLateP99Ms = 2.0;

// Stamps the timer events of the object it watches, in that object's thread.
class TickStamps : public QObject
{
public:
    explicit TickStamps(std::size_t capacity)
    {
        stamps.reserve(capacity);
        clock.start();
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Timer && recording && stamps.size() < stamps.capacity())
            stamps.push_back(clock.nsecsElapsed());
        return false;
    }
    std::atomic<bool> recording{true};
    std::vector<qint64> stamps;
    QElapsedTimer clock;
};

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

    // Stamp every tick in the timer thread itself: the timer events of the
    // manager's tick, which runs while a time limit is armed.
    auto* tick = ZTimerManager::me->findChild<ZDemandTick*>();
    if (!tick) {
        std::fprintf(stderr, "the timer manager has no tick\n");
        return 1;
    }
    auto* stamper = new TickStamps(std::size_t(seconds) * 3000);
    stamper->moveToThread(tick->thread());
    ZThreadManager::runInThread(ZThreadManager::kThreadTimer, [tick, stamper] { tick->installEventFilter(stamper); },
                                ZThreadManager::kRunBlocking);
    // Wait for the ticks in a local event loop of the GUI thread, with a wait
    // of the timer manager itself.
    ZTimerManager::delay(seconds * 1000);
    stamper->recording = false;
    // Taken in the timer thread, where the stamps are written.
    std::vector<qint64> stamps;
    ZThreadManager::runInThread(
        ZThreadManager::kThreadTimer,
        [tick, stamper, &stamps] {
            tick->removeEventFilter(stamper);
            stamps = std::move(stamper->stamps);
            delete stamper;
        },
        ZThreadManager::kRunBlocking);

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

    const bool met = stamps.size() > 1 && percentile(intervals, 99) < kMaxIntervalP99Ms
        && percentile(workerOverruns, 99) < kMaxLateP99Ms && percentile(guiOverruns, 99) < kMaxLateP99Ms;
    std::printf("  goals (tick interval p99 < %.0f ms, delay(5) late by < %.0f ms at p99) %s\n", kMaxIntervalP99Ms,
                kMaxLateP99Ms, met ? "met" : "NOT met");

    threads.reset();
    return met ? 0 : 1;
}
