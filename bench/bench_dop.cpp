// The dilution-of-precision map. The process is held to two cores (first
// argument, default 2) before any thread starts, and the global thread pool
// to as many threads. Prints:
// - the 1000 x 1000 grid below 8 anchors: the computation alone (values,
//   statistics and the five surfaces), the same without surfaces, and a
//   whole redraw of a graph without view (computation on the pool, surfaces
//   handed to the series, signals); wall and CPU time per grid point;
// - the default 25 x 25 redraw of the "DOP Visualization" window end to end:
//   from a finished Z Plane entry to the labels, the range boxes and the
//   settings, and on to the next picture of the 3-D view drawn; besides, how
//   long one picture takes and how long the view waits for its update
//   request after the figures are in.
// Repetitions: second argument (default 15), p50 and max are printed.
// Goals (p50): the 1000 x 1000 computation with its surfaces under 100 ms on
// two cores, the 25 x 25 redraw under 16 ms from the entry to the picture.
// Run it on a display with OpenGL (Xvfb with Mesa will do); BENCH_NO_WINDOW=1
// leaves the window hidden (no pictures).
#include "benchstats.h"
#include "common/zpathlocal.h"
#include "products/pellaron/displays/dopvisualization.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QEventLoop>
#include <QSettings>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QtDataVisualization/Q3DSurface>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sched.h>
#include <time.h>
#include <vector>

namespace {

using BenchStats::Clock;
using BenchStats::msSince;
using BenchStats::percentile;

double processCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

// Keeps the first `cores` processors the process may use; returns how many it has.
int holdToCores(int cores)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0)
        return 0;
    cpu_set_t kept;
    CPU_ZERO(&kept);
    int count = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && count < cores; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &kept);
            ++count;
        }
    }
    return sched_setaffinity(0, sizeof(kept), &kept) == 0 ? count : 0;
}

void printRow(const char* name, const std::vector<double>& values, double points = 0,
              const std::vector<double>& cpu = {})
{
    std::printf("  %-44s p50 %8.3f ms   max %8.3f ms", name, percentile(values, 50),
                values.empty() ? 0.0 : *std::max_element(values.begin(), values.end()));
    if (points > 0) {
        std::printf("   %6.1f ns/point wall", percentile(values, 50) * 1e6 / points);
        if (!cpu.empty())
            std::printf("   %6.1f ns/point CPU", percentile(cpu, 50) * 1e6 / points);
    }
    std::printf("\n");
}

// Eight anchors around and inside a 50 m x 30 m hall, at several heights.
QVector<QVector3D> eightAnchors()
{
    return {{0, 0, 3}, {25, -1, 4.5}, {50, 0, 3.2}, {51, 15, 5}, {50, 30, 3}, {25, 31, 4}, {0, 30, 3.5}, {12, 15, 6}};
}

// Runs the event loop until the graph has handed over its surfaces.
void waitForDrawing(SurfaceGraph* graph)
{
    QEventLoop loop;
    QObject::connect(graph, &SurfaceGraph::dopRangeChanged, &loop, &QEventLoop::quit);
    if (graph->isDrawing())
        loop.exec();
}

// Stops the clock once the view has drawn its next picture: the view's
// update request is handled here, then the time is taken.
class FrameProbe : public QObject
{
public:
    explicit FrameProbe(QWindow* window)
        : window_(window)
    {
        window->installEventFilter(this);
    }
    bool armed = false;
    std::vector<double> renders;
    Clock::time_point drawn;
    Clock::time_point renderStart;
    QEventLoop* loop = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != window_ || event->type() != QEvent::UpdateRequest)
            return false;
        const Clock::time_point start = Clock::now();
        if (armed)
            renderStart = start;
        window_->removeEventFilter(this);
        QCoreApplication::sendEvent(window_, event);
        window_->installEventFilter(this);
        renders.push_back(msSince(start));
        if (!armed)
            return true;
        armed = false;
        drawn = Clock::now();
        if (loop)
            loop->quit();
        return true;
    }

private:
    QWindow* window_;
};

} // namespace

