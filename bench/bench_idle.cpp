// What the whole program costs while it waits: the real start-up and main
// window with the output protocol "Zolta_Pellaron_Node_Frame2" current, first
// with no device and the port closed, then with the port open on a
// pseudo-terminal whose device sends nothing, then from 2 s after the line
// of that device hung up (the node stays; every read of the program fails
// until it gives the port up). Each phase is measured for
// a set time (first argument, seconds, default 20) after a settling time
// (second argument, seconds, default 5; 2 s after the hang-up): the
// processor time of the process in percent of one core, the threads that
// took it, and the wake-ups (context switches) per second. For the hang-up
// it also tells when the port was given up and how many port errors the log
// holds, in lines and counted in them.
// Goals: under 1 % idle, under 2 % with the port open and after a hang-up.
// Processor time is what this process used, so a loaded machine disturbs it
// far less than wall-clock figures; the wake-ups show the same on any
// machine.
#include "benchdevice.h"
#include "benchprogram.h"
#include "app/protocolswitch.h"
#include "app/startup.h"
#include "common/zpathlocal.h"
#include "device_link/serial/zserialport.h"
#include "device_link/serial/zuiserialportassistant.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>


namespace {

struct Phase
{
    const char* name = "";
    double goalPercent = 0;
    double seconds = 0;
    double cpuMs = 0;
    long switches = 0;
    std::vector<std::pair<std::string, double>> busiest; // thread name, ms
    bool ran = false;
};

// Measures the process for ms milliseconds from now, then calls done.
void measure(Phase* phase, int ms, const std::function<void()>& done)
{
    auto* start = new BenchProgram::ThreadTimes(BenchProgram::threadTimes());
    const double cpuStart = BenchProgram::processCpuMs();
    const BenchStats::Clock::time_point wallStart = BenchStats::Clock::now();
    QTimer::singleShot(ms, qApp, [=] {
        const BenchProgram::ThreadTimes end = BenchProgram::threadTimes();
        phase->cpuMs = BenchProgram::processCpuMs() - cpuStart;
        phase->seconds = BenchStats::msSince(wallStart) / 1000.0;
        phase->switches = end.switches - start->switches;
        for (const auto& thread : end.threads) {
            const auto before = start->threads.find(thread.first);
            const double used = thread.second.second - (before != start->threads.end() ? before->second.second : 0.0);
            if (used > 0)
                phase->busiest.emplace_back(thread.second.first + " (" + std::to_string(thread.first) + ")", used);
        }
        std::sort(phase->busiest.begin(), phase->busiest.end(),
                  [](const auto& a, const auto& b) { return a.second > b.second; });
        phase->ran = true;
        delete start;
        done();
    });
}

// Whether the phase ran and stayed under its goal.
bool phaseMet(const Phase& phase)
{
    return phase.ran && phase.cpuMs / 10.0 / phase.seconds < phase.goalPercent;
}

void printPhase(const Phase& phase)
{
    if (!phase.ran) {
        std::printf("  %-26s not measured\n", phase.name);
        return;
    }
    const double percent = phase.cpuMs / 10.0 / phase.seconds;
    std::printf("  %-26s %6.2f %% of one core (goal < %.0f %%: %s), %.0f wake-ups/s, %.1f s\n", phase.name, percent,
                phase.goalPercent, phaseMet(phase) ? "met" : "NOT met", phase.switches / phase.seconds,
                phase.seconds);
    for (std::size_t i = 0; i < std::min<std::size_t>(5, phase.busiest.size()); ++i)
        std::printf("      %-30s %7.1f ms\n", phase.busiest[i].first.c_str(), phase.busiest[i].second);
}

// The port errors in the log files: the lines, and the errors they count
// (each line one, plus those it says were held back).
std::pair<long, long> portErrorsLogged()
{
    long lines = 0;
    long errors = 0;
    const QRegularExpression heldBack(QStringLiteral("held back since the last line: (\\d+)"));
    const QDir folder(ZPathLocal::kLog);
    for (const QString& name : folder.entryList(QDir::Files)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine());
            if (!line.contains(QStringLiteral("serialport error")))
                continue;
            ++lines;
            const QRegularExpressionMatch count = heldBack.match(line);
            errors += (line.contains(QStringLiteral("error occurred:")) ? 1 : 0)
                + (count.hasMatch() ? count.captured(1).toLong() : 0);
        }
    }
    return {lines, errors};
}

} // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const int settleSeconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    QTemporaryDir home;
    BenchProgram::prepareHome(home, argv[0]);

    BenchDevice::Device device; // opened, never started: it sends nothing
    if (!device.open()) {
        std::fprintf(stderr, "bench_idle: no pseudo-terminal\n");
        return 2;
    }

    Phase closed;
    closed.name = "port closed, no device";
    closed.goalPercent = 1;
    Phase open;
    open.name = "port open, no data";
    open.goalPercent = 2;
    Phase hungUp;
    hungUp.name = "from 2 s after a hang-up";
    hungUp.goalPercent = 2;
    bool hangUpDone = false;
    QElapsedTimer hangUpClock;
    qint64 givenUpAfterMs = -1;
    bool openAfterHangUp = false;
    bool connected = false;
    double scanMs = 0;
    int scanIntervalMs = 0;
    constexpr int kScans = 20;

    ZStartup::Hooks hooks;
    hooks.afterShow = [&](QWidget* window) {
        setCurrentProtocol(QStringLiteral("Zolta_Pellaron_Node_Frame2"), window);
        QTimer::singleShot(settleSeconds * 1000, qApp, [&, window] {
            measure(&closed, seconds * 1000, [&, window] {
                ZUiSerialPortAssistant* terminal = ZUiSerialPortAssistant::me;
                // What one scan of the ports costs, and how often the
                // closed port runs one without being asked.
                ZSerialPort* port = terminal->serialPortHandle();
                scanIntervalMs = port->scanIntervalMs();
                const double before = BenchProgram::processCpuMs();
                for (int i = 0; i < kScans; ++i)
                    port->scanExistPorts();
                scanMs = (BenchProgram::processCpuMs() - before) / kScans;
                terminal->serialPortHandle()->addUnlistedPort(device.path());
                QComboBox* names = terminal->cmbPortName();
                names->setCurrentIndex(names->findText(device.path()));
                connected = names->currentText() == device.path() && terminal->changeStatus(true);
                QTimer::singleShot(settleSeconds * 1000, qApp, [&, window, port] {
                    measure(&open, seconds * 1000, [&, window, port] {
                        // The line of the silent device hangs up: every
                        // read of the program fails (ReadError).
                        hangUpClock.start();
                        QObject::connect(port, &ZSerialPort::statusChanged, qApp, [&](bool isOpen) {
                            if (!isOpen && givenUpAfterMs < 0)
                                givenUpAfterMs = hangUpClock.elapsed();
                        });
                        hangUpDone = device.hangUp();
                        QTimer::singleShot(2000, qApp, [&, window, port] {
                            measure(&hungUp, seconds * 1000, [&, window, port] {
                                openAfterHangUp = port->isOpen();
                                window->close();
                            });
                        });
                    });
                });
            });
        });
    };

    const int exitCode = ZStartup::run(argc, argv, hooks);
    std::printf("bench_idle: whole program, %d s measured per phase after %d s settling, platform %s\n", seconds,
                settleSeconds, BenchProgram::platformName());
    printPhase(closed);
    std::printf("  one port scan              %.2f ms of processor time, every %d ms while closed (%.2f %% of one core)\n",
                scanMs, scanIntervalMs, scanIntervalMs > 0 ? scanMs * 100.0 / scanIntervalMs : 0.0);
    std::printf("  port connected             %s\n", connected ? "yes" : "no");
    printPhase(open);
    if (hangUpDone) {
        const std::pair<long, long> logged = portErrorsLogged();
        std::printf("  line hung up               port %s", openAfterHangUp ? "still open at the end" : "given up");
        if (!openAfterHangUp && givenUpAfterMs >= 0)
            std::printf(" %lld ms after the hang-up", static_cast<long long>(givenUpAfterMs));
        std::printf("; %ld port errors logged in %ld lines\n", logged.second, logged.first);
        printPhase(hungUp);
    } else {
        std::printf("  line hung up               no (this system does not allow it)\n");
    }
    std::printf("  program exit code          %d\n", exitCode);
    // The hang-up phase counts where the system allows a hang-up.
    const bool met = exitCode == 0 && connected && phaseMet(closed) && phaseMet(open)
        && (!hangUpDone || phaseMet(hungUp));
    std::printf("  goals %s\n", met ? "met" : "NOT met");
    return met ? 0 : 1;
}
