// What the serial terminal costs while a stream arrives: the real start-up
// and main window, the terminal window shown and its port open on a
// pseudo-terminal, to which a thread of this bench writes text (ASCII lines)
// and then random bytes shown as hex, at 20 KB/s and at 90 KB/s, a piece
// every period (chunks as the port delivers them, one line each). For each
// stream: the processor time of the process (the writing thread taken off)
// and of its GUI thread in percent of one core, that of the X server, the
// bytes shown against the bytes sent, whether the view and the temporary
// file hold exactly what was sent, how late the last byte appears, and how
// often the frame-extraction and frame-processing threads woke.
//
// When cutecom (Debian's serial terminal, a benchmark-only tool: install it
// with `apt-get install -y cutecom`) is found, each stream goes into it
// right after the program, on a pseudo-terminal of its own, one cutecom
// started per stream with the library terminalpeershim preloaded (it gives a
// pseudo-terminal the modem lines cutecom asks for, opens its port, sets its
// hex display and notes each change of its output). For cutecom the bench
// prints the bytes it read from the port and the characters its output
// gained (its hex rows carry an offset and the characters too), and the
// ratio of the two processes' processor time per byte.
//
// Goal: for every stream the program's view and its temporary file hold
// exactly what was sent.
//
// Usage: bench_terminal [seconds per stream, default 20] [write period in
// microseconds, default 1000] [cutecom binary, default cutecom; "none" skips
// it]. Run under Xvfb (xvfb-run -a -s "-screen 0 1600x1000x24") to count the
// drawing too.
#include "benchdevice.h"
#include "benchprogram.h"
#include "terminalpeerstate.h"
#include "app/startup.h"
#include "common/widgets/plaintexteditwithfile.h"
#include "common/zalgo.h"
#include "device_link/serial/zserialport.h"
#include "device_link/serial/zuiserialportassistant.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <thread>
#include <vector>

#include <sys/ioctl.h>
#include <sys/mman.h>

#ifndef ZBENCH_PEER_SHIM
#define ZBENCH_PEER_SHIM ""
#endif

namespace {

std::int64_t monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Processor time of a process from /proc (the sum over its threads), in
// ms; -1 when there is none.
double pidCpuMs(qint64 pid)
{
    if (pid <= 0)
        return -1;
    double ms = 0;
    for (const auto& thread : BenchProgram::threadTimes(QStringLiteral("/proc/%1").arg(pid)).threads)
        ms += thread.second.second;
    return ms;
}

// The X server drawing on this bench's display (Xvfb or Xorg), 0 when none.
qint64 xServerPid()
{
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty())
        return 0;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> arguments = cmdline.readAll().split('\0');
        if (arguments.isEmpty())
            continue;
        const QByteArray program = arguments.first().mid(arguments.first().lastIndexOf('/') + 1);
        if ((program == "Xvfb" || program == "Xorg" || program == "X") && arguments.contains(display))
            return pid;
    }
    return 0;
}

struct StreamKind
{
    const char* name;
    bool hex;
    int bytesPerSecond;
};

const StreamKind kStreams[] = {
    {"text, 20 KB/s", false, 20000},
    {"hex,  20 KB/s", true, 20000},
    {"text, 90 KB/s", false, 90000},
    {"hex,  90 KB/s", true, 90000},
};

// The bytes of a stream: lines a device might log, or random bytes.
QByteArray makeStream(bool hex, qint64 size, quint32 seed)
{
    QByteArray bytes;
    bytes.reserve(int(size) + 128);
    std::mt19937 random(seed);
    if (hex) {
        while (bytes.size() < size)
            bytes.append(char(random() & 0xFF));
    } else {
        for (int line = 0; bytes.size() < size; ++line) {
            bytes.append(QStringLiteral("node %1 seq %2 range %3 m rssi -%4 dBm fp %5\n")
                             .arg(line % 16, 2, 10, QLatin1Char('0'))
                             .arg(line, 7, 10, QLatin1Char('0'))
                             .arg(double(random() % 100000) / 1000.0, 7, 'f', 3)
                             .arg(double(60 + random() % 400) / 10.0, 4, 'f', 1)
                             .arg(random() % 65536, 5)
                             .toLatin1());
        }
    }
    bytes.truncate(int(size));
    return bytes;
}

