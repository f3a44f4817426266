// What the user sees costs: the whole program with its main window at
// 1920 x 1080, the output protocol "Zolta_Pellaron_Node_Frame2" current and
// the serial terminal connected to a pseudo-terminal on which a device
// streams node frame 2 with 10 nodes, at 50 Hz and then at 200 Hz. At each
// rate the Line tab, the 2-D tab and the 3-D tab are shown in turn, each for
// a settling time (second argument, seconds, default 3) and then measured
// (first argument, seconds, default 10). Printed for each: how busy the GUI
// thread was (its processor time against the wall clock), the latency of
// its event loop (a call queued every 5 ms from a thread of its own) p50 and
// p99, the interval between two reads of the port p95, how long bytes
// waited in the port before they were read p95 and max, and the processor
// time of the whole process.
// Goals: GUI busy < 35 %, latency p99 < 33 ms, port-read interval p95 < 20 ms.
// At 50 Hz the device itself sends only every 20 ms, so the reads cannot
// come more often than that; the wait of the bytes in the port shows there
// how promptly they were read.
// BENCH_SHOTS=<folder> saves a picture of the window for each phase;
// BENCH_PAINTS=1 prints, for each phase, the widgets painted most often;
// BENCH_PHASES=<list> runs only the phases named in it ("200Line,50 2D":
// rate and tab, blanks ignored), for a profiler's sake.
#include "benchdevice.h"
#include "benchprogram.h"
#include "benchstats.h"
#include "benchwindow.h"
#include "ModelView/View/Container/linecontainer.h"
#include "ModelView/View/Container/scatter3dcontainer.h"
#include "ModelView/View/Container/scattercontainer.h"
#include "app/protocolswitch.h"
#include "app/startup.h"
#include "common/widgets/plaintexteditwithfilemanager.h"
#include "device_link/serial/zserialport.h"
#include "device_link/serial/zuiserialportassistant.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QMap>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>


namespace {

// Counts the paint events of each widget class (with its object name).
class PaintCounter : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && counting) {
            QString name = QString::fromLatin1(watched->metaObject()->className());
            if (QObject* parent = watched->parent())
                name += QStringLiteral(" in ") + QString::fromLatin1(parent->metaObject()->className());
            ++counts[name];
        }
        return false;
    }
    bool counting = false;
    QMap<QString, int> counts;
};

using BenchStats::Clock;
using BenchStats::msSince;
using BenchStats::percentile;

constexpr int kNodes = 10;
constexpr int kProbePeriodMs = 5;

