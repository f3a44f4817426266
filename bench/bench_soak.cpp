// Soak run of the whole program: the real start-up and main window, the
// output protocol "Zolta_Pellaron_Node_Frame2" made current, the serial
// terminal connected to a pseudo-terminal on which a device streams node
// frame 2 with 10 nodes at 200 Hz (and node frame 0 at 10 Hz beside it), for
// a set time (first argument, seconds, default 600) after a warm-up (second
// argument, seconds, default 90).
//
// Beside the UWB stream, on the same port, the device sends the frame of a
// customized protocol at 200 Hz: a description file with two line values, a
// sequence number, a CRC and one "line" script (x + y, with a count of its
// runs and of the frames it missed) is put into the customized-protocol
// folder and chosen as the remembered choice, so the program loads it at
// start as it loads a user's protocols. The program reads one set of
// protocols at a time: choosing a protocol file, or the device reporting its
// output protocol, takes every other decoder out of reading. Here the node
// frame 2 layout is made current the device's way, and then the customized
// protocol is registered for reading beside the UWB decoders, the one step
// no user can take: both decode and publish into the node frame 2 layout,
// which holds every resource kind either needs.
//
// The frame windows are open meanwhile: the node frame 2 window in front of
// its tabs, the customized protocol's window (its scripts' panes included)
// in front in a window of its own, and the "Data Transmission" window.
// Prints the resident memory and the heap in use after the warm-up and at
// the end (with what the allocator holds free beside them), the growth per
// hour of both, also net of the text views (they keep the received stream
// as text up to their memory budget, set to its smallest here, by design;
// they are emptied as their budget would, just before each of these two
// readings), and as the trend of the second half; the bench's own lists are made
// before the warm-up's reading, so that they do not count as growth. Frames
// decoded against frames sent for each protocol, what the script published,
// and the latency of the GUI event loop (a call queued to the GUI thread
// every 5 ms from a thread of its own) p50, p99 and max.
// Goal: the resident memory grows less than 5 MB per hour (judged on runs
// of half an hour and more).
// Exits with 1 when a frame sent was not decoded, when the device could
// not send at its rate because the program stopped reading the port, or
// when the script did not run on every frame of the customized protocol or
// published a wrong sum, or when the memory goal was judged and not met.
// Runs on the platform it is given (with an X server the 3-D views are
// made; without one it uses the offscreen platform and turns them off).
#include "benchdevice.h"
#include "benchuwbframes.h"
#include "benchprogram.h"
#include "benchstats.h"
#include "ModelView/Model/Container/basecontaineritem.h"
#include "ModelView/Model/Container/basecontainermodel.h"
#include "ModelView/Model/Resource/baseresourcemodel.h"
#include "ModelView/Model/Resource/lineresourceitem.h"
#include "ModelView/Model/Window/windowitem.h"
#include "ModelView/Model/Window/windowmodel.h"
#include "ModelView/Model/modelmanager.h"
#include "app/protocolswitch.h"
#include "app/startup.h"
#include "common/widgets/plaintexteditwithfilemanager.h"
#include "common/zalgo.h"
#include "common/zpathlocal.h"
#include "customize_protocol/generalprotocol.h"
#include "customize_protocol/widgetprotocolmanager.h"
#include "device_link/protocol/protocolbase.h"
#include "device_link/serial/zserialport.h"
#include "device_link/serial/zuiserialportassistant.h"
#include "ModelView/View/Resource/dataresource.h"
#include "ModelView/View/modelviewmanager.h"
#include "ModelView/View/modelviewmanagers.h"
#include "ModelView/View/Window/splitablewindow.h"
#include "ModelView/View/viewmanager.h"
#include "products/pellaron/displays/widgetnodeframe0.h"
#include "products/pellaron/displays/widgetnodeframe0item.h"
#include "products/pellaron/protocols/protocolnodeframe0.h"
#include "products/pellaron/protocols/protocolnodeframe2.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMenu>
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
// Goal: the resident memory grows less than this over a measured run of at
// least half an hour.
constexpr double kMaxGrowthMbPerHour = 5.0;
constexpr int kMinSecondsForMemoryGoal = 1800;

