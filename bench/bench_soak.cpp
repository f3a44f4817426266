// Soak run of the whole program: the real start-up and main window, the
// output protocol "Zolta_Pellaron_Node_Frame2" made current, the serial
// terminal connected to a pseudo-terminal on which a device streams node
// frame 2 with 10 nodes at 200 Hz (and node frame 0 at 10 Hz beside it), for
// a set time (first argument, seconds, default 600) after a warm-up (second
// argument, seconds, default 90). The frame windows are open meanwhile: the
// node frame 2 window in front of its tabs and the "Data Transmission"
// window.
// Prints the resident memory and the heap in use after the warm-up and at the end
// with the growth per hour, also net of the text views (they keep the
// received stream as text up to their memory budget, set to its smallest
// here, by design) and as the trend of the second half, frames
// decoded against frames sent, and the latency of the GUI event loop (a call
// queued to the GUI thread every 5 ms from a thread of its own) p50, p99 and
// max.
// Exits with 1 when a frame sent was not decoded, or when the device could
// not send at its rate because the program stopped reading the port.
// Runs on the platform it is given (with an X server the 3-D views are
// made; without one it uses the offscreen platform and turns them off).
#include "benchdevice.h"
#include "benchuwbframes.h"
#include "benchprogram.h"
#include "benchstats.h"
#include "app/protocolswitch.h"
#include "app/startup.h"
#include "common/widgets/plaintexteditwithfilemanager.h"
#include "device_link/protocol/protocolbase.h"
#include "device_link/serial/zserialport.h"
#include "device_link/serial/zuiserialportassistant.h"
#include "ModelView/View/Resource/dataresource.h"
#include "ModelView/View/modelviewmanager.h"
#include "ModelView/View/modelviewmanagers.h"
#include "ModelView/View/viewmanager.h"
#include "products/pellaron/displays/widgetnodeframe0.h"
#include "products/pellaron/displays/widgetnodeframe0item.h"
#include "products/pellaron/protocols/protocolnodeframe0.h"
#include "products/pellaron/protocols/protocolnodeframe2.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QSettings>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>