// Writes a stream to the master side of a pseudo-terminal from a thread of
// its own: a piece every period on absolute deadlines, so that the rate is
// kept whatever a write costs.
class Feeder
{
public:
    ~Feeder()
    {
        join();
        if (slave_ >= 0)
            ::close(slave_);
        if (master_ >= 0)
            ::close(master_);
    }
    bool open() { return BenchDevice::openTerminal(&master_, &slave_, &path_); }
    QString path() const { return path_; }

    void start(const QByteArray& data, int bytesPerSecond, int periodUs)
    {
        join();
        tcflush(slave_, TCIFLUSH);
        data_ = data;
        written_ = 0;
        finished_ = false;
        thread_ = std::thread([this, bytesPerSecond, periodUs] { write(bytesPerSecond, periodUs); });
    }
    bool finished() const { return finished_; }
    void join()
    {
        if (thread_.joinable())
            thread_.join();
    }
    qint64 written() const { return written_; }
    std::int64_t lastWriteNs() const { return lastWriteNs_; }
    double cpuMs() const { return cpuMs_; }
    int tid() const { return tid_; }
    // Bytes written that nobody has read yet.
    int unread() const
    {
        int count = 0;
        ioctl(slave_, FIONREAD, &count);
        return count;
    }

private:
    void write(int bytesPerSecond, int periodUs)
    {
        tid_ = int(gettid());
        const double cpuStart = threadCpuMs();
        timespec next{};
        clock_gettime(CLOCK_MONOTONIC, &next);
        double owed = 0;
        qint64 at = 0;
        while (at < data_.size()) {
            owed += double(bytesPerSecond) * periodUs / 1e6;
            const qint64 piece = std::min<qint64>(qint64(owed), data_.size() - at);
            owed -= double(piece);
            qint64 done = 0;
            while (done < piece) {
                const ssize_t n = ::write(master_, data_.constData() + at + done, size_t(piece - done));
                if (n > 0) {
                    done += n;
                    continue;
                }
                if (n < 0 && errno != EAGAIN && errno != EINTR)
                    break;
                pollfd writable{master_, POLLOUT, 0};
                poll(&writable, 1, 100);
            }
            at += piece;
            written_ = at;
            next.tv_nsec += long(periodUs) * 1000L;
            while (next.tv_nsec >= 1000000000L) {
                next.tv_nsec -= 1000000000L;
                ++next.tv_sec;
            }
            if (at < data_.size())
                clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
        }
        lastWriteNs_ = monotonicNs();
        cpuMs_ = threadCpuMs() - cpuStart;
        finished_ = true;
    }

    int master_ = -1;
    int slave_ = -1;
    QString path_;
    QByteArray data_;
    std::thread thread_;
    std::atomic<qint64> written_{0};
    std::atomic<std::int64_t> lastWriteNs_{0};
    std::atomic<bool> finished_{true};
    double cpuMs_ = 0;
    std::atomic<int> tid_{0};
};

struct Figures
{
    bool ran = false;
    QString note;
    double seconds = 0;
    double cpuMs = 0;
    double guiMs = 0;
    double xMs = -1;
    qint64 sent = 0;
    double shownPercent = -1;
    double lateMs = -1;
    QString intact; // what the view and the file hold
    bool whole = false; // the view and the file hold exactly what was sent
    double switches = 0; // of the process
    std::vector<std::pair<std::string, double>> others; // threads besides the GUI thread, ms
    std::vector<std::pair<std::string, double>> pipeline; // the frame threads' sleeps (each ends in a wake-up)
    double percent(double ms) const { return seconds > 0 && ms >= 0 ? ms / 10.0 / seconds : -1; }
};

struct Row
{
    StreamKind kind;
    QByteArray data;
    Figures program;
    Figures peer;
};

