// Timed refresh under load: a producer in the frame-processing thread writes
// 20 line resources at 200 Hz (4000 values/s) into the current protocol's
// model while the charts are rebuilt in the chart refresh thread at
// "ChartRefreshFPS" (30) and shown in a real window. Prints the time of one
// chart refresh pass and the latency of the GUI event loop (a call queued to
// the GUI thread every 5 ms from another thread, time until it runs), p50,
// p99 and max over the measured seconds (first argument, default 10) after
// one second of warm-up, and how busy the GUI thread was. An optional second
// argument sets the number of line resources (default 20).
// Goals: a refresh pass p99 under its period (33 ms at 30 per second), GUI
// latency p99 < 33 ms, GUI thread busy < 35 %.
// Controls: BENCH_NO_WINDOW=1 shows no window (nothing is painted),
// BENCH_NO_PRODUCER=1 writes no values (the machine's own noise).
#include "benchstats.h"
#include "ModelView/Model/Resource/lineresourceitem.h"
#include "ModelView/Model/modelmanager.h"
#include "ModelView/View/Refresh/chartrefreshmanager.h"
#include "ModelView/View/Refresh/datarefreshmanager.h"
#include "ModelView/View/currentmodelmanager.h"
#include "ModelView/View/modelviewmanager.h"
#include "ModelView/View/modelviewmanagers.h"
#include "ModelView/View/viewmanager.h"
#include "common/zpathlocal.h"
#include "common/zthreadmanager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QSettings>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QtMath>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>
#include <time.h>
#include <vector>

namespace {

int lineCount = 20;
constexpr int kProducerPeriodMs = 5; // 200 Hz
constexpr int kProbePeriodMs = 5;

using BenchStats::Clock;
using BenchStats::msSince;
using BenchStats::percentile;

void printRow(const char* name, const std::vector<double>& values)
{
    std::printf("  %-28s n %6zu   p50 %7.3f ms   p99 %7.3f ms   max %7.3f ms\n", name, values.size(),
                percentile(values, 50), percentile(values, 99),
                values.empty() ? 0.0 : *std::max_element(values.begin(), values.end()));
}

std::atomic<bool> measuring{false};

// Processor time of the calling thread.
double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The chart refresh of the program, timed: every pass of the real manager's
// timeout is measured in the chart refresh thread.
class TimedChartRefreshManager : public ChartRefreshManager
{
public:
    // Wall-clock time of each pass, and the processor time the thread spent
    // in it (the difference is time the pass was not running: waits for a
    // lock, or the thread preempted on a busy machine).
    void takeDurations(std::vector<double>* wall, std::vector<double>* cpu)
    {
        QMutexLocker locker(&mutex_);
        *wall = std::move(wall_);
        *cpu = std::move(cpu_);
    }

protected:
    void handleTimeout() override
    {
        const Clock::time_point start = Clock::now();
        const double cpuStart = threadCpuMs();
        ChartRefreshManager::handleTimeout();
        const double ms = msSince(start);
        const double cpuMs = threadCpuMs() - cpuStart;
        if (!measuring)
            return;
        QMutexLocker locker(&mutex_);
        wall_.push_back(ms);
        cpu_.push_back(cpuMs);
    }

private:
    QMutex mutex_;
    std::vector<double> wall_;
    std::vector<double> cpu_;
};

// The decoder's side: 20 values per frame, 200 frames a second, written in
// the frame-processing thread into items got from the current model.
class Producer : public QObject
{
public:
    Producer()
    {
        timer_ = new QTimer(this);
        timer_->setTimerType(Qt::PreciseTimer);
        timer_->setInterval(kProducerPeriodMs);
        connect(timer_, &QTimer::timeout, this, [this] { frame(); });
    }
    void start() { timer_->start(); }
    void stop() { timer_->stop(); }

    std::atomic<long> written{0};

private:
    void frame()
    {
        ModelManager* model = currentModelManager();
        if (!model)
            return;
        if (items_.empty()) {
            for (int i = 0; i < lineCount; ++i)
                items_.push_back(qobject_cast<LineResourceItem*>(model->getResourceItem(
                    ResourceType::Line, QStringLiteral("Bench"), QStringLiteral("Line %1").arg(i, 2, 10, QLatin1Char('0')))));
        }
        ++frame_;
        for (int i = 0; i < lineCount; ++i) {
            if (!items_[std::size_t(i)])
                continue;
            const double value = 5.0 + 4.0 * std::sin(0.02 * frame_ + 0.3 * i) + 0.01 * (frame_ % 7);
            items_[std::size_t(i)]->setData(LineResourceItem::ValueColumn, value);
        }
        written += lineCount;
    }