namespace {

using BenchStats::Clock;
using BenchStats::msSince;
using BenchStats::percentile;
using BenchDevice::Device;
using BenchProgram::heapInUseKb;
using BenchProgram::residentKb;

constexpr int kNodes = 10;
constexpr int kNodeFrame0Divider = 20;
// The frame windows are opened this long after the stream started.
constexpr int kOpenWindowsAfterMs = 3000;
constexpr int kFramePeriodUs = 5000; // 200 Hz
constexpr int kProbePeriodMs = 5;
// Device recognition and the first layout work, then the bounded buffers
// (chart points, tracks, the decoders' record queues) filling up: the
// program's memory settles within about a minute and a half.
constexpr int kDefaultWarmUpSeconds = 90;

double textViewsMb()
{
    PlainTextEditWithFileManager* views = PlainTextEditWithFileManager::me;
    return views ? views->estimatedMemory() - PlainTextEditWithFileManager::kBaseMemory : 0.0;
}

// Brings the widget to the front of every tab and stack it stands in.
void bringToFront(QWidget* widget)
{
    for (QWidget* child = widget; child && child->parentWidget(); child = child->parentWidget()) {
        auto* stack = qobject_cast<QStackedWidget*>(child->parentWidget());
        if (!stack)
            continue;
        if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
            tabs->setCurrentWidget(child);
        else
            stack->setCurrentWidget(child);
    }
}

// The window of the protocol's Data resource "data" in the current layout.
QWidget* dataWindow(const QString& protocol)
{
    ModelViewManager* manager = ModelViewManagers::me ? ModelViewManagers::me->currentManager() : nullptr;
    auto* resource = manager ? qobject_cast<DataResource*>(manager->viewManager()->resource(
                                   ResourceType::Data, protocol + QStringLiteral("data")))
                             : nullptr;
    return resource ? resource->dataWidget() : nullptr;
}

// The "Data Transmission" window, once the first node frame 0 made it.
Pellaron::WidgetNodeFrame0* dataTransmissionWindow()
{
    auto* item = Pellaron::ProtocolNodeFrame0::me
        ? dynamic_cast<Pellaron::WidgetNodeFrame0Item*>(Pellaron::ProtocolNodeFrame0::me->specialItem())
        : nullptr;
    return item ? item->window() : nullptr;
}

struct Figures
{
    long rssStartKb = -1;
    long rssEndKb = -1;
    long heapStartKb = -1;
    long heapEndKb = -1;
    // The text views' own estimate of what they hold (the terminal's receive
    // pane keeps every chunk as text until the views' memory budget is
    // reached, then all are emptied).
    double textViewsStartMb = 0;
    double textViewsEndMb = 0;
    double textViewsBudgetMb = 0;
    // Resident memory every 10 s while measured: (seconds, MB).
    std::vector<std::pair<double, double>> rssSamples;
    std::vector<std::pair<double, double>> heapSamples;
    long sent = 0;
    long decoded = 0;
    double measuredS = 0;
    std::vector<double> latencies;
    bool connected = false;
    // The frame windows: shown while measured, and the records the node
    // frame 2 window left in its decoder's queue at the end.
    bool nodeFrame2WindowShown = false;
    bool dataTransmissionShown = false;
    int recordsLeft = -1;
};

} // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 600;
    const int warmUpSeconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : kDefaultWarmUpSeconds;

    QTemporaryDir home;
    BenchProgram::prepareHome(home, argv[0], [](QSettings& settings) {
        // The smallest budget of the text views, so that their saw tooth
        // (the receive pane fills, all views are emptied) stays small beside
        // the rest of the program.
        settings.setValue(PlainTextEditWithFileManager::kMaximumMemoryKey,
                          PlainTextEditWithFileManager::kMinimumMaximumMemory);
    });

    Device device(kFramePeriodUs, kNodes);
    // The data-transmission blocks of three slaves at 10 Hz beside node
    // frame 2, for the "Data Transmission" window.
    device.setExtraFrames([](quint32 sequence) {
        return sequence % kNodeFrame0Divider == 0 ? benchNodeFrame0(sequence, 3) : QByteArray();
    });
    if (!device.open()) {
        std::fprintf(stderr, "bench_soak: no pseudo-terminal\n");
        return 2;
    }

    Figures figures;
    std::atomic<long> decoded{0};
    std::atomic<bool> measuring{false};
    BenchProgram::LatencyProbe probe(kProbePeriodMs);
    Clock::time_point measureStart;
    long decodedAtStart = 0;
    long sentAtStart = 0;

    ZStartup::Hooks hooks;
    hooks.afterShow = [&](QWidget* window) {
        setCurrentProtocol(QStringLiteral("Zolta_Pellaron_Node_Frame2"), window);
        Pellaron::ProtocolNodeFrame2* decoder = Pellaron::ProtocolNodeFrame2::me;
        if (decoder) {
            // Counted where the frame is decoded, in the frame-processing
            // thread.
            decoder->emitParseFinished_ = true;
            QObject::connect(decoder, &ProtocolBase::dataParseFinished, decoder, [&decoded] { ++decoded; },
                             Qt::DirectConnection);
        }

        // The user's way: the port is listed, chosen and connected.
        ZUiSerialPortAssistant* terminal = ZUiSerialPortAssistant::me;
        ZSerialPort* port = terminal->serialPortHandle();
        port->addUnlistedPort(device.path());
        QComboBox* names = terminal->cmbPortName();
        names->setCurrentIndex(names->findText(device.path()));
        figures.connected = names->currentText() == device.path() && terminal->changeStatus(true);
        device.start();

        probe.start();

        // The user opens the frame windows: the node frame 2 window in front
        // of its tabs, the "Data Transmission" window from its action.
        QTimer::singleShot(kOpenWindowsAfterMs, qApp, [] {
            if (QWidget* nodeFrame2 = dataWindow(QStringLiteral("Zolta_Pellaron_Node_Frame2")))
                bringToFront(nodeFrame2);
            if (Pellaron::WidgetNodeFrame0* dataTransmission = dataTransmissionWindow())
                dataTransmission->actionVisible()->trigger();
        });

        QTimer::singleShot(warmUpSeconds * 1000, qApp, [&] {
            figures.rssStartKb = residentKb();
            figures.heapStartKb = heapInUseKb();
            figures.textViewsStartMb = textViewsMb();
            decodedAtStart = decoded;
            sentAtStart = device.sent();
            measureStart = Clock::now();
            measuring = true;
            probe.measuring = true;
            auto* sampler = new QTimer(qApp);
            QObject::connect(sampler, &QTimer::timeout, qApp, [&figures, &measureStart, &measuring] {
                if (!measuring)
                    return;
                const double at = msSince(measureStart) / 1000.0;
                figures.rssSamples.emplace_back(at, residentKb() / 1024.0);
                figures.heapSamples.emplace_back(at, heapInUseKb() / 1024.0);
            });
            sampler->start(10000);
        });
        QTimer::singleShot((warmUpSeconds + seconds) * 1000, qApp, [&, window] {
            measuring = false;
            probe.measuring = false;
            figures.latencies = probe.take();
            figures.measuredS = msSince(measureStart) / 1000.0;
            device.stop();
            // What is on its way through the pipeline arrives within a
            // moment; it is given ten seconds at most.
            auto* drain = new QTimer(qApp);
            auto waited = std::make_shared<Clock::time_point>(Clock::now());
            QObject::connect(drain, &QTimer::timeout, qApp, [&, window, drain, waited] {
                if (decoded < device.sent() && msSince(*waited) < 10000)
                    return;
                drain->deleteLater();
                figures.rssEndKb = residentKb();
                figures.heapEndKb = heapInUseKb();
                figures.textViewsEndMb = textViewsMb();
                if (PlainTextEditWithFileManager::me)
                    figures.textViewsBudgetMb = PlainTextEditWithFileManager::me->maximumMemory_;
                figures.sent = device.sent();
                figures.decoded = decoded;
                QWidget* nodeFrame2 = dataWindow(QStringLiteral("Zolta_Pellaron_Node_Frame2"));
                figures.nodeFrame2WindowShown = nodeFrame2 && nodeFrame2->isVisible();
                figures.dataTransmissionShown = dataTransmissionWindow() && dataTransmissionWindow()->isVisible();
                if (Pellaron::ProtocolNodeFrame2::me)
                    figures.recordsLeft = Pellaron::ProtocolNodeFrame2::me->takeAllDatas().size();
                window->close();
            });
            drain->start(100);
        });
    };

    const int exitCode = ZStartup::run(argc, argv, hooks);
    probe.stop();

    const double hours = figures.measuredS / 3600.0;
    const long growthKb = figures.rssEndKb - figures.rssStartKb;
    std::printf("bench_soak: node frame 2, %d nodes, %d Hz, %d s measured after %d s warm-up, platform %s\n", kNodes,
                1000000 / kFramePeriodUs, seconds, warmUpSeconds,
                BenchProgram::platformName());
    std::printf("  port connected               %s\n", figures.connected ? "yes" : "no");
    std::printf("  frames due at 200 Hz         %ld\n", device.due());
    std::printf("  frames sent                  %ld (%ld while measured)\n", figures.sent, figures.sent - sentAtStart);
    std::printf("  frames decoded               %ld (%ld while measured)\n", figures.decoded,
                figures.decoded - decodedAtStart);
    std::printf("  resident memory              %.1f MB after warm-up, %.1f MB at the end\n",
                figures.rssStartKb / 1024.0, figures.rssEndKb / 1024.0);
    std::printf("  memory growth                %.2f MB, %.2f MB per hour\n", growthKb / 1024.0,
                hours > 0 ? growthKb / 1024.0 / hours : 0.0);
    std::printf("  heap in use                  %.1f MB after warm-up, %.1f MB at the end, %.2f MB per hour\n",
                figures.heapStartKb / 1024.0, figures.heapEndKb / 1024.0,
                hours > 0 ? (figures.heapEndKb - figures.heapStartKb) / 1024.0 / hours : 0.0);
    const double textGrowthMb = figures.textViewsEndMb - figures.textViewsStartMb;
    std::printf("  text views (estimate)        %.1f MB after warm-up, %.1f MB at the end (budget %.0f MB)\n",
                figures.textViewsStartMb, figures.textViewsEndMb, figures.textViewsBudgetMb);
    std::printf("  growth beside the text views %.2f MB, %.2f MB per hour\n", growthKb / 1024.0 - textGrowthMb,
                hours > 0 ? (growthKb / 1024.0 - textGrowthMb) / hours : 0.0);
    // The trend of the second half, when the program has long settled: a
    // least-squares line through the samples, in MB per hour.
    const auto lateTrend = [&figures](const std::vector<std::pair<double, double>>& samples) {
        std::vector<std::pair<double, double>> late;
        for (const auto& sample : samples) {
            if (sample.first >= figures.measuredS / 2)
                late.push_back(sample);
        }
        if (late.size() < 3)
            return std::make_pair(0.0, late.size());
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (const auto& p : late)
            sx += p.first, sy += p.second, sxx += p.first * p.first, sxy += p.first * p.second;
        const double n = double(late.size());
        const double d = n * sxx - sx * sx;
        return std::make_pair(d != 0 ? (n * sxy - sx * sy) / d * 3600 : 0.0, late.size());
    };
    const auto rssTrend = lateTrend(figures.rssSamples);
    const auto heapTrend = lateTrend(figures.heapSamples);
    std::printf("  trend of the second half     %.2f MB per hour resident, %.2f MB per hour heap in use (%zu samples)\n",
                rssTrend.first, heapTrend.first, rssTrend.second);
    std::printf("  GUI event-loop latency       n %zu   p50 %.3f ms   p99 %.3f ms   max %.3f ms\n",
                figures.latencies.size(), percentile(figures.latencies, 50), percentile(figures.latencies, 99),
                figures.latencies.empty() ? 0.0 : *std::max_element(figures.latencies.begin(), figures.latencies.end()));
    std::printf("  frame windows shown          node frame 2 %s, Data Transmission %s\n",
                figures.nodeFrame2WindowShown ? "yes" : "NO", figures.dataTransmissionShown ? "yes" : "NO");
    std::printf("  records left in the queue    %d (the node frame 2 window takes them every refresh)\n",
                figures.recordsLeft);
    std::printf("  program exit code            %d\n", exitCode);
    const bool allDecoded = figures.connected && figures.sent > 0 && figures.decoded == figures.sent;
    // Two seconds of slack: a writer held up by a busy program catches up
    // when the program reads again.
    const bool allRead = figures.sent + 2 * 1000000 / kFramePeriodUs >= device.due();
    std::printf("  every frame decoded          %s\n", allDecoded ? "yes" : "NO");
    std::printf("  the port read all the time   %s\n", allRead ? "yes" : "NO (the device could not send)");
    return allDecoded && allRead && exitCode == 0 ? 0 : 1;
}