// The threads' share between two readings: the GUI thread (id gui), the
// others except skip, and the process's wake-ups.
void noteThreads(Figures* f, const BenchProgram::ThreadTimes& start, const BenchProgram::ThreadTimes& end, int gui,
                 int skip)
{
    f->switches = double(end.switches - start.switches);
    f->others.clear();
    f->pipeline.clear();
    for (const char* name : {"FrameExtraction", "DataProcessing"}) {
        for (const auto& thread : end.threads) {
            if (thread.second.first != name)
                continue;
            const auto before = start.sleeps.find(thread.first);
            const auto after = end.sleeps.find(thread.first);
            if (after != end.sleeps.end())
                f->pipeline.emplace_back(name, double(after->second - (before != start.sleeps.end() ? before->second : 0)));
        }
    }
    for (const auto& thread : end.threads) {
        const auto before = start.threads.find(thread.first);
        const double used = thread.second.second - (before != start.threads.end() ? before->second.second : 0.0);
        if (thread.first == gui)
            f->guiMs = used;
        else if (thread.first != skip && used > 0)
            f->others.emplace_back(thread.second.first, used);
    }
    std::sort(f->others.begin(), f->others.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
}

// Runs one step after another on the event loop.
void after(int ms, std::function<void()> step)
{
    // Precise: a coarse timer of seconds may fire 5 % late.
    QTimer::singleShot(ms, Qt::PreciseTimer, qApp, std::move(step));
}

// Polls every period until ready() holds or timeoutMs passed, then calls
// done(true when ready).
void waitFor(std::function<bool()> ready, int periodMs, int timeoutMs, std::function<void(bool)> done)
{
    if (ready()) {
        done(true);
        return;
    }
    if (timeoutMs <= 0) {
        done(false);
        return;
    }
    after(periodMs, [=] { waitFor(ready, periodMs, timeoutMs - periodMs, done); });
}

// What the view and the file must hold of a stream, line breaks left out.
QByteArray expectedText(const Row& row)
{
    if (row.kind.hex)
        return ZAlgo::HexToString(row.data).toLatin1();
    QByteArray text = row.data;
    text.replace('\n', QByteArray());
    return text;
}

// Characters of a document, paragraph and line breaks left out.
qint64 documentCharacters(const QTextDocument* document)
{
    return qint64(document->characterCount()) - document->blockCount();
}

class Bench
{
public:
    Bench(int seconds, int periodUs, QString peer)
        : seconds_(seconds)
        , periodUs_(periodUs)
        , peer_(std::move(peer))
    {
        for (const StreamKind& kind : kStreams) {
            Row row;
            row.kind = kind;
            row.data = makeStream(kind.hex, qint64(kind.bytesPerSecond) * seconds, quint32(rows_.size() + 1));
            rows_.push_back(row);
        }
        xPid_ = xServerPid();
    }
    bool openFeeder() { return feeder_.open(); }
    const std::vector<Row>& rows() const { return rows_; }
    QString peerNote() const { return peerNote_; }
    bool connected = false;

    void start(QWidget* mainWindow)
    {
        mainWindow_ = mainWindow;
        terminal_ = ZUiSerialPortAssistant::me;
        pane_ = terminal_->findChild<PlainTextEditWithFile*>(QStringLiteral("receivePane"));
        hexBox_ = terminal_->findChild<QCheckBox*>(QStringLiteral("receiveHexBox"));
        terminal_->show();
        terminal_->raise();
        terminal_->serialPortHandle()->addUnlistedPort(feeder_.path());
        QComboBox* names = terminal_->cmbPortName();
        names->setCurrentIndex(names->findText(feeder_.path()));
        connected = pane_ && hexBox_ && names->currentText() == feeder_.path() && terminal_->changeStatus(true);
        if (!connected) {
            mainWindow_->close();
            return;
        }
        // The peer, when there is one, takes each stream right after the
        // program, on a terminal of its own: a change of the machine's load
        // meets both alike.
        peerPath_ = peer_ == QLatin1String("none") ? QString() : QStandardPaths::findExecutable(peer_);
        if (peer_ == QLatin1String("none"))
            peerNote_ = QStringLiteral("skipped");
        else if (peerPath_.isEmpty())
            peerNote_ = QStringLiteral("not found (apt-get install -y cutecom)");
        else if (!QFileInfo::exists(QString::fromUtf8(ZBENCH_PEER_SHIM)) || !peerFeeder_.open()) {
            peerNote_ = QStringLiteral("its library terminalpeershim or its pseudo-terminal is missing");
            peerPath_.clear();
        }
        after(2000, [this] { runProgram(0); });
    }

private:
    void runProgram(std::size_t index)
    {
        if (index >= rows_.size()) {
            terminal_->changeStatus(false);
            mainWindow_->close();
            return;
        }
        Row& row = rows_[index];
        hexBox_->setChecked(row.kind.hex);
        pane_->clear();
        pane_->fileSizeMB(); // writes out what is pending
        const qint64 fileStart = QFileInfo(pane_->temporaryFileName()).size();
        after(1000, [this, index, fileStart] {
            Row& row = rows_[index];
            const qint64 expected = expectedText(row).size();
            const double cpuStart = BenchProgram::processCpuMs();
            const auto threadsStart = std::make_shared<BenchProgram::ThreadTimes>(BenchProgram::threadTimes());
            const double xStart = pidCpuMs(xPid_);
            const std::int64_t wallStart = monotonicNs();
            feeder_.start(row.data, row.kind.bytesPerSecond, periodUs_);
            after(seconds_ * 1000, [=] {
                waitFor([this] { return feeder_.finished(); }, 2, 60000, [=](bool) {
                    waitFor([=] { return documentCharacters(pane_->document()) >= expected; }, 2, 10000,
                            [=](bool) {
                                Row& row = rows_[index];
                                Figures& f = row.program;
                                const std::int64_t now = monotonicNs();
                                f.ran = true;
                                f.seconds = double(now - wallStart) / 1e9;
                                f.cpuMs = BenchProgram::processCpuMs() - cpuStart - feeder_.cpuMs();
                                noteThreads(&f, *threadsStart, BenchProgram::threadTimes(), int(getpid()),
                                            feeder_.tid());
                                f.xMs = xStart >= 0 ? pidCpuMs(xPid_) - xStart : -1;
                                f.sent = feeder_.written();
                                f.shownPercent = 100.0 * double(documentCharacters(pane_->document())) / double(expected);
                                f.lateMs = double(now - feeder_.lastWriteNs()) / 1e6;
                                checkProgramCopy(&row, fileStart);
                                runPeer(index);
                            });
                });
            });
        });
    }

    // Whether the view and the temporary file hold what was sent, in order.
    void checkProgramCopy(Row* row, qint64 fileStart)
    {
        const QByteArray expected = expectedText(*row);
        QByteArray shown = pane_->toPlainText().toLatin1();
        shown.replace('\n', QByteArray());
        pane_->fileSizeMB();
        QFile file(pane_->temporaryFileName());
        QByteArray copy;
        if (file.open(QIODevice::ReadOnly) && file.seek(fileStart))
            copy = file.readAll();
        const int lines = copy.count('\n');
        copy.replace('\n', QByteArray());
        row->program.whole = shown == expected && copy == expected;
        row->program.intact = QStringLiteral("view %1, file %2 (%3 lines)")
                                  .arg(shown == expected ? QStringLiteral("same") : QStringLiteral("DIFFERS"))
                                  .arg(copy == expected ? QStringLiteral("same") : QStringLiteral("DIFFERS"))
                                  .arg(lines);
    }

    // The peer: one cutecom per stream, in a home of its own.
    void runPeer(std::size_t index)
    {
        if (peerPath_.isEmpty()) {
            runProgram(index + 1);
            return;
        }
        Row& row = rows_[index];
        const QString home = peerHome_.path() + QStringLiteral("/%1").arg(index);
        QDir().mkpath(home + QStringLiteral("/.config/CuteCom"));
        {
            QSettings conf(home + QStringLiteral("/.config/CuteCom/CuteCom5.conf"), QSettings::IniFormat);
            conf.beginWriteArray(QStringLiteral("sessions"));
            conf.setArrayIndex(0);
            conf.setValue(QStringLiteral("name"), QStringLiteral("Default"));
            conf.setValue(QStringLiteral("Device"), peerFeeder_.path());
            conf.setValue(QStringLiteral("BaudRate"), 921600);
            conf.setValue(QStringLiteral("DataBits"), 8);
            conf.setValue(QStringLiteral("Parity"), 0);
            conf.setValue(QStringLiteral("StopBits"), 1);
            conf.setValue(QStringLiteral("FlowControl"), 0);
            conf.setValue(QStringLiteral("OpenMode"), 3);
            conf.setValue(QStringLiteral("showCtrlCharacters"), false);
            conf.setValue(QStringLiteral("showTimestamp"), false);
            conf.setValue(QStringLiteral("autoReconnect"), false);
            conf.endArray();
        }
        const QString statePath = home + QStringLiteral("/peerstate");
        {
            QFile stateFile(statePath);
            stateFile.open(QIODevice::WriteOnly);
            stateFile.write(QByteArray(int(sizeof(TerminalPeerState)), '\0'));
        }
        // Mapped for good: a few bytes per stream.
        TerminalPeerState* state = nullptr;
        const int stateFd = ::open(QFile::encodeName(statePath).constData(), O_RDWR);
        if (stateFd >= 0) {
            void* at = mmap(nullptr, sizeof(TerminalPeerState), PROT_READ | PROT_WRITE, MAP_SHARED, stateFd, 0);
            ::close(stateFd);
            if (at != MAP_FAILED)
                state = static_cast<TerminalPeerState*>(at);
        }

        auto* process = new QProcess(qApp);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        environment.insert(QStringLiteral("LD_PRELOAD"), QString::fromUtf8(ZBENCH_PEER_SHIM));
        environment.insert(QStringLiteral("ZBENCH_PEER_HEX"), row.kind.hex ? QStringLiteral("1") : QStringLiteral("0"));
        environment.insert(QStringLiteral("ZBENCH_PEER_STATE"), statePath);
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->setStandardOutputFile(QProcess::nullDevice());
        process->start(peerPath_, QStringList());
        const QString port = peerFeeder_.path();
        auto finish = [this, index, process](const QString& note) {
            if (!note.isEmpty())
                rows_[index].peer.note = note;
            process->terminate();
            if (!process->waitForFinished(3000))
                process->kill();
            process->waitForFinished(3000);
            process->deleteLater();
            runProgram(index + 1);
        };
        auto portOpen = [process, port] {
            const QString fds = QStringLiteral("/proc/%1/fd").arg(process->processId());
            for (const QFileInfo& fd : QDir(fds).entryInfoList(QDir::System | QDir::NoDotAndDotDot)) {
                if (fd.symLinkTarget() == port)
                    return true;
            }
            return false;
        };
        waitFor([state, portOpen] { return state && state->driven.load() && portOpen(); }, 50, 20000,
                [=](bool opened) {
                    if (!opened) {
                        finish(state && state->driven.load() ? QStringLiteral("its port did not open")
                                                             : QStringLiteral("could not be driven"));
                        return;
                    }
                    after(2000, [=] { measurePeer(index, process, state, finish); });
                });
    }

    void measurePeer(std::size_t index, QProcess* process, TerminalPeerState* state,
                     std::function<void(const QString&)> finish)
    {
        Row& row = rows_[index];
        const qint64 pid = process->processId();
        const std::int64_t charactersStart = state->characters.load() - state->blocks.load();
        const QString proc = QStringLiteral("/proc/%1").arg(pid);
        const double cpuStart = pidCpuMs(pid);
        const auto threadsStart = std::make_shared<BenchProgram::ThreadTimes>(BenchProgram::threadTimes(proc));
        const double xStart = pidCpuMs(xPid_);
        const std::int64_t wallStart = monotonicNs();
        peerFeeder_.start(row.data, row.kind.bytesPerSecond, periodUs_);
        after(seconds_ * 1000, [=] {
            waitFor([this] { return peerFeeder_.finished(); }, 2, 60000, [=](bool) {
                // Read all, and its display quiet for half a second.
                waitFor(
                    [=] {
                        return peerFeeder_.unread() == 0 && monotonicNs() - state->lastChangeNs.load() > 500000000;
                    },
                    10, 20000, [=](bool) {
                        Row& row = rows_[index];
                        Figures& f = row.peer;
                        const std::int64_t lastShown = std::max(state->lastChangeNs.load(), peerFeeder_.lastWriteNs());
                        f.ran = true;
                        f.seconds = double(lastShown - wallStart) / 1e9;
                        f.cpuMs = pidCpuMs(pid) - cpuStart;
                        noteThreads(&f, *threadsStart, BenchProgram::threadTimes(proc), int(pid), 0);
                        f.xMs = xStart >= 0 ? pidCpuMs(xPid_) - xStart : -1;
                        f.sent = peerFeeder_.written();
                        const qint64 read = f.sent - peerFeeder_.unread();
                        f.lateMs = double(lastShown - peerFeeder_.lastWriteNs()) / 1e6;
                        const qint64 characters = state->characters.load() - state->blocks.load() - charactersStart;
                        f.intact = QStringLiteral("read %1 of %2 bytes, %3 characters shown%4")
                                       .arg(read)
                                       .arg(f.sent)
                                       .arg(characters)
                                       .arg(state->outputFound.load() ? QString()
                                                                      : QStringLiteral(" (display not watched)"));
                        finish(QString());
                    });
            });
        });
    }

    int seconds_;
    int periodUs_;
    QString peer_;
    QString peerPath_;
    QString peerNote_;
    QTemporaryDir peerHome_;
    Feeder feeder_;     // the program's
    Feeder peerFeeder_; // the peer's
    qint64 xPid_ = 0;
    std::vector<Row> rows_;
    QWidget* mainWindow_ = nullptr;
    ZUiSerialPortAssistant* terminal_ = nullptr;
    PlainTextEditWithFile* pane_ = nullptr;
    QCheckBox* hexBox_ = nullptr;
};

void printFigures(const char* who, const Figures& f)
{
    if (!f.ran) {
        std::printf("    %-8s not measured%s%s\n", who, f.note.isEmpty() ? "" : ": ", qPrintable(f.note));
        return;
    }
    std::printf("    %-8s %6.2f %% process, %6.2f %% GUI thread, X server %s, last byte %7.1f ms late, %.1f s\n", who,
                f.percent(f.cpuMs), f.percent(f.guiMs),
                f.xMs >= 0 ? qPrintable(QStringLiteral("%1 %").arg(f.percent(f.xMs), 5, 'f', 2)) : "-", f.lateMs,
                f.seconds);
    QString others;
    for (std::size_t i = 0; i < std::min<std::size_t>(3, f.others.size()); ++i)
        others += QStringLiteral(", %1 %2 %").arg(QString::fromStdString(f.others[i].first)).arg(f.percent(f.others[i].second), 0, 'f', 2);
    std::printf("             %.0f wake-ups/s; other threads%s\n", f.switches / f.seconds,
                others.isEmpty() ? ": none" : qPrintable(others));
    if (!f.pipeline.empty()) {
        QString wakes;
        for (const auto& thread : f.pipeline)
            wakes += QStringLiteral("%1%2 %3/s").arg(wakes.isEmpty() ? QString() : QStringLiteral(", "))
                         .arg(QString::fromStdString(thread.first)).arg(thread.second / f.seconds, 0, 'f', 0);
        std::printf("             wake-ups of the frame threads: %s\n", qPrintable(wakes));
    }
    if (f.shownPercent >= 0)
        std::printf("             shown %.2f %% of %lld bytes sent; %s\n", f.shownPercent, f.sent, qPrintable(f.intact));
    else
        std::printf("             %s\n", qPrintable(f.intact));
}

} // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const int periodUs = argc > 2 ? std::max(100, std::atoi(argv[2])) : 1000;
    const QString peer = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("cutecom");

    QTemporaryDir home;
    BenchProgram::prepareHome(home, argv[0]);

    Bench bench(seconds, periodUs, peer);
    if (!bench.openFeeder()) {
        std::fprintf(stderr, "bench_terminal: no pseudo-terminal\n");
        return 2;
    }

    ZStartup::Hooks hooks;
    hooks.afterShow = [&](QWidget* window) { after(2000, [&bench, window] { bench.start(window); }); };
    // The program's own arguments are none: the bench's stay out of it.
    int programArgc = 1;
    const int exitCode = ZStartup::run(programArgc, argv, hooks);

    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    std::printf("bench_terminal: whole program, terminal shown, %d s per stream, a write every %d us, platform %s, "
                "load %.2f %.2f %.2f\n",
                seconds, periodUs, BenchProgram::platformName(), load[0], load[1], load[2]);
    std::printf("  port connected  %s\n", bench.connected ? "yes" : "no");
    if (!bench.peerNote().isEmpty())
        std::printf("  peer (cutecom)  %s\n", qPrintable(bench.peerNote()));
    for (const Row& row : bench.rows()) {
        std::printf("  %s\n", row.kind.name);
        printFigures("program", row.program);
        printFigures("cutecom", row.peer);
        if (row.program.ran && row.peer.ran && row.peer.cpuMs > 0)
            std::printf("    ratio    %.2f (program / cutecom, processor time per byte sent), GUI threads %.2f\n",
                        (row.program.cpuMs / double(row.program.sent)) / (row.peer.cpuMs / double(row.peer.sent)),
                        row.peer.guiMs > 0 ? (row.program.guiMs / double(row.program.sent))
                                                 / (row.peer.guiMs / double(row.peer.sent))
                                           : 0.0);
    }
    std::printf("  program exit code %d\n", exitCode);
    bool met = exitCode == 0 && bench.connected && !bench.rows().empty();
    for (const Row& row : bench.rows())
        met = met && row.program.ran && row.program.whole;
    std::printf("  goal (the view and the file hold every stream whole) %s\n", met ? "met" : "NOT met");
    return met ? 0 : 1;
}
