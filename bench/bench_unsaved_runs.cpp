// What is kept of a recording and an Excel export running from a streaming
// device (node frame 2, 40 nodes, 200 Hz on a pseudo-terminal) when
//   full  the disk fills under them: the program's home (data folder and
//         temporary folder) on a 16 MB tmpfs that an 8 MB ballast file
//         shares; when the program asks what to do with what it could not
//         save, the ballast is deleted (8 MB freed) and Retry chosen (asked
//         again, "Keep for the Next Start"); then a second recording and
//         export of 1 s run on the freed disk;
//   kill  the program is killed (SIGKILL) after 15 s of recording and
//         export, and started again in the same home.
// Prints for each: when the disk was full (or the kill came), what the user
// was told and when (ms from the start of the run), the frames sent until
// the failure, and the frames of them in the saved recording and the rows
// in the saved workbook.
// Goals: full: what the first runs wrote is saved (frames in the recording,
// rows in the workbook or kept), and the second runs save their recording
// and workbook; kill: the next start saves a recording and a workbook with
// the frames of the killed run and leaves no unsaved run.
// Arguments: "full", "kill" or none for both. The full run mounts a tmpfs
// and needs root.
#include "benchdevice.h"
#include "benchprogram.h"
#include "benchstats.h"
#include "../tests/device_link/recordingfile.h"
#include "../tests/device_link/xlsxreadback.h"
#include "app/protocolswitch.h"
#include "app/startup.h"
#include "common/zpathlocal.h"
#include "device_link/export/dataexportmanager.h"
#include "device_link/recording/recordingcharger.h"
#include "device_link/recording/widgetdataplayerbar.h"
#include "device_link/serial/zserialport.h"
#include "device_link/serial/zuiserialportassistant.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QtEndian>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <cstring>
#include <thread>

#include <csignal>
#include <poll.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using BenchDevice::Device;
using BenchStats::Clock;
using BenchStats::msSince;

constexpr int kNodes = 40;
constexpr int kFramePeriodUs = 5000; // 200 Hz
const QString kProtocol = QStringLiteral("Zolta_Pellaron_Node_Frame2");

struct Told
{
    double ms;
    QString text;
};

// Answers the program's message boxes and notes what they said and when:
// a question about unsaved data gets "Retry" the first time (once both runs
// have stopped; beforeRetry runs first) and "Keep for the Next Start" when
// it comes again; every other box "OK".
class BoxWatcher
{
public:
    BoxWatcher(Clock::time_point start, std::function<void()> beforeRetry)
        : start_(start)
        , beforeRetry_(std::move(beforeRetry))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
        timer_.start(5);
    }
    std::vector<Told> told;

private:
    void look()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box->property("benchAnswered").toBool())
            return;
        if (!box->property("benchSeen").isValid())
            box->setProperty("benchSeen", QVariant::fromValue(qint64(msSince(start_))));
        WidgetDataPlayerBar* bar = WidgetDataPlayerBar::me;
        QAbstractButton* retry = box->button(QMessageBox::Retry);
        const bool running = bar && (bar->actionRecording()->isChecked() || bar->actionExport()->isChecked());
        if (retry && running && msSince(start_) - box->property("benchSeen").toLongLong() < 3000)
            return; // the other run has not stopped yet
        box->setProperty("benchAnswered", true);
        told.push_back({double(box->property("benchSeen").toLongLong()), box->text()});
        if (retry) {
            if (retried_.contains(box->windowTitle())) {
                told.back().text += QStringLiteral(" [answered: Keep for the Next Start]");
                box->button(QMessageBox::Ignore)->click();
                return;
            }
            retried_ << box->windowTitle();
            if (beforeRetry_)
                beforeRetry_();
            told.back().text += QStringLiteral(" [answered: Retry]");
            retry->click();
        } else if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
            ok->click();
        } else {
            box->accept();
        }
    }

    Clock::time_point start_;
    std::function<void()> beforeRetry_;
    QTimer timer_;
    QStringList retried_;
};