struct Result
{
    int hz = 0;
    std::string tab;
    double seconds = 0;
    double guiBusy = 0;    // %
    double processCpu = 0; // % of one core
    std::vector<double> latencies;
    std::vector<double> readIntervals;
    std::vector<double> readWaits;
    bool shown = false;
    QList<QPair<int, QString>> paints; // most painted first
};

} // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const int settleSeconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const QString shots = qEnvironmentVariable("BENCH_SHOTS");

    QTemporaryDir home;
    BenchProgram::prepareHome(home, argv[0], [](QSettings& settings) {
        settings.setValue(PlainTextEditWithFileManager::kMaximumMemoryKey,
                          PlainTextEditWithFileManager::kMinimumMaximumMemory);
    });

    BenchDevice::Device device(20000, kNodes);
    if (!device.open()) {
        std::fprintf(stderr, "bench_painting: no pseudo-terminal\n");
        return 2;
    }

    struct Phase
    {
        int hz;
        const char* tab;
        std::function<bool(QWidget*)> show;
    };
    std::vector<Phase> phases{
        {50, "Line", BenchWindow::showContainer<LineContainer>},   {50, "2D", BenchWindow::showContainer<ScatterContainer>},
        {50, "3D", BenchWindow::showContainer<Scatter3DContainer>}, {200, "Line", BenchWindow::showContainer<LineContainer>},
        {200, "2D", BenchWindow::showContainer<ScatterContainer>},  {200, "3D", BenchWindow::showContainer<Scatter3DContainer>}};
    const QString only = qEnvironmentVariable("BENCH_PHASES").remove(QLatin1Char(' '));
    if (!only.isEmpty()) {
        const QStringList wanted = only.split(QLatin1Char(','), Qt::SkipEmptyParts);
        phases.erase(std::remove_if(phases.begin(), phases.end(),
                                    [&](const Phase& p) {
                                        return !wanted.contains(QStringLiteral("%1%2").arg(p.hz).arg(QLatin1String(p.tab)),
                                                                Qt::CaseInsensitive);
                                    }),
                     phases.end());
    }
    std::vector<Result> results;
    bool connected = false;
    QString screen;

    // Filled in the GUI thread only.
    std::atomic<bool> measuring{false};
    std::vector<double> readIntervals;
    std::vector<double> readWaits;
    Clock::time_point lastRead;
    bool hasLastRead = false;
    long long bytesRead = 0;

    BenchProgram::LatencyProbe probe(kProbePeriodMs);
    PaintCounter paintCounter;
    const bool countPaints = !qEnvironmentVariableIsEmpty("BENCH_PAINTS");

    ZStartup::Hooks hooks;
    hooks.afterShow = [&](QWidget* window) {
        window->setGeometry(0, 0, 1920, 1080);
        if (countPaints)
            qApp->installEventFilter(&paintCounter);
        setCurrentProtocol(QStringLiteral("Zolta_Pellaron_Node_Frame2"), window);
        screen = QStringLiteral("%1 x %2").arg(window->width()).arg(window->height());

        ZUiSerialPortAssistant* terminal = ZUiSerialPortAssistant::me;
        ZSerialPort* port = terminal->serialPortHandle();
        QObject::connect(port, &ZSerialPort::dataArrived, qApp, [&](const QByteArray& chunk) {
            const Clock::time_point now = Clock::now();
            if (measuring) {
                if (hasLastRead)
                    readIntervals.push_back(std::chrono::duration<double, std::milli>(now - lastRead).count());
                Clock::time_point written;
                if (device.writeTimeOfByte(bytesRead, &written))
                    readWaits.push_back(std::chrono::duration<double, std::milli>(now - written).count());
            }
            lastRead = now;
            hasLastRead = true;
            bytesRead += chunk.size();
        }, Qt::DirectConnection);
        port->addUnlistedPort(device.path());
        QComboBox* names = terminal->cmbPortName();
        names->setCurrentIndex(names->findText(device.path()));
        connected = names->currentText() == device.path() && terminal->changeStatus(true);
        device.start();

        probe.start();

        // The phases, one after the other.
        auto next = std::make_shared<std::function<void(std::size_t)>>();
        *next = [&, window, next](std::size_t index) {
            if (index >= phases.size()) {
                device.stop();
                window->close();
                return;
            }
            const Phase& phase = phases[index];
            if (device.framePeriodUs() != 1000000 / phase.hz) {
                device.stop();
                device.setFramePeriodUs(1000000 / phase.hz);
                device.start();
            }
            Result result;
            result.hz = phase.hz;
            result.tab = phase.tab;
            result.shown = phase.show(window);
            QTimer::singleShot(settleSeconds * 1000, qApp, [&, window, next, index, result]() mutable {
                // From the screen, so that the 3-D graph's OpenGL window is
                // in the picture too.
                if (!shots.isEmpty())
                    window->screen()->grabWindow(0, window->x(), window->y(), window->width(), window->height()).save(QStringLiteral("%1/painting_%2hz_%3.png")
                                            .arg(shots)
                                            .arg(result.hz)
                                            .arg(QString::fromStdString(result.tab)));
                probe.take();
                readIntervals.clear();
                readWaits.clear();
                hasLastRead = false;
                timespec guiStart{};
                clock_gettime(CLOCK_THREAD_CPUTIME_ID, &guiStart);
                const double processStart = BenchProgram::processCpuMs();
                const Clock::time_point wallStart = Clock::now();
                measuring = true;
                probe.measuring = true;
                paintCounter.counts.clear();
                paintCounter.counting = true;
                QTimer::singleShot(seconds * 1000, qApp, [&, next, index, result, guiStart, processStart,
                                                          wallStart]() mutable {
                    measuring = false;
                    probe.measuring = false;
                    paintCounter.counting = false;
                    for (auto it = paintCounter.counts.cbegin(); it != paintCounter.counts.cend(); ++it)
                        result.paints << qMakePair(it.value(), it.key());
                    std::sort(result.paints.begin(), result.paints.end(),
                              [](const auto& a, const auto& b) { return a.first > b.first; });
                    timespec guiEnd{};
                    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &guiEnd);
                    const double wallMs = msSince(wallStart);
                    const double guiMs = double(guiEnd.tv_sec - guiStart.tv_sec) * 1e3
                        + double(guiEnd.tv_nsec - guiStart.tv_nsec) / 1e6;
                    result.seconds = wallMs / 1000.0;
                    result.guiBusy = guiMs * 100.0 / wallMs;
                    result.processCpu = (BenchProgram::processCpuMs() - processStart) * 100.0 / wallMs;
                    result.latencies = probe.take();
                    result.readIntervals = readIntervals;
                    result.readWaits = readWaits;
                    results.push_back(result);
                    (*next)(index + 1);
                });
            });
        };
        QTimer::singleShot(0, qApp, [next] { (*next)(0); });
    };

    const int exitCode = ZStartup::run(argc, argv, hooks);
    probe.stop();

    std::printf("bench_painting: node frame 2, %d nodes, main window %s, %d s measured per phase after %d s, "
                "platform %s\n",
                kNodes, qPrintable(screen), seconds, settleSeconds,
                BenchProgram::platformName());
    std::printf("  port connected %s\n", connected ? "yes" : "no");
    std::printf("  %-12s %9s %14s %14s %15s %15s %13s %9s\n", "phase", "GUI busy", "latency p50", "latency p99",
                "read gap p95", "byte wait p95", "byte wait max", "process");
    bool met = connected && results.size() == phases.size();
    for (const Result& r : results) {
        const double p99 = percentile(r.latencies, 99);
        const double gap = percentile(r.readIntervals, 95);
        const double waitMax = r.readWaits.empty() ? 0.0 : *std::max_element(r.readWaits.begin(), r.readWaits.end());
        std::printf("  %3d Hz %-5s %8.1f%% %11.2f ms %11.2f ms %12.2f ms %12.2f ms %10.2f ms %8.1f%%%s\n", r.hz,
                    r.tab.c_str(), r.guiBusy, percentile(r.latencies, 50), p99, gap, percentile(r.readWaits, 95),
                    waitMax, r.processCpu, r.shown ? "" : "  (tab not found)");
        // The read gap cannot be below the device's own period.
        const bool gapMet = gap < 20.0 || (r.hz <= 50 && percentile(r.readWaits, 95) < 20.0);
        for (int i = 0; i < std::min(8, int(r.paints.size())); ++i)
            std::printf("      %6.1f paints/s  %s\n", r.paints.at(i).first / r.seconds, qPrintable(r.paints.at(i).second));
        met = met && r.shown && r.guiBusy < 35.0 && p99 < 33.0 && gapMet;
    }
    std::printf("  goals (GUI busy < 35 %%, latency p99 < 33 ms, read gap p95 < 20 ms) %s\n", met ? "met" : "NOT met");
    std::printf("  program exit code %d\n", exitCode);
    return exitCode == 0 && met ? 0 : 1;
}