// The customized protocol: its file (base name) in the protocol folder, the
// protocol's name, and its one script with what it publishes.
const QString kCustomizedFile = QStringLiteral("bench_scripted");
const QString kCustomizedName = QStringLiteral("BenchScripted");
const QString kScriptOwner = kCustomizedName + QStringLiteral("_script");
const QString kScriptSumLine = QStringLiteral("xy_sum");
const QString kScriptRunsLine = QStringLiteral("xy_runs");
const QString kScriptMissedLine = QStringLiteral("xy_missed");

// Header AA 66, the frame length, x and y in hundredths (line values), a
// sequence number, CRC-16 (MCRF4XX, low byte first). The script adds x and y
// and counts its runs, and the frames it did not see between the first it
// ran on and the one in hand.
const char kCustomizedDescription[] = R"json({"protocols":[{"name":"BenchScripted","mode":"read","block":[
    {"use":"frame_header","hex":"AA 66"},
    {"use":"frame_length","data_type":"uint16_t"},
    {"use":"line","name":"x","data_type":"int16_t/100"},
    {"use":"line","name":"y","data_type":"int16_t/100"},
    {"use":"value","name":"seq","data_type":"uint32_t"},
    {"use":"frame_tail","check_type":"crc","bytes":2,"polynomial":"4129","initial_value":"65535",
     "final_xor":"0","reflect_input":true,"reflect_output":true}],
  "scripts":{"global_properties":[],"import":[],"items":[
    {"use":"line","name":"xy",
     "function":"(function () { var runs = 0, first = -1; return function (x, y, seq) { runs += 1; if (first < 0) first = seq; return [x + y, runs, seq - first + 1 - runs]; }; })()",
     "args":{"from_frame_data":["x","y","seq"]},
     "outputs":["sum","runs","missed"]}]}}]})json";

qint16 customizedX(quint32 sequence)
{
    return qint16(std::lround(2000 * std::cos(sequence * 0.005)));
}

qint16 customizedY(quint32 sequence)
{
    return qint16(std::lround(1500 * std::sin(sequence * 0.003)));
}