// The time of the first log line with each of the texts, from start.
struct LogWatch
{
    static LogWatch* me;
    Clock::time_point start;
    QStringList texts;
    std::vector<Told> seen;
    std::mutex mutex;
    QtMessageHandler previous = nullptr;

    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        {
            std::lock_guard<std::mutex> lock(me->mutex);
            for (int i = me->texts.size() - 1; i >= 0; --i) {
                if (message.contains(me->texts.at(i))) {
                    me->seen.push_back({msSince(me->start), message});
                    me->texts.removeAt(i);
                }
            }
        }
        if (me->previous)
            me->previous(type, context, message);
    }
    void install(Clock::time_point from, const QStringList& watched)
    {
        me = this;
        start = from;
        texts = watched;
        previous = qInstallMessageHandler(&LogWatch::handle);
    }
};
LogWatch* LogWatch::me = nullptr;

// The node frame 2 frames in a recording (their 55 04 head), and the rows of
// the node frame 2 sheet of a workbook.
long framesIn(const QString& recording)
{
    QString problem;
    const QList<recfile::Chunk> chunks = recfile::parse(recfile::load(recording), &problem);
    if (!problem.isEmpty()) {
        std::printf("    recording %s: %s\n", qPrintable(recording), qPrintable(problem));
        return -1;
    }
    QByteArray bytes;
    for (const recfile::Chunk& chunk : chunks)
        bytes += chunk.bytes;
    // A frame begins with 55 04 and its 16-bit length.
    const int length = benchNodeFrame2(0, kNodes).size();
    QByteArray head("\x55\x04", 2);
    head.append(char(length & 0xFF)).append(char(length >> 8));
    return bytes.count(head);
}

// The sequence numbers (node frame 2's system time) of the first and the
// last frame of a recording and of a workbook's sheet; false when there is
// none.
bool sequencesInRecording(const QString& recording, long* first, long* last)
{
    QString problem;
    const QList<recfile::Chunk> chunks = recfile::parse(recfile::load(recording), &problem);
    QByteArray bytes;
    for (const recfile::Chunk& chunk : chunks)
        bytes += chunk.bytes;
    const int length = benchNodeFrame2(0, kNodes).size();
    QByteArray head("\x55\x04", 2);
    head.append(char(length & 0xFF)).append(char(length >> 8));
    const int at = bytes.indexOf(head);
    const int end = bytes.lastIndexOf(head);
    if (at < 0 || end + 10 > bytes.size())
        return false;
    *first = long(qFromLittleEndian<quint32>(bytes.constData() + at + 6));
    *last = long(qFromLittleEndian<quint32>(bytes.constData() + end + 6));
    return true;
}

bool sequencesInWorkbook(const QString& workbook, long* first, long* last)
{
    if (workbook.endsWith(QLatin1String(".csv"))) {
        QFile file(workbook);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QList<QByteArray> lines = file.readAll().split('\n');
        if (lines.size() < 3)
            return false;
        *first = lines.at(1).split(',').value(1).toLong();
        *last = lines.at(lines.size() - 2).split(',').value(1).toLong();
        return true;
    }
    const QVector<QStringList> rows = XlsxReadBack(workbook).rows(kProtocol);
    if (rows.size() < 2)
        return false;
    *first = rows.at(1).value(1).toLong();
    *last = rows.last().value(1).toLong();
    return true;
}

long rowsIn(const QString& workbook)
{
    if (workbook.endsWith(QLatin1String(".csv"))) {
        QFile lines(workbook);
        return lines.open(QIODevice::ReadOnly) ? long(lines.readAll().count('\n')) - 1 : -1;
    }
    const XlsxReadBack book(workbook);
    if (!book.isValid())
        return -1;
    return long(book.rows(kProtocol).size()) - 1;
}

QStringList filesIn(const QString& folder, const QString& suffix)
{
    QStringList found;
    QDirIterator it(folder, {"*" + suffix}, QDir::Files);
    while (it.hasNext())
        found << it.next();
    found.sort();
    return found;
}

