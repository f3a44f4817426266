// How long the window does not answer while a long recording and Excel
// export are saved:
//   stop      the user switches both off (the recording's file and the
//             workbook are made);
//   recovery  the next start saves what a killed process left (a child of
//             this program makes both runs and kills itself).
// The runs are an hour (or the minutes given) of node frame 2 of 40 nodes at
// 200 Hz: 640-byte chunks, and rows of 212 numbers.
// Prints for each the longest time the GUI thread did not answer (the wait
// of a call queued to it every 5 ms; the goal is under 100 ms) and the time
// until everything was saved; and for each save the save panel showed,
// when it first showed 100 % and when that save ended (the goal: 100 %
// only at its end).
// Arguments: [minutes] (default 60).
#include "benchprogram.h"
#include "benchstats.h"
#include "benchuwbframes.h"
#include "../tests/device_link/testprotocol.h"
#include "ModelView/View/currentmodelmanager.h"
#include "common/zmessagemanager.h"
#include "common/zpathlocal.h"
#include "device_link/export/dataexportmanager.h"
#include "device_link/export/dataexportobserver.h"
#include "device_link/recording/recordingcharger.h"
#include "device_link/recording/widgetdataplayerbar.h"
#include "device_link/recording/widgetsaveprogress.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

#include <csignal>

namespace {

using BenchStats::Clock;
using BenchStats::msSince;

const QString kProtocol = QString::fromLatin1(kBenchProtocol);

// A decoder that exports rows of kBenchColumns numbers, written straight by the
// bench.
class ExportingProtocol : public TestProtocol, public DataExportObserver
{
public:
    ExportingProtocol()
        : TestProtocol(kProtocol, TestProtocol::Fixed, QByteArray::fromHex("5504"), 640)
        , DataExportObserver(this)
    {
        for (int c = 0; c < kBenchColumns; ++c)
            exportHeaders_ << QStringLiteral("value %1").arg(c);
        setIsUsingForRead(true);
    }