QByteArray customizedFrame(quint32 sequence)
{
    QByteArray f = QByteArray::fromHex("aa660e00");
    const auto u16 = [&f](int v) { f.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
    u16(customizedX(sequence));
    u16(customizedY(sequence));
    u16(int(sequence & 0xFFFF));
    u16(int(sequence >> 16));
    const quint16 crc =
        ZAlgo::getCRC16CheckSum(reinterpret_cast<const quint8*>(f.constData()), quint32(f.size()), 0xFFFF);
    u16(crc);
    return f;
}

double textViewsMb()
{
    PlainTextEditWithFileManager* views = PlainTextEditWithFileManager::me;
    return views ? views->estimatedMemory() - PlainTextEditWithFileManager::kBaseMemory : 0.0;
}

// Empties the text views the way their manager does when they pass their
// budget, so that the readings after the warm-up and at the end are taken at
// the same point of their saw tooth.
void emptyTextViews()
{
    PlainTextEditWithFileManager* views = PlainTextEditWithFileManager::me;
    if (!views)
        return;
    const double budget = views->maximumMemory_;
    views->maximumMemory_ = 0;
    views->checkMemory();
    views->maximumMemory_ = budget;
}

// With BENCH_SMAPS set to a folder, the process's memory map with each
// mapping's resident size is kept there at the two readings (file name),
// so that what grew can be told apart: the heap, the other arenas, the
// graphics driver's mappings.
void keepMemoryMap(const char* name)
{
    const QString folder = qEnvironmentVariable("BENCH_SMAPS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QFile map(QStringLiteral("/proc/self/smaps"));
    QFile copy(folder + QLatin1Char('/') + QLatin1String(name));
    if (!map.open(QIODevice::ReadOnly) || !copy.open(QIODevice::WriteOnly)
        || copy.write(map.readAll()) < 0)
        std::fprintf(stderr, "bench_soak: the memory map could not be kept in %s\n", qPrintable(folder));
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

ModelManager* currentModel()
{
    ModelViewManager* manager = ModelViewManagers::me ? ModelViewManagers::me->currentManager() : nullptr;
    return manager ? manager->modelManager() : nullptr;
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

// Shows the resource in a window of its own beside the one holding the
// widget, as the user does: the window is split, a data panel is made in the
// new half from its "New Container" menu and the resource is moved there.
bool showInWindowOfItsOwn(QWidget* beside, BaseResourceItem* resource)
{
    ModelManager* model = currentModel();
    SplitableWindow* window = nullptr;
    for (QWidget* widget = beside; widget && !window; widget = widget->parentWidget())
        window = qobject_cast<SplitableWindow*>(widget);
    if (!model || !resource || !window)
        return false;
    const QStringList before = model->windowModel()->windowNames();
    window->horizontalSplitAction()->trigger();
    SplitableWindow* added = nullptr;
    for (SplitableWindow* candidate : window->window()->findChildren<SplitableWindow*>()) {
        if (!before.contains(candidate->windowItem()->name()))
            added = candidate;
    }
    if (!added)
        return false;
    for (QAction* action : added->newContainerMenu()->actions()) {
        if (action->text() == resourceTypeName(ResourceType::Data))
            action->trigger();
    }
    BaseContainerModel* panels = model->containerModels().value(ResourceType::Data);
    for (BaseItem* item : panels ? panels->items() : QList<BaseItem*>()) {
        auto* panel = static_cast<BaseContainerItem*>(item);
        if (panel->windowName() == added->windowItem()->name()) {
            resource->setData(BaseResourceItem::ContainerNameColumn, panel->name());
            return true;
        }
    }
    return false;
}

// The newest value of a line resource of the current layout; false when
// there is none.
bool lineValue(const QString& owner, const QString& name, double* value)
{
    ModelManager* model = currentModel();
    BaseResourceModel* lines = model ? model->resourceModels().value(ResourceType::Line) : nullptr;
    auto* line = lines ? qobject_cast<LineResourceItem*>(lines->findItem(owner + name)) : nullptr;
    if (!line)
        return false;
    *value = line->value();
    return true;
}

// The "Data Transmission" window, once the first node frame 0 made it.
Pellaron::WidgetNodeFrame0* dataTransmissionWindow()
{
    auto* item = Pellaron::ProtocolNodeFrame0::me
        ? dynamic_cast<Pellaron::WidgetNodeFrame0Item*>(Pellaron::ProtocolNodeFrame0::me->specialItem())
        : nullptr;
    return item ? item->window() : nullptr;
}

// Frames of one protocol sent and decoded, and the decoded count when the
// measurement began.
struct FrameCount
{
    std::atomic<long> decoded{0};
    long decodedAtStart = 0;
    long sentAtStart = 0;
    long sent = 0;
    long decodedAtEnd = 0;
    bool complete() const { return decodedAtEnd == sent && sent > 0; }
};

// Counts the decoder's frames where they are decoded, in the
// frame-processing thread.
void countDecoded(ProtocolBase* decoder, FrameCount* count)
{
    if (!decoder)
        return;
    decoder->emitParseFinished_ = true;
    QObject::connect(decoder, &ProtocolBase::dataParseFinished, decoder, [count] { ++count->decoded; },
                     Qt::DirectConnection);
}

// What the script published at the end: its lines, read once the stream
// was drained.
struct ScriptFigures
{
    bool published = false;
    double sum = 0;
    double runs = 0;
    double missed = 0;
    double runsAtStart = 0;
    double expectedSum = 0;
    bool sumRight() const { return std::abs(sum - expectedSum) < 0.005; }
};

struct Figures
{
    long rssStartKb = -1;
    long rssEndKb = -1;
    long heapStartKb = -1;
    long heapEndKb = -1;
    long heapFreeStartKb = -1;
    long heapFreeEndKb = -1;
    // The text views' own estimate of what they hold (the terminal's receive
    // pane keeps every chunk as text until the views' memory budget is
    // reached, then all are emptied).
    double textViewsStartMb = 0;
    double textViewsEndMb = 0;
    double textViewsBudgetMb = 0;
    // Resident memory every 10 s while measured: (seconds, MB).
    std::vector<std::pair<double, double>> rssSamples;
    std::vector<std::pair<double, double>> heapSamples;
    // The heap in use less the text views' estimate: their saw tooth left out.
    std::vector<std::pair<double, double>> heapBesideTextSamples;
    FrameCount nodeFrame2;
    FrameCount nodeFrame0;
    FrameCount customized;
    ScriptFigures script;
    double measuredS = 0;
    std::vector<double> latencies;
    bool connected = false;
    bool customizedLoaded = false;
    // The frame windows: shown while measured, and the records the node
    // frame 2 window left in its decoder's queue at the end.
    bool nodeFrame2WindowShown = false;
    bool customizedWindowShown = false;
    bool dataTransmissionShown = false;
    int recordsLeft = -1;
};

// Node frame 0 goes with every 20th period, starting with the first.
long nodeFrame0Sent(long periods)
{
    return (periods + kNodeFrame0Divider - 1) / kNodeFrame0Divider;
}

void printCount(const char* protocol, const FrameCount& count)
{
    std::printf("  %-28s sent %ld (%ld while measured), decoded %ld (%ld while measured)\n", protocol, count.sent,
                count.sent - count.sentAtStart, count.decodedAtEnd, count.decodedAtEnd - count.decodedAtStart);
}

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
        // The protocol file chosen last: loaded at start.
        settings.setValue(QStringLiteral("CurrentProtocol"), kCustomizedFile);
    });

    Device device(kFramePeriodUs, kNodes);
    // Beside node frame 2 in every period: the customized protocol's frame,
    // and the data-transmission blocks of three slaves at 10 Hz for the
    // "Data Transmission" window.
    device.setExtraFrames([](quint32 sequence) {
        QByteArray extra = customizedFrame(sequence);
        if (sequence % kNodeFrame0Divider == 0)
            extra += benchNodeFrame0(sequence, 3);
        return extra;
    });
    if (!device.open()) {
        std::fprintf(stderr, "bench_soak: no pseudo-terminal\n");
        return 2;
    }

    Figures figures;
    std::atomic<bool> measuring{false};
    BenchProgram::LatencyProbe probe(kProbePeriodMs);
    Clock::time_point measureStart;
    CustomizeProtocol::GeneralProtocol* customized = nullptr;

    ZStartup::Hooks hooks;
    hooks.beforeMainWindow = [] {
        // The user's protocol file in the customized-protocol folder.
        QDir().mkpath(ZPathLocal::kProtocol);
        QFile file(ZPathLocal::kProtocol + QLatin1Char('/') + kCustomizedFile + QStringLiteral(".json"));
        if (file.open(QIODevice::WriteOnly))
            file.write(kCustomizedDescription);
    };
    hooks.afterShow = [&](QWidget* window) {
        // The program loaded the remembered protocol file at start.
        auto* selector = window->findChild<CustomizeProtocol::WidgetProtocolManager*>();
        const QList<CustomizeProtocol::GeneralProtocol*> loaded =
            selector ? selector->protocols(kCustomizedFile) : QList<CustomizeProtocol::GeneralProtocol*>();
        customized = loaded.isEmpty() ? nullptr : loaded.first();
        figures.customizedLoaded = customized && customized->name() == kCustomizedName;

        // The device's output protocol takes every decoder out of reading,
        // the customized one included; it reads beside the UWB decoders again.
        setCurrentProtocol(QStringLiteral("Zolta_Pellaron_Node_Frame2"), window);
        countDecoded(Pellaron::ProtocolNodeFrame2::me, &figures.nodeFrame2);
        countDecoded(Pellaron::ProtocolNodeFrame0::me, &figures.nodeFrame0);
        if (customized) {
            countDecoded(customized, &figures.customized);
            customized->setIsUsingForRead(true);
        }

        // The user's way: the port is listed, chosen and connected.
        ZUiSerialPortAssistant* terminal = ZUiSerialPortAssistant::me;
        ZSerialPort* port = terminal->serialPortHandle();
        port->addUnlistedPort(device.path());
        QComboBox* names = terminal->cmbPortName();
        names->setCurrentIndex(names->findText(device.path()));
        figures.connected = names->currentText() == device.path() && terminal->changeStatus(true);
        device.start();

        // The probe's list for the whole measurement, taken before the
        // warm-up's reading.
        probe.reserve(std::size_t(seconds) * 1000 / kProbePeriodMs + 1000);
        probe.start();

        // The user opens the frame windows: the node frame 2 window in front
        // of its tabs, the customized protocol's window in a window of its
        // own, the "Data Transmission" window from its action.
        QTimer::singleShot(kOpenWindowsAfterMs, qApp, [&customized] {
            if (customized)
                showInWindowOfItsOwn(dataWindow(QStringLiteral("Zolta_Pellaron_Node_Frame2")),
                                     customized->dataResource());
            QTimer::singleShot(500, qApp, [] {
                for (const QString& protocol : {QStringLiteral("Zolta_Pellaron_Node_Frame2"), kCustomizedName}) {
                    if (QWidget* data = dataWindow(protocol))
                        bringToFront(data);
                }
                if (Pellaron::WidgetNodeFrame0* dataTransmission = dataTransmissionWindow())
                    dataTransmission->actionVisible()->trigger();
            });
        });

        QTimer::singleShot(warmUpSeconds * 1000, qApp, [&] {
            emptyTextViews();
            figures.rssStartKb = residentKb();
            figures.heapStartKb = heapInUseKb();
            figures.heapFreeStartKb = BenchStats::heapFreeKb();
            figures.textViewsStartMb = textViewsMb();
            keepMemoryMap("smaps-start");
            const long periods = device.sent();
            for (FrameCount* count : {&figures.nodeFrame2, &figures.nodeFrame0, &figures.customized})
                count->decodedAtStart = count->decoded;
            figures.nodeFrame2.sentAtStart = periods;
            figures.nodeFrame0.sentAtStart = nodeFrame0Sent(periods);
            figures.customized.sentAtStart = periods;
            lineValue(kScriptOwner, kScriptRunsLine, &figures.script.runsAtStart);
            measureStart = Clock::now();
            measuring = true;
            probe.measuring = true;
            auto* sampler = new QTimer(qApp);
            QObject::connect(sampler, &QTimer::timeout, qApp, [&figures, &measureStart, &measuring] {
                if (!measuring)
                    return;
                const double at = msSince(measureStart) / 1000.0;
                figures.rssSamples.emplace_back(at, residentKb() / 1024.0);
                const double heapMb = heapInUseKb() / 1024.0;
                figures.heapSamples.emplace_back(at, heapMb);
                figures.heapBesideTextSamples.emplace_back(at, heapMb - textViewsMb());
            });
            sampler->start(10000);
        });
        QTimer::singleShot((warmUpSeconds + seconds) * 1000, qApp, [&, window] {
            measuring = false;
            probe.measuring = false;
            figures.latencies = probe.take();
            figures.measuredS = msSince(measureStart) / 1000.0;
            device.stop();
            const long periods = device.sent();
            figures.nodeFrame2.sent = periods;
            figures.nodeFrame0.sent = nodeFrame0Sent(periods);
            figures.customized.sent = customized ? periods : 0;
            // What is on its way through the pipeline arrives within a
            // moment; it is given ten seconds at most.
            auto* drain = new QTimer(qApp);
            auto waited = std::make_shared<Clock::time_point>(Clock::now());
            QObject::connect(drain, &QTimer::timeout, qApp, [&, window, drain, waited] {
                const bool pending = figures.nodeFrame2.decoded < figures.nodeFrame2.sent
                    || figures.nodeFrame0.decoded < figures.nodeFrame0.sent
                    || figures.customized.decoded < figures.customized.sent;
                if (pending && msSince(*waited) < 10000)
                    return;
                drain->deleteLater();
                if (PlainTextEditWithFileManager::me)
                    figures.textViewsBudgetMb = PlainTextEditWithFileManager::me->maximumMemory_;
                emptyTextViews();
                figures.rssEndKb = residentKb();
                figures.heapEndKb = heapInUseKb();
                figures.heapFreeEndKb = BenchStats::heapFreeKb();
                figures.textViewsEndMb = textViewsMb();
                keepMemoryMap("smaps-end");
                for (FrameCount* count : {&figures.nodeFrame2, &figures.nodeFrame0, &figures.customized})
                    count->decodedAtEnd = count->decoded;
                ScriptFigures& script = figures.script;
                script.published = lineValue(kScriptOwner, kScriptSumLine, &script.sum)
                    && lineValue(kScriptOwner, kScriptRunsLine, &script.runs)
                    && lineValue(kScriptOwner, kScriptMissedLine, &script.missed);
                if (figures.customized.sent > 0) {
                    const auto last = quint32(figures.customized.sent - 1);
                    script.expectedSum = customizedX(last) / 100.0 + customizedY(last) / 100.0;
                }
                QWidget* nodeFrame2 = dataWindow(QStringLiteral("Zolta_Pellaron_Node_Frame2"));
                figures.nodeFrame2WindowShown = nodeFrame2 && nodeFrame2->isVisible();
                QWidget* customizedWindow = dataWindow(kCustomizedName);
                figures.customizedWindowShown = customizedWindow && customizedWindow->isVisible();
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
    std::printf("bench_soak: node frame 2, %d nodes, %d Hz, with a customized protocol and its script at %d Hz on "
                "the same port, %d s measured after %d s warm-up, platform %s\n",
                kNodes, 1000000 / kFramePeriodUs, 1000000 / kFramePeriodUs, seconds, warmUpSeconds,
                BenchProgram::platformName());
    std::printf("  port connected               %s\n", figures.connected ? "yes" : "no");
    std::printf("  customized protocol loaded   %s (%s.json from the protocol folder, reading beside the UWB "
                "decoders)\n",
                figures.customizedLoaded ? "yes" : "NO", qPrintable(kCustomizedFile));
    std::printf("  frames due at 200 Hz         %ld\n", device.due());
    printCount("node frame 2", figures.nodeFrame2);
    printCount("node frame 0", figures.nodeFrame0);
    printCount("customized protocol", figures.customized);
    const ScriptFigures& script = figures.script;
    if (script.published) {
        std::printf("  script \"xy\" (line)           ran %.0f times (%.0f while measured), missed %.0f frames, last "
                    "sum %.2f (expected %.2f)\n",
                    script.runs, script.runs - script.runsAtStart, script.missed, script.sum, script.expectedSum);
    } else {
        std::printf("  script \"xy\" (line)           published nothing\n");
    }
    std::printf("  resident memory              %.1f MB after warm-up, %.1f MB at the end\n",
                figures.rssStartKb / 1024.0, figures.rssEndKb / 1024.0);
    std::printf("  memory growth                %.2f MB, %.2f MB per hour\n", growthKb / 1024.0,
                hours > 0 ? growthKb / 1024.0 / hours : 0.0);
    std::printf("  heap in use                  %.1f MB after warm-up, %.1f MB at the end, %.2f MB per hour\n",
                figures.heapStartKb / 1024.0, figures.heapEndKb / 1024.0,
                hours > 0 ? (figures.heapEndKb - figures.heapStartKb) / 1024.0 / hours : 0.0);
    std::printf("  free in the allocator        %.1f MB after warm-up, %.1f MB at the end\n",
                figures.heapFreeStartKb / 1024.0, figures.heapFreeEndKb / 1024.0);
    const double textGrowthMb = figures.textViewsEndMb - figures.textViewsStartMb;
    std::printf("  text views (estimate)        %.1f MB after warm-up, %.1f MB at the end, once emptied (budget %.0f "
                "MB)\n",
                figures.textViewsStartMb, figures.textViewsEndMb, figures.textViewsBudgetMb);
    const double heapGrowthMb = (figures.heapEndKb - figures.heapStartKb) / 1024.0;
    std::printf("  growth beside the text views %.2f MB, %.2f MB per hour resident; %.2f MB, %.2f MB per hour heap in "
                "use\n",
                growthKb / 1024.0 - textGrowthMb, hours > 0 ? (growthKb / 1024.0 - textGrowthMb) / hours : 0.0,
                heapGrowthMb - textGrowthMb, hours > 0 ? (heapGrowthMb - textGrowthMb) / hours : 0.0);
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
    const auto heapBesideTextTrend = lateTrend(figures.heapBesideTextSamples);
    std::printf("  trend of the second half     %.2f MB per hour resident, %.2f MB per hour heap in use, %.2f MB per "
                "hour heap beside the text views (%zu samples)\n",
                rssTrend.first, heapTrend.first, heapBesideTextTrend.first, rssTrend.second);
    std::printf("  GUI event-loop latency       n %zu   p50 %.3f ms   p99 %.3f ms   max %.3f ms\n",
                figures.latencies.size(), percentile(figures.latencies, 50), percentile(figures.latencies, 99),
                figures.latencies.empty() ? 0.0 : *std::max_element(figures.latencies.begin(), figures.latencies.end()));
    std::printf("  frame windows shown          node frame 2 %s, %s %s, Data Transmission %s\n",
                figures.nodeFrame2WindowShown ? "yes" : "NO", qPrintable(kCustomizedName),
                figures.customizedWindowShown ? "yes" : "NO", figures.dataTransmissionShown ? "yes" : "NO");
    std::printf("  records left in the queue    %d (the node frame 2 window takes them every refresh)\n",
                figures.recordsLeft);
    std::printf("  program exit code            %d\n", exitCode);
    const bool allDecoded = figures.connected && figures.customizedLoaded && figures.nodeFrame2.complete()
        && figures.nodeFrame0.complete() && figures.customized.complete();
    // The script ran on every frame since it was set up, the last included.
    const bool scriptRight = script.published && script.missed == 0 && script.runs > 0 && script.sumRight();
    // Two seconds of slack: a writer held up by a busy program catches up
    // when the program reads again.
    const bool allRead = figures.nodeFrame2.sent + 2 * 1000000 / kFramePeriodUs >= device.due();
    std::printf("  every frame decoded          %s\n", allDecoded ? "yes" : "NO");
    std::printf("  the port read all the time   %s\n", allRead ? "yes" : "NO (the device could not send)");
    std::printf("  script ran on every frame    %s\n",
                scriptRight ? "yes" : "NO");
    // The memory goal needs a long run: over a few minutes the saw tooth of
    // the program's buffers outweighs the trend.
    const double growthPerHourMb = hours > 0 ? growthKb / 1024.0 / hours : 0.0;
    const bool memoryJudged = seconds >= kMinSecondsForMemoryGoal && figures.rssStartKb > 0 && figures.rssEndKb > 0;
    const bool memoryMet = !memoryJudged || growthPerHourMb < kMaxGrowthMbPerHour;
    if (memoryJudged)
        std::printf("  goal (resident memory grows < %.0f MB per hour) %s (%.2f MB per hour)\n", kMaxGrowthMbPerHour,
                    memoryMet ? "met" : "NOT met", growthPerHourMb);
    else
        std::printf("  goal (resident memory grows < %.0f MB per hour) not judged: runs of %d s and more only\n",
                    kMaxGrowthMbPerHour, kMinSecondsForMemoryGoal);
    const bool met = allDecoded && allRead && scriptRight && memoryMet && exitCode == 0;
    std::printf("  goals %s\n", met ? "met" : "NOT met");
    return met ? 0 : 1;
}