// Of files named with the time their run started (yyyyMMdd_hhmmss), the
// first one started before secondStamp, or (second) from it on.
QString fileOfRun(const QStringList& files, const QString& secondStamp, bool second)
{
    static const QRegularExpression stamp(QStringLiteral("_(\\d{8}_\\d{6})\\."));
    for (const QString& file : files) {
        const QRegularExpressionMatch match = stamp.match(QFileInfo(file).fileName());
        if (match.hasMatch() && (match.captured(1) >= secondStamp) == second)
            return file;
    }
    return QString();
}

void printTold(const std::vector<Told>& told)
{
    if (told.empty())
        std::printf("    (nothing)\n");
    for (const Told& t : told) {
        QString text = t.text;
        text.replace(QLatin1Char('\n'), QStringLiteral(" / "));
        std::printf("    at %7.0f ms: %s\n", t.ms, qPrintable(text));
    }
}

// Makes the node frame 2 protocol current, connects the port to the device
// and switches export and recording on, as the user does.
bool startRuns(QWidget* window, const QString& portPath)
{
    setCurrentProtocol(kProtocol, window);
    ZUiSerialPortAssistant* terminal = ZUiSerialPortAssistant::me;
    terminal->serialPortHandle()->addUnlistedPort(portPath);
    QComboBox* names = terminal->cmbPortName();
    names->setCurrentIndex(names->findText(portPath));
    if (names->currentText() != portPath || !terminal->changeStatus(true))
        return false;
    WidgetDataPlayerBar::me->actionExport()->trigger();
    WidgetDataPlayerBar::me->actionRecording()->trigger();
    return WidgetDataPlayerBar::me->actionExport()->isChecked() && WidgetDataPlayerBar::me->actionRecording()->isChecked();
}

void stopRuns()
{
    if (WidgetDataPlayerBar::me->actionRecording()->isChecked())
        WidgetDataPlayerBar::me->actionRecording()->trigger();
    if (WidgetDataPlayerBar::me->actionExport()->isChecked())
        WidgetDataPlayerBar::me->actionExport()->trigger();
}

// ------------------------------------------------------------------ full disk