    void writeRow(quint32 sequence)
    {
        sequence_ = sequence;
        updateExport();
    }
    QList<QVariant> handleExportValues() override { return benchNodeFrame2Row(sequence_, kBenchColumns); }

private:
    quint32 sequence_ = 0;
};

void setUp()
{
    ZPathLocal::init();
    setUrlOpener([](const QString&) { return true; });
    setCurrentProtocolNameProvider([] { return kProtocol; });
}

// Records and exports frames as a device would have sent them; the recorder
// and the export run until the caller ends them.
void fillRuns(RecordingCharger* recorder, ExportingProtocol* exporting, qint64 frames)
{
    const Clock::time_point start = Clock::now();
    for (qint64 n = 0; n < frames; ++n) {
        recorder->appendData(benchNodeFrame2(quint32(n), kBenchNodes));
        exporting->writeRow(quint32(n));
        if (n % 100000 == 0)
            std::fprintf(stderr, "  %lld of %lld frames (%.0f s)\n", n, frames, msSince(start) / 1000);
    }
}

QStringList filesIn(const QString& folder, const QString& suffix)
{
    return QDir(folder).entryList({QLatin1Char('*') + suffix}, QDir::Files);
}

qint64 sizeOf(const QString& folder, const QString& suffix)
{
    qint64 bytes = 0;
    for (const QFileInfo& info : QDir(folder).entryInfoList({QLatin1Char('*') + suffix}, QDir::Files))
        bytes += info.size();
    return bytes;
}

// Runs the event loop until done() holds, looking every 20 ms.
void runUntil(const std::function<bool()>& done)
{
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    look.start(20);
    if (!done())
        loop.exec();
}

// The longest the GUI thread may go without answering while it saves.
constexpr double kGoalMs = 100.0;

struct Figures
{
    double longestMs = 0;
    double p99Ms = 0;
    double savedMs = 0;
};

// What the save panel showed: for each save (by its text), when it first
// showed 100 % and when it last showed that save, in ms from start.
class PanelWatch
{
public:
    explicit PanelWatch(WidgetSaveProgress* saves)
        : saves_(saves)
    {
        QObject::connect(saves->findChild<QProgressBar*>(), &QProgressBar::valueChanged, saves,
                         [this](int value) { look(value); });
        QObject::connect(&tick_, &QTimer::timeout, saves, [this] { look(saves_->percent()); });
    }
    void start()
    {
        start_ = Clock::now();
        saves_seen_.clear();
        tick_.start(10);
    }
    void stop() { tick_.stop(); }
    void print(const char* what) const
    {
        for (const Seen& seen : saves_seen_)
            std::printf("%-9s panel: %s: 100 %% shown %s, done at %.1f s (%d%% at %.1f s of it)\n", what,
                        qPrintable(seen.text),
                        seen.fullMs < 0 ? "never before it ended"
                                        : qPrintable(QStringLiteral("at %1 s").arg(seen.fullMs / 1000, 0, 'f', 1)),
                        seen.lastMs / 1000, seen.halfPercent, seen.halfMs / 1000);
    }

private:
    struct Seen
    {
        QString text;
        double firstMs;
        double lastMs;
        double fullMs = -1;
        double halfMs = -1; // half way through the save: what it showed then
        int halfPercent = -1;
        std::vector<std::pair<double, int>> shown;
    };
    void look(int percent)
    {
        const QString text = saves_->text().section(QStringLiteral(" (and"), 0, 0);
        if (text.isEmpty())
            return;
        const double ms = msSince(start_);
        if (saves_seen_.empty() || saves_seen_.back().text != text)
            saves_seen_.push_back(Seen{text, ms, ms});
        Seen& seen = saves_seen_.back();
        seen.lastMs = ms;
        if (percent >= 100 && seen.fullMs < 0)
            seen.fullMs = ms;
        if (percent >= 0)
            seen.shown.emplace_back(ms, percent);
        // what it showed half way
        const double half = (seen.firstMs + seen.lastMs) / 2;
        for (const auto& at : seen.shown) {
            if (at.first <= half) {
                seen.halfMs = at.first - seen.firstMs;
                seen.halfPercent = at.second;
            }
        }
    }

    WidgetSaveProgress* saves_;
    QTimer tick_;
    Clock::time_point start_;
    std::vector<Seen> saves_seen_;
};

void print(const char* what, const Figures& f)
{
    std::printf("%-9s longest GUI stall %8.1f ms (99th percentile %6.1f ms), saved after %8.1f ms\n", what,
                f.longestMs, f.p99Ms, f.savedMs);
}

Figures measure(BenchProgram::LatencyProbe& probe, const std::function<void()>& act,
                const std::function<bool()>& done)
{
    probe.take();
    probe.measuring = true;
    const Clock::time_point start = Clock::now();
    act();
    runUntil(done);
    Figures figures;
    figures.savedMs = msSince(start);
    // the calls still queued behind the stall
    runUntil([start = Clock::now()] { return msSince(start) > 100; });
    probe.measuring = false;
    std::vector<double> latencies = probe.take();
    std::sort(latencies.begin(), latencies.end());
    if (!latencies.empty()) {
        figures.longestMs = latencies.back();
        figures.p99Ms = latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
    }
    return figures;
}

// The child: both runs, then a kill, which leaves them for the next start.
int runChild(int argc, char** argv, qint64 frames)
{
    QApplication app(argc, argv);
    setUp();
    RecordingCharger recorder;
    ExportingProtocol exporting;
    if (!recorder.startRecording())
        return 2;
    DataExportManager::instance()->handleStatusChanged(true);
    if (!DataExportManager::instance()->isExporting())
        return 2;
    fillRuns(&recorder, &exporting, frames);
    std::fflush(stderr);
    raise(SIGKILL);
    return 3;
}

} // namespace