int main(int argc, char** argv)
{
    const int wantedCores = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2;
    const int repetitions = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;
    const int cores = holdToCores(wantedCores);

    QTemporaryDir home;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "TMPDIR"})
        qputenv(name, home.path().toLocal8Bit());
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Zarvolin"));
    QApplication::setApplicationName(QStringLiteral("ZarvolinDesk"));
    QSettings::setDefaultFormat(QSettings::IniFormat);
    ZPathLocal::init();
    QThreadPool::globalInstance()->setMaxThreadCount(std::max(1, cores));

    std::printf("bench_dop: %d cores, %d threads in the pool, platform %s\n", cores,
                QThreadPool::globalInstance()->maxThreadCount(), qPrintable(QGuiApplication::platformName()));

    // The p50 figures the goals are judged on; -1 until measured.
    double largeMs = -1;
    double redrawMs = -1;

    // The large grid.
    SurfaceGraph::Layout large;
    large.xMin = -5;
    large.xMax = 55;
    large.yMin = -5;
    large.yMax = 35;
    large.zPlane = 1.2;
    large.xSteps = 1000;
    large.ySteps = 1000;
    large.anchors = eightAnchors();
    const double points = double(large.xSteps) * large.ySteps;
    {
        std::vector<double> wall;
        std::vector<double> cpu;
        std::vector<double> statsWall;
        std::vector<double> statsCpu;
        for (int i = 0; i < repetitions + 1; ++i) {
            double cpuStart = processCpuMs();
            Clock::time_point start = Clock::now();
            auto result = SurfaceGraph::compute(large);
            const double ms = msSince(start);
            const double cpuMs = processCpuMs() - cpuStart;
            result.reset();
            cpuStart = processCpuMs();
            start = Clock::now();
            auto figures = SurfaceGraph::compute(large, false);
            const double statsMs = msSince(start);
            const double statsCpuMs = processCpuMs() - cpuStart;
            if (i == 0)
                continue;  // warm-up
            wall.push_back(ms);
            cpu.push_back(cpuMs);
            statsWall.push_back(statsMs);
            statsCpu.push_back(statsCpuMs);
        }
        std::printf("1000 x 1000 grid, 8 anchors (goal: under 100 ms on 2 cores)\n");
        printRow("computation with the five surfaces", wall, points, cpu);
        largeMs = percentile(wall, 50);
        printRow("computation, statistics only", statsWall, points, statsCpu);
    }
    {
        SurfaceGraph graph(nullptr);
        graph.xMin_ = large.xMin;
        graph.xMax_ = large.xMax;
        graph.yMin_ = large.yMin;
        graph.yMax_ = large.yMax;
        graph.zPlane_ = large.zPlane;
        graph.xSteps_ = large.xSteps;
        graph.ySteps_ = large.ySteps;
        graph.anchors_ = large.anchors;
        std::vector<double> wall;
        for (int i = 0; i < repetitions + 1; ++i) {
            graph.zPlane_ = 1.2 + 0.01 * i;
            const Clock::time_point start = Clock::now();
            graph.updateDrawing();
            waitForDrawing(&graph);
            if (i > 0)
                wall.push_back(msSince(start));
        }
        printRow("redraw without view (to the signals)", wall, points);
    }

    // The default window, shown; each redraw starts with a finished Z Plane
    // entry, as the user makes it.
    {
        DopVisualization window(nullptr);
        if (qEnvironmentVariableIsEmpty("BENCH_NO_WINDOW"))
            window.show();
        if (!window.surface()) {
            std::printf("no OpenGL context: the window redraw is not measured\n");
            return 1;
        }
        waitForDrawing(window.graph());
        QTimer::singleShot(500, &app, &QApplication::quit);
        app.exec();

        FrameProbe probe(window.surface());
        std::vector<double> toFigures;
        std::vector<double> toPicture;
        std::vector<double> between;
        for (int i = 0; i < repetitions + 1; ++i) {
            QEventLoop loop;
            probe.loop = &loop;
            probe.armed = false;
            QDoubleSpinBox* plane = window.zPlaneBox();
            plane->setValue(i % 2 ? 0.5 : 0.25);
            const Clock::time_point start = Clock::now();
            emit plane->editingFinished();
            waitForDrawing(window.graph());
            toFigures.push_back(msSince(start));
            const Clock::time_point figures = Clock::now();
            if (!window.isVisible()) {
                probe.drawn = Clock::now();
            } else {
                probe.armed = true;
                loop.exec();
            }
            if (i == 0) {
                toFigures.clear();
                continue;
            }
            toPicture.push_back(std::chrono::duration<double, std::milli>(probe.drawn - start).count());
            between.push_back(std::chrono::duration<double, std::milli>(probe.renderStart - figures).count());
        }
        std::printf("default 25 x 25 redraw of the window (goal: under 16 ms end to end)\n");
        printRow("entry to figures, range and settings", toFigures, 625);
        printRow("entry to the next picture of the view", toPicture, 625);
        printRow("one picture of the view", probe.renders);
        printRow("figures to the start of the picture", between);
        std::printf("  pictures drawn: %zu for %d redraws\n", probe.renders.size(), repetitions + 1);
        redrawMs = percentile(toPicture, 50);
    }
    const bool met = largeMs >= 0 && largeMs < 100 && redrawMs >= 0 && redrawMs < 16;
    std::printf("goals (1000 x 1000 under 100 ms, 25 x 25 redraw under 16 ms, p50) %s\n", met ? "met" : "NOT met");
    return met ? 0 : 1;
}