int runFullDisk(int argc, char** argv)
{
    QTemporaryDir mountPoint;
    if (geteuid() != 0 || !mountPoint.isValid()
        || ::mount("tmpfs", QFile::encodeName(mountPoint.path()).constData(), "tmpfs", 0, "size=16m,mode=0700") != 0) {
        std::printf("bench_unsaved_runs full: skipped, a tmpfs cannot be mounted here (it takes root)\n");
        return 0;
    }
    struct Unmount
    {
        QString path;
        ~Unmount() { ::umount2(QFile::encodeName(path).constData(), MNT_DETACH); }
    } unmount{mountPoint.path()};

    const QString homePath = mountPoint.path() + QStringLiteral("/home");
    QDir().mkpath(homePath);
    QTemporaryDir home(homePath + QStringLiteral("/XXXXXX"));
    BenchProgram::prepareHome(home, argv[0]);
    const QString ballast = mountPoint.path() + QStringLiteral("/ballast");
    {
        QFile file(ballast);
        file.open(QIODevice::WriteOnly);
        const QByteArray block(1 << 20, 'b');
        for (int i = 0; i < 8; ++i)
            file.write(block);
    }

    Device device(kFramePeriodUs, kNodes);
    if (!device.open()) {
        std::fprintf(stderr, "bench_unsaved_runs: no pseudo-terminal\n");
        return 2;
    }

    Clock::time_point start;
    std::atomic<bool> watching{false};
    std::atomic<double> fullAtMs{-1};
    std::atomic<long> sentAtFull{-1};
    std::atomic<long> sentBefore{0};
    std::thread diskWatch;
    std::unique_ptr<BoxWatcher> boxes;
    LogWatch logs;
    long sentUntilStop = 0;
    QString firstRecording, firstWorkbook, secondRecording, secondWorkbook, secondStamp;
    long secondSent = 0;
    bool started = false;
    bool secondStarted = false;
    const QString disk = mountPoint.path();

    ZStartup::Hooks hooks;
    hooks.afterShow = [&](QWidget* window) {
        device.start();
        QTimer::singleShot(1000, window, [&, window] {
            start = Clock::now();
            boxes = std::make_unique<BoxWatcher>(start, [&ballast] { QFile::remove(ballast); });
            watching = true;
            sentBefore = device.sent();
            diskWatch = std::thread([&] {
                while (watching) {
                    if (fullAtMs < 0 && QStorageInfo(disk).bytesAvailable() < 64 * 1024) {
                        fullAtMs = msSince(start);
                        sentAtFull = device.sent() - sentBefore;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            });
            logs.install(start, {QStringLiteral("recording stopped, a write failed"),
                                 QStringLiteral("data export stopped, a write failed")});
            started = startRuns(window, device.path());
            // Both runs end by themselves on the full disk, and are saved or
            // kept; 120 s at most.
            auto* poll = new QTimer(window);
            QObject::connect(poll, &QTimer::timeout, window, [&, window, poll] {
                WidgetDataPlayerBar* bar = WidgetDataPlayerBar::me;
                DataExportManager* exports = DataExportManager::me;
                const bool running = bar->actionRecording()->isChecked() || bar->actionExport()->isChecked()
                    || QApplication::activeModalWidget() || bar->recorder()->isRecording()
                    || bar->recorder()->hasUnsavedData()
                    || (exports && (exports->isExporting() || exports->hasUnsavedData()));
                if (running && msSince(start) < 120000)
                    return;
                poll->stop();
                stopRuns();
                sentUntilStop = device.sent() - sentBefore;
                // The second run on the freed disk. Files are named by the
                // time their run started: those of the second runs from
                // this second on.
                secondStamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss"));
                const long secondBefore = device.sent();
                bar->actionExport()->trigger();
                bar->actionRecording()->trigger();
                secondStarted = bar->actionExport()->isChecked() && bar->actionRecording()->isChecked();
                QTimer::singleShot(1000, window, [&, window, secondBefore] {
                    stopRuns();
                    secondSent = device.sent() - secondBefore;
                    watching = false;
                    window->close();
                });
            });
            poll->start(20);
        });
    };
    const int exitCode = ZStartup::run(argc, argv, hooks);
    watching = false;
    if (diskWatch.joinable())
        diskWatch.join();
    device.stop();
    // Saves run on a worker thread, one after another, and the program
    // closes once they are done: what they made is read now. A run the user
    // kept for the next start holds its rows in its journal.
    if (!secondStamp.isEmpty()) {
        const QStringList recordings = filesIn(ZPathLocal::kRecording, QStringLiteral(".dat"));
        const QStringList workbooks = filesIn(ZPathLocal::kExportData, QStringLiteral(".xlsx"));
        firstRecording = fileOfRun(recordings, secondStamp, false);
        secondRecording = fileOfRun(recordings, secondStamp, true);
        firstWorkbook = fileOfRun(workbooks, secondStamp, false);
        secondWorkbook = fileOfRun(workbooks, secondStamp, true);
        if (firstWorkbook.isEmpty()) {
            QDirIterator kept(ZPathLocal::kUnsavedData, {QStringLiteral("sheet_*.csv")}, QDir::Files,
                              QDirIterator::Subdirectories);
            if (kept.hasNext())
                firstWorkbook = kept.next();
        }
    }

    std::printf("bench_unsaved_runs full: node frame 2, %d nodes, %d Hz; home (data and temporary folders) on a "
                "16 MB tmpfs with an 8 MB ballast\n",
                kNodes, 1000000 / kFramePeriodUs);
    std::printf("  runs started                 %s\n", started ? "yes" : "no");
    std::printf("  disk full at                 %.0f ms, %ld frames sent until then\n", double(fullAtMs),
                long(sentAtFull));
    std::printf("  frames sent until both ended %ld\n", sentUntilStop);
    std::printf("  log window (ms from the start of the runs):\n");
    printTold(logs.seen);
    std::printf("  message boxes (ms from the start of the runs):\n");
    if (boxes)
        printTold(boxes->told);
    long first = 0;
    long last = 0;
    std::printf("  recording saved as           %s: %ld frames\n", qPrintable(firstRecording),
                firstRecording.isEmpty() ? 0 : framesIn(firstRecording));
    if (sequencesInRecording(firstRecording, &first, &last))
        std::printf("    frames %ld to %ld\n", first, last);
    std::printf("  workbook saved (or rows kept) %s: %ld rows\n", qPrintable(firstWorkbook),
                firstWorkbook.isEmpty() ? 0 : rowsIn(firstWorkbook));
    if (sequencesInWorkbook(firstWorkbook, &first, &last))
        std::printf("    frames %ld to %ld\n", first, last);
    std::printf("  frames sent by the device    0 to %ld when the disk was full, 0 to %ld when both runs had "
                "ended\n",
                long(sentAtFull) + long(sentBefore) - 1, sentUntilStop + long(sentBefore) - 1);
    std::printf("  second run of 1 s (%s), frames sent %ld\n", secondStarted ? "started" : "not started",
                secondSent);
    std::printf("    recording                  %s: %ld frames\n", qPrintable(secondRecording),
                secondRecording.isEmpty() ? 0 : framesIn(secondRecording));
    std::printf("    workbook                   %s: %ld rows\n", qPrintable(secondWorkbook),
                secondWorkbook.isEmpty() ? 0 : rowsIn(secondWorkbook));
    std::printf("  unsaved runs left            %d\n",
                int(QDir(ZPathLocal::kUnsavedData).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size()));
    const bool met = exitCode == 0 && started && !firstRecording.isEmpty() && framesIn(firstRecording) > 0
        && !firstWorkbook.isEmpty() && rowsIn(firstWorkbook) > 0 && secondStarted && !secondRecording.isEmpty()
        && framesIn(secondRecording) > 0 && !secondWorkbook.isEmpty() && rowsIn(secondWorkbook) > 0;
    std::printf("  goal (the first runs' frames kept, the second runs saved) %s\n", met ? "met" : "NOT met");
    return met ? 0 : 1;
}

// ------------------------------------------------------------------ kill

// The program in a process of its own, recording and exporting from the
// device at portPath until it is killed.
int runKillChild(int argc, char** argv, const QString& portPath)
{
    ZStartup::Hooks hooks;
    hooks.afterShow = [portPath](QWidget* window) {
        QTimer::singleShot(0, window, [window, portPath] {
            const bool started = startRuns(window, portPath);
            std::printf("%s\n", started ? "child: recording" : "child: failed");
            std::fflush(stdout);
        });
    };
    return ZStartup::run(argc, argv, hooks);
}

int runKill(int argc, char** argv)
{
    QTemporaryDir home;
    BenchProgram::prepareHome(home, argv[0]);
    Device device(kFramePeriodUs, kNodes);
    if (!device.open()) {
        std::fprintf(stderr, "bench_unsaved_runs: no pseudo-terminal\n");
        return 2;
    }
    device.start();

    // The program in a process of its own (it inherits the home), told on
    // its standard output when it records.
    int out[2];
    if (pipe(out) != 0)
        return 2;
    const QByteArray portPath = device.path().toLocal8Bit();
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        const char* childArgs[] = {argv[0], "kill-child", portPath.constData(), nullptr};
        execv("/proc/self/exe", const_cast<char* const*>(childArgs));
        _exit(127);
    }
    ::close(out[1]);
    QByteArray output;
    const Clock::time_point waitFrom = Clock::now();
    while (!output.contains("child:") && msSince(waitFrom) < 60000) {
        pollfd readable{out[0], POLLIN, 0};
        if (poll(&readable, 1, 100) > 0) {
            char buffer[256];
            const ssize_t n = ::read(out[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            output.append(buffer, int(n));
        }
    }
    if (!output.contains("child: recording")) {
        std::printf("bench_unsaved_runs kill: the program did not start recording: %s\n", output.constData());
        ::kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        return 1;
    }
    const long sentAtStart = device.sent();
    std::this_thread::sleep_for(std::chrono::seconds(15));
    ::kill(child, SIGKILL);
    const long sentAtKill = device.sent();
    waitpid(child, nullptr, 0);
    ::close(out[0]);
    device.stop();

    // The next start, in the same home.
    Clock::time_point start;
    std::unique_ptr<BoxWatcher> boxes;
    ZStartup::Hooks hooks;
    hooks.beforeMainWindow = [&] {
        start = Clock::now();
    };
    hooks.afterShow = [&](QWidget* window) {
        boxes = std::make_unique<BoxWatcher>(start, nullptr);
        QTimer::singleShot(3000, window, &QWidget::close);
    };
    const int exitCode = ZStartup::run(argc, argv, hooks);

    const QStringList recordings = filesIn(ZPathLocal::kRecording, QStringLiteral(".dat"));
    const QStringList workbooks = filesIn(ZPathLocal::kExportData, QStringLiteral(".xlsx"));
    std::printf("bench_unsaved_runs kill: node frame 2, %d nodes, %d Hz; SIGKILL after 15 s of recording and "
                "export, then the program started again\n",
                kNodes, 1000000 / kFramePeriodUs);
    std::printf("  frames sent                  0 to %ld (%ld of them after the program said it records)\n",
                sentAtKill - 1, sentAtKill - sentAtStart);
    std::printf("  told the user at the next start (ms from its start):\n");
    if (boxes)
        printTold(boxes->told);
    long first = 0;
    long last = 0;
    for (const QString& recording : recordings) {
        std::printf("  recording saved as           %s: %ld frames\n", qPrintable(recording), framesIn(recording));
        if (sequencesInRecording(recording, &first, &last))
            std::printf("    frames %ld to %ld: the last %ld frames sent (%ld ms) are missing\n", first, last,
                        sentAtKill - 1 - last, (sentAtKill - 1 - last) * kFramePeriodUs / 1000);
    }
    if (recordings.isEmpty())
        std::printf("  recording                    none\n");
    for (const QString& workbook : workbooks) {
        std::printf("  workbook saved as            %s: %ld rows\n", qPrintable(workbook), rowsIn(workbook));
        if (sequencesInWorkbook(workbook, &first, &last))
            std::printf("    frames %ld to %ld: the last %ld frames sent (%ld ms) are missing\n", first, last,
                        sentAtKill - 1 - last, (sentAtKill - 1 - last) * kFramePeriodUs / 1000);
    }
    if (workbooks.isEmpty())
        std::printf("  workbook                     none\n");
    const int left = int(QDir(ZPathLocal::kUnsavedData).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
    std::printf("  unsaved runs left            %d\n", left);
    bool met = exitCode == 0 && !recordings.isEmpty() && !workbooks.isEmpty() && left == 0;
    for (const QString& recording : recordings)
        met = met && framesIn(recording) > 0;
    for (const QString& workbook : workbooks)
        met = met && rowsIn(workbook) > 0;
    std::printf("  goal (the killed run's recording and workbook saved at the next start) %s\n",
                met ? "met" : "NOT met");
    return met ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == QLatin1String("kill-child") && argc > 2)
        return runKillChild(1, argv, QString::fromLocal8Bit(argv[2]));
    if (mode == QLatin1String("full"))
        return runFullDisk(1, argv);
    if (mode == QLatin1String("kill"))
        return runKill(1, argv);
    // Both, each in a process of its own: the program starts once a process.
    int result = 0;
    for (const char* each : {"full", "kill"}) {
        const pid_t run = fork();
        if (run == 0) {
            const char* args[] = {argv[0], each, nullptr};
            execv("/proc/self/exe", const_cast<char* const*>(args));
            _exit(127);
        }
        int status = 0;
        waitpid(run, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            result = 1;
    }
    return result;
}