int main(int argc, char** argv)
{
    const bool child = argc > 1 && QByteArray(argv[1]) == "child";
    const double minutes = argc > (child ? 2 : 1) ? QByteArray(argv[child ? 2 : 1]).toDouble() : 60.0;
    const qint64 frames = qint64(minutes * 60 * kBenchFramesPerSecond);
    if (child)
        return runChild(argc, argv, frames);

    QTemporaryDir home;
    BenchProgram::prepareHome(home, argv[0]);
    QApplication app(argc, argv);
    setUp();
    QStringList told;
    ZMessageManager::showOnMessageBox_ = [&told](const QString& text) { told << text; };

    std::printf("%.1f minutes at %d Hz: %lld frames of %d bytes, rows of %d numbers\n", minutes, kBenchFramesPerSecond,
                frames, int(benchNodeFrame2(0, kBenchNodes).size()), kBenchColumns);

    // The killed process's runs.
    std::fprintf(stderr, "making the runs of the killed process\n");
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("child"), QString::number(minutes)});
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::CrashExit) {
        std::fprintf(stderr, "the child did not end as killed\n");
        return 1;
    }

    // The bar saves what the child left once the event loop runs.
    WidgetDataPlayerBar* bar = WidgetDataPlayerBar::createInstance(nullptr);
    PanelWatch panel(bar->saveProgress());
    panel.start();
    BenchProgram::LatencyProbe probe;
    probe.start();
    const Figures recovery = measure(
        probe, [] {}, [&told] { return told.join(QLatin1Char('\n')).count(QLatin1String("interrupted")) >= 2; });
    panel.stop();
    panel.print("recovery");
    std::printf("recovered: %.1f MB of recording, %.1f MB of workbook\n",
                sizeOf(ZPathLocal::kRecording, ".dat") / 1048576.0, sizeOf(ZPathLocal::kExportData, ".xlsx") / 1048576.0);
    QDir(ZPathLocal::kRecording).removeRecursively();
    QDir(ZPathLocal::kExportData).removeRecursively();
    QDir().mkpath(ZPathLocal::kRecording);
    QDir().mkpath(ZPathLocal::kExportData);
    told.clear();

    // A run of this process, switched off by the user.
    std::fprintf(stderr, "recording and exporting\n");
    ExportingProtocol exporting;
    bar->actionRecording()->trigger();
    bar->actionExport()->trigger();
    if (!bar->actionRecording()->isChecked() || !bar->actionExport()->isChecked()) {
        std::fprintf(stderr, "the runs did not start\n");
        return 1;
    }
    fillRuns(bar->recorder(), &exporting, frames);
    // the probe's calls that waited behind the filling are not measured
    runUntil([start = Clock::now()] { return msSince(start) > 200; });
    panel.start();
    const Figures stop = measure(
        probe,
        [bar] {
            bar->actionRecording()->trigger();
            bar->actionExport()->trigger();
        },
        [] { return filesIn(ZPathLocal::kRecording, ".dat").size() == 1 && filesIn(ZPathLocal::kExportData, ".xlsx").size() == 1; });
    runUntil([bar] { return !bar->isSaving(); });
    panel.stop();
    panel.print("stop");
    std::printf("saved: %.1f MB of recording, %.1f MB of workbook\n", sizeOf(ZPathLocal::kRecording, ".dat") / 1048576.0,
                sizeOf(ZPathLocal::kExportData, ".xlsx") / 1048576.0);

    print("recovery", recovery);
    print("stop", stop);
    if (!told.isEmpty())
        std::printf("told: %s\n", qPrintable(told.join(QStringLiteral(" | "))));
    probe.stop();
    delete bar;
    const bool met = recovery.longestMs < kGoalMs && stop.longestMs < kGoalMs;
    std::printf("goal (the window answers within %.0f ms while saving) %s\n", kGoalMs, met ? "met" : "NOT met");
    return met ? 0 : 1;
}