    QTimer* timer_;
    std::vector<LineResourceItem*> items_;
    long frame_ = 0;
};

} // namespace

int main(int argc, char** argv)
{
    // A throwaway home: the bench writes settings and a layout file.
    QTemporaryDir home;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "TMPDIR"})
        qputenv(name, home.path().toLocal8Bit());

    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Zarvolin"));
    QApplication::setApplicationName(QStringLiteral("ZarvolinDesk"));
    QSettings::setDefaultFormat(QSettings::IniFormat);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    lineCount = argc > 2 ? std::max(1, std::atoi(argv[2])) : lineCount;
    ZPathLocal::init();

    std::unique_ptr<ZThreadManager> threads(ZThreadManager::createInstance());
    ModelViewManagers* managers = ModelViewManagers::createInstance(nullptr);
    managers->dataRefreshManager()->setFrequency(10);
    // The program's own chart refresh stays idle; the timed one does its work.
    managers->chartRefreshManager()->setFrequency(30);
    auto* timed = new TimedChartRefreshManager;
    ZThreadManager::moveObjectToThread(timed, ZThreadManager::kThreadChartRefresh);
    auto* producer = new Producer;
    ZThreadManager::moveObjectToThread(producer, ZThreadManager::kThreadDataProcessing);
    threads->startAll();

    managers->setCurrentManager(QStringLiteral("Bench_Refresh"), {ResourceType::Data, ResourceType::Line});
    managers->chartRefreshManager()->setRefreshEnabled(false);
    managers->chartRefreshManager()->setCurrentViewManager(nullptr);
    timed->setCurrentViewManager(managers->currentManager()->viewManager());
    timed->setFrequency(30);
    timed->setRefreshEnabled(true);

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(managers->stackedWidget());
    window.resize(1280, 800);
    if (qEnvironmentVariableIsEmpty("BENCH_NO_WINDOW"))
        window.show();

    if (qEnvironmentVariableIsEmpty("BENCH_NO_PRODUCER"))
        ZThreadManager::runInThread(ZThreadManager::kThreadDataProcessing, [producer] { producer->start(); });

    // GUI event-loop latency: a call queued every 5 ms from a thread of its
    // own; the GUI thread notes how long it waited.
    std::vector<double> latencies;
    std::atomic<bool> probing{true};
    std::thread probe([&] {
        while (probing) {
            const Clock::time_point posted = Clock::now();
            QMetaObject::invokeMethod(
                &app,
                [&latencies, posted] {
                    if (measuring)
                        latencies.push_back(msSince(posted));
                },
                Qt::QueuedConnection);
            std::this_thread::sleep_for(std::chrono::milliseconds(kProbePeriodMs));
        }
    });

    long writtenAtStart = 0;
    QElapsedTimer measured;
    double guiCpuMs = 0;
    QTimer::singleShot(1000, &app, [&] {
        writtenAtStart = producer->written;
        guiCpuMs = threadCpuMs();
        measured.start();
        measuring = true;
    });
    QTimer::singleShot(1000 + seconds * 1000, &app, [&] {
        measuring = false;
        guiCpuMs = threadCpuMs() - guiCpuMs;
        QApplication::quit();
    });
    app.exec();
    const double elapsedS = double(measured.elapsed()) / 1000.0;
    probing = false;
    probe.join();
    ZThreadManager::runInThread(ZThreadManager::kThreadDataProcessing, [producer] { producer->stop(); },
                                ZThreadManager::kRunBlocking);

    std::vector<double> passes;
    std::vector<double> passesCpu;
    timed->takeDurations(&passes, &passesCpu);
    std::printf("bench_refresh: %d line resources at %d Hz, %d s measured, platform %s\n", lineCount,
                1000 / kProducerPeriodMs, seconds, qPrintable(QGuiApplication::platformName()));
    std::printf("  values written                %.0f /s\n", double(producer->written - writtenAtStart) / elapsedS);
    printRow("chart refresh pass", passes);
    printRow("chart refresh pass (cpu)", passesCpu);
    printRow("GUI event-loop latency", latencies);
    std::printf("  GUI thread busy               %.1f %%\n", guiCpuMs / 10.0 / elapsedS);
    const bool met = !passes.empty() && percentile(passes, 99) < 33.0 && percentile(latencies, 99) < 33.0
        && guiCpuMs / 10.0 / elapsedS < 35.0;
    std::printf("  goals (refresh pass p99 < 33 ms, latency p99 < 33 ms, GUI busy < 35 %%) %s\n",
                met ? "met" : "NOT met");

    timed->setCurrentViewManager(nullptr);
    threads->quitAll();
    delete managers;
    return met ? 0 : 1;
}
