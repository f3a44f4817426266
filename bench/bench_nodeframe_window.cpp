// One refresh pass of the node frame 2 window with a full record queue: the
// decoder holds 1000 records (its cap) of node frame 2 with 10 ranged nodes
// each, and the shown window takes them all in one updateData(), as the
// data refresh calls it when the window was not refreshed for a while.
// Prints the time of the pass (p50, p99, max) over the passes (first
// argument, default 40) after two warm-up passes, with the processor time
// the GUI thread spent in it, and the time the event loop then needs to lay
// out and paint the window. The text views run under their memory budget as
// in the program (weighed each time one grows, emptied when over it).
// Runs on the platform it is given; without a display it uses the offscreen
// platform. The allocator is set as the program sets it (ZStartup::tuneAllocator).
#include "benchuwbframes.h"
#include "benchstats.h"
#include "app/startup.h"
#include "common/widgets/plaintexteditwithfilemanager.h"
#include "products/pellaron/displays/widgetnodeframe2.h"
#include "products/pellaron/protocols/protocolnodeframe2.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QElapsedTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

using BenchStats::Clock;
using BenchStats::msSince;
using BenchStats::percentile;

constexpr int kRecords = 1000;
constexpr int kNodes = 10;
constexpr int kWarmUpPasses = 2;

// Processor time of the calling thread: the pass's own work, also on a busy
// machine where the wall-clock figure includes time the thread waited.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

void printRow(const char* name, const std::vector<double>& values)
{
    std::printf("  %-34s n %4zu   p50 %7.3f ms   p99 %7.3f ms   max %7.3f ms\n", name, values.size(),
                percentile(values, 50), percentile(values, 99),
                values.empty() ? 0.0 : *std::max_element(values.begin(), values.end()));
}

} // namespace

int main(int argc, char** argv)
{
    const int passes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;

    QTemporaryDir home;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "TMPDIR"})
        qputenv(name, home.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The allocator as the program sets it.
    ZStartup::tuneAllocator();
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Zarvolin"));
    QCoreApplication::setApplicationName(QStringLiteral("bench_nodeframe_window"));
    // As the program's start-up: UTF-8 is the locale codec (the text views'
    // files are written with it).
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    PlainTextEditWithFileManager::createInstance(&app);

    // The decoder without a model: it decodes and queues, and publishes
    // nothing.
    Pellaron::ProtocolNodeFrame2* decoder = Pellaron::ProtocolNodeFrame2::createInstance(nullptr);
    std::vector<QByteArray> frames;
    frames.reserve(kRecords);
    for (int i = 0; i < kRecords; ++i)
        frames.push_back(benchNodeFrame2(quint32(i + 1), kNodes));

    Pellaron::WidgetNodeFrame2 window(Pellaron::WidgetNodeFrame2::kNodeSize, nullptr, nullptr);
    window.resize(1600, 1000);
    window.show();
    QElapsedTimer waited;
    waited.start();
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!window.windowHandle() || !window.windowHandle()->isExposed()) {
        std::fprintf(stderr, "bench_nodeframe_window: the window was not shown\n");
        return 2;
    }

    std::vector<double> passMs;
    std::vector<double> passCpuMs;
    std::vector<double> paintMs;
    int shownRecords = 0;
    for (int pass = 0; pass < kWarmUpPasses + passes; ++pass) {
        for (const QByteArray& frame : frames)
            decoder->handleData(frame);
        const double cpuStart = threadCpuMs();
        const Clock::time_point start = Clock::now();
        window.updateData();
        const double ms = msSince(start);
        const double cpuMs = threadCpuMs() - cpuStart;
        const Clock::time_point paintStart = Clock::now();
        window.repaint();
        QCoreApplication::processEvents();
        const double paint = msSince(paintStart);
        if (pass >= kWarmUpPasses) {
            passMs.push_back(ms);
            passCpuMs.push_back(cpuMs);
            paintMs.push_back(paint);
        }
        shownRecords += kRecords;
    }

    std::printf("bench_nodeframe_window: node frame 2 window, %d records of %d nodes a pass, %d passes, platform %s\n",
                kRecords, kNodes, passes, QGuiApplication::platformName().toLocal8Bit().constData());
    printRow("refresh pass (updateData)", passMs);
    printRow("  its processor time", passCpuMs);
    printRow("layout and paint after it", paintMs);
    std::printf("  tiles                              %d\n", window.tileCount());
    std::printf("  queue left after the passes        %d records\n", int(decoder->takeAllDatas().size()));
    std::printf("  raw pane                           %d lines, %.1f MB estimated (%d records shown)\n",
                window.rawTextEdit()->blockCount(), window.rawTextEdit()->memory(), shownRecords);
    const double p99 = percentile(passMs, 99);
    const double p50 = percentile(passMs, 50);
    std::printf("  goal: pass under 8 ms              %s (p50 %.3f ms, p99 %.3f ms)\n",
                p99 < 8.0 ? "met" : p50 < 8.0 ? "met at p50, not at p99" : "NOT met", p50, p99);
    delete decoder;
    return p99 < 8.0 ? 0 : 1;
}
