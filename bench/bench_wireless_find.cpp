// The search for the nodes of a UWB network over the air ("Find all Nodes"
// of the wireless-setting view) in the whole program, against a network
// behind the node on the cable whose nodes answer 1 ms after a request
// reaches them. Two networks: the largest the local modes allow (DT_MODE0:
// MASTER 1 and SLAVE 255, 256 pairs; MASTER and SLAVE get no tiles in the
// view), then LP_MODE2 (ANCHOR 14, TAG 200, CONSOLE 1, 215 pairs) whose
// answering nodes get tiles in the view. Every 16th node answers, the
// others are silent.
//
// Printed per network: the time per silent and per answering pair, from
// the device's clock (first probe of a pair to the first probe of the
// next), against the pacing of two tries of msWaitReturnInfo(43, 30) = 31 ms
// each at 921600 bit/s (62 ms per silent pair); the whole search; the GUI
// latency p50/p99 while it runs.
// Goals: mean time per silent pair within 10 % of the pacing, GUI latency
// p99 under 16 ms.
#include "benchdevice.h"
#include "benchprogram.h"
#include "app/startup.h"
#include "device_link/serial/zserialport.h"
#include "device_link/serial/zserialportinterface.h"
#include "device_link/serial/zuiserialportassistant.h"
#include "products/pellaron/config/nodewidgetcache.h"
#include "products/pellaron/config/widgetsetting.h"
#include "products/pellaron/config/widgetwirelesssetting.h"
#include "products/pellaron/config/zappmodeitem.h"
#include "products/pellaron/protocols/pellaron.h"

#include <QApplication>
#include <QComboBox>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <numeric>
#include <set>
#include <thread>
#include <vector>

using BenchStats::Clock;
using BenchStats::msSince;
using BenchStats::percentile;
using BenchDevice::sum8;

namespace {

constexpr int kLatencyMs = 1;
constexpr int kBaud = 921600;
constexpr int kEvery = 16; // one node in kEvery answers

// The network on a pseudo-terminal, served by threads of its own so that
// the program under measurement does no work for it: the node on the cable
// answers system and parameter reads, a relayed system read reaches the
// node it names, which answers when it is one of the answering nodes; every
// answer leaves 1 ms after its request arrived. The arrival of every
// relayed read is logged.
class Network
{
public:
    struct Probe
    {
        double atMs;
        int role;
        int id;
    };

    bool open()
    {
        started_ = Clock::now();
        return terminal_.open([this] { serve(); });
    }
    QString path() const { return terminal_.path(); }

    // The node on the cable and the local mode it reports; the answering
    // remote nodes as role << 8 | id.
    void configure(int cableRole, int localMode, std::set<int> answering)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        cableRole_ = cableRole;
        localMode_ = localMode;
        answering_ = std::move(answering);
        probes_.clear();
    }
    std::vector<Probe> probes()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return probes_;
    }

private:
    QByteArray systemFrame(int role, int id) const
    {
        QByteArray frame = BenchDevice::systemFrame(kBaud, role, id);
        const quint32 clock = 100000 + quint32(msSince(started_));
        for (int i = 0; i < 4; ++i)
            frame[24 + i] = char((clock >> (8 * i)) & 0xFF);
        frame[31] = char(sum8(frame, 31));
        return frame;
    }
    QByteArray parameterFrame() const
    {
        QByteArray frame(128, '\0');
        const QByteArray head = QByteArray::fromHex("540001" "00" "00" "00100e" "01" "00" "0a00" "00" "ff" "01" "ff"
                                                    "64" "00" "ff" "00" "14" "ffff" "00" "0a");
        frame.replace(0, head.size(), head);
        frame[3] = char(cableRole_);
        frame[17] = char((localMode_ << 4) | Pellaron::kDTMode0);
        for (int i = 31; i < 36; ++i)
            frame[i] = char(0xFF);
        frame[127] = char(sum8(frame, 127));
        return frame;
    }

    // The answer to one frame of the program, empty for none.
    QByteArray answer(const QByteArray& frame)
    {
        const quint8 mark = quint8(frame.at(1));
        if (quint8(frame.at(0)) == 0x52 && mark == 0x00)
            return (frame.at(2) & 0x01) ? systemFrame(cableRole_, 0) : QByteArray();
        if (mark == 0x00)
            return quint8(frame.at(2)) == 0x01 ? parameterFrame() : QByteArray();
        // relay: 54 F1 type FF FF FF role id n n payload sum
        if (quint8(frame.at(2)) != 0xA1 || frame.size() < 11 + 32 || quint8(frame.at(10)) != 0x52)
            return QByteArray();
        const int role = quint8(frame.at(6));
        const int id = quint8(frame.at(7));
        std::lock_guard<std::mutex> lock(mutex_);
        probes_.push_back({msSince(started_), role, id});
        return answering_.count((role << 8) | id) ? systemFrame(role, id) : QByteArray();
    }

    // Cuts the input into frames: 52 00 (32), 54 00 (128), 54 F1 (n + 11).
    void cut()
    {
        while (input_.size() >= 2) {
            const quint8 a = quint8(input_.at(0));
            const quint8 b = quint8(input_.at(1));
            int length = 0;
            if (a == 0x52 && b == 0x00)
                length = 32;
            else if (a == 0x54 && b == 0x00)
                length = 128;
            else if (a == 0x54 && b == 0xF1)
                length = input_.size() >= 10 ? 11 + (quint8(input_.at(8)) | (quint8(input_.at(9)) << 8)) : -1;
            if (length == 0) {
                input_.remove(0, 1);
                continue;
            }
            if (length < 0 || input_.size() < length)
                return;
            const QByteArray frame = input_.left(length);
            input_.remove(0, length);
            const QByteArray reply = answer(frame);
            if (!reply.isEmpty())
                pending_.push_back({Clock::now() + std::chrono::milliseconds(kLatencyMs), reply});
        }
    }

    void serve()
    {
        char buffer[4096];
        const int master = terminal_.master();
        while (terminal_.running()) {
            pollfd fd{master, POLLIN, 0};
            ::poll(&fd, 1, pending_.empty() ? 5 : 0);
            ssize_t n = 0;
            while ((n = ::read(master, buffer, sizeof buffer)) > 0)
                input_.append(buffer, int(n));
            cut();
            const Clock::time_point now = Clock::now();
            while (!pending_.empty() && pending_.front().first <= now) {
                const QByteArray& reply = pending_.front().second;
                if (::write(master, reply.constData(), size_t(reply.size())) < 0 && errno != EAGAIN)
                    return;
                pending_.erase(pending_.begin());
            }
            if (!pending_.empty()) {
                const auto wait = pending_.front().first - Clock::now();
                if (wait > Clock::duration::zero())
                    std::this_thread::sleep_for(std::min<Clock::duration>(wait, std::chrono::microseconds(200)));
            }
        }
    }

    Clock::time_point started_;
    QByteArray input_;
    std::vector<std::pair<Clock::time_point, QByteArray>> pending_;
    std::mutex mutex_; // guards what follows
    int cableRole_ = Pellaron::kRoleAnchor;
    int localMode_ = Pellaron::kLPMode0;
    std::set<int> answering_;
    std::vector<Probe> probes_;
    BenchDevice::ServedTerminal terminal_; // last: its thread ends first
};

struct Phase
{
    const char* name;
    int localMode;
    int cableRole;
};

struct Result
{
    const char* name = "";
    int pairs = 0;
    int probes = 0;
    int tiles = 0;
    double searchMs = 0;
    std::vector<double> silent;
    std::vector<double> answering;
    std::vector<double> latencies;
};

double mean(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    BenchProgram::prepareHome(home, argv[0]);
    Network network;
    if (!network.open()) {
        std::fprintf(stderr, "bench_wireless_find: no pseudo-terminal\n");
        return 2;
    }

    const std::vector<Phase> phases{{"DT_MODE0, 256 pairs", Pellaron::kDTMode0, Pellaron::kRoleMaster},
                                    {"LP_MODE2, 215 pairs", Pellaron::kLPMode2, Pellaron::kRoleAnchor}};
    std::vector<Result> results;
    bool connected = false;
    int pacing = 0;
    BenchProgram::LatencyProbe probe;

    ZStartup::Hooks hooks;
    hooks.afterShow = [&](QWidget* window) {
        ZUiSerialPortAssistant* terminal = ZUiSerialPortAssistant::me;
        ZSerialPort* port = terminal->serialPortHandle();
        port->addUnlistedPort(network.path());
        QComboBox* names = terminal->cmbPortName();
        names->setCurrentIndex(names->findText(network.path()));
        connected = names->currentText() == network.path() && terminal->changeStatus(true);
        terminal->setCurrentBaudrate(kBaud, true);
        probe.start();

        QTimer::singleShot(1500, qApp, [&, window] {
            using namespace Pellaron;
            WidgetSetting* page = WidgetSetting::createInstance(nullptr);
            page->show();
            WidgetWirelessSetting* view = WidgetWirelessSetting::me;
            pacing = 2 * view->msWaitReturnInfo(43, 30);
            for (const Phase& phase : phases) {
                std::set<int> answering;
                for (const auto& limit : kWirelessNodeLimits.value(LPSMode(phase.localMode)).toStdMap())
                    for (int id = 0; id < limit.second; id += kEvery)
                        if (limit.first != phase.cableRole || id != 0)
                            answering.insert((int(limit.first) << 8) | id);
                network.configure(phase.cableRole, phase.localMode, answering);
                page->readParameterOfNodeConnected(0);
                // The view shows for a local mode other than DT_MODE0 by
                // itself; DT_MODE0 as its local mode keeps the page as it is.
                page->wirelessView()->setVisible(true);
                ZAppModeItem::me->localModeButton(quint8(phase.localMode))->click();
                QApplication::processEvents();

                probe.take();
                probe.measuring = true;
                const Clock::time_point start = Clock::now();
                view->findExistedNodes(0);
                Result result;
                result.name = phase.name;
                result.searchMs = msSince(start);
                probe.measuring = false;
                result.latencies = probe.take();
                for (int count : ZAppModeItem::me->currentNodeLimits())
                    result.pairs += count;
                result.tiles = int(NodeWidgetCache::me->usedResources().size());
                const std::vector<Network::Probe> probes = network.probes();
                result.probes = int(probes.size());
                // A pair's time: its first probe to the next pair's first.
                std::vector<std::pair<Network::Probe, int>> firsts;
                for (const Network::Probe& p : probes) {
                    if (firsts.empty() || firsts.back().first.role != p.role || firsts.back().first.id != p.id)
                        firsts.push_back({p, 1});
                    else
                        ++firsts.back().second;
                }
                for (std::size_t i = 0; i + 1 < firsts.size(); ++i) {
                    const double ms = firsts[i + 1].first.atMs - firsts[i].first.atMs;
                    const bool answered = answering.count((firsts[i].first.role << 8) | firsts[i].first.id) > 0;
                    (answered ? result.answering : result.silent).push_back(ms);
                }
                results.push_back(result);
            }
            page->close();
            delete page;
            window->close();
        });
    };

    const int exitCode = ZStartup::run(argc, argv, hooks);
    probe.stop();

    std::printf("bench_wireless_find: nodes answer %d ms after a request, one in %d answers, %d bit/s, platform %s\n",
                kLatencyMs, kEvery, kBaud, BenchProgram::platformName());
    std::printf("  port connected %s; pacing of a silent pair %d ms (2 x msWaitReturnInfo(43, 30))\n",
                connected ? "yes" : "no", pacing);
    std::printf("  %-22s %6s %6s %6s %9s %14s %14s %14s %12s %12s\n", "network", "pairs", "probes", "tiles",
                "search", "silent mean", "silent p99", "answer mean", "latency p50", "latency p99");
    bool met = connected && results.size() == phases.size() && pacing > 0;
    for (const Result& r : results) {
        const double silent = mean(r.silent);
        const double p99 = percentile(r.latencies, 99);
        std::printf("  %-22s %6d %6d %6d %7.0f ms %11.2f ms %11.2f ms %11.2f ms %9.2f ms %9.2f ms\n", r.name, r.pairs,
                    r.probes, r.tiles, r.searchMs, silent, percentile(r.silent, 99), mean(r.answering),
                    percentile(r.latencies, 50), p99);
        met = met && std::abs(silent - pacing) <= 0.1 * pacing && p99 < 16.0;
    }
    std::printf("  goals (silent pair within 10 %% of the pacing, GUI latency p99 < 16 ms) %s\n", met ? "met" : "NOT met");
    std::printf("  program exit code %d\n", exitCode);
    return exitCode == 0 && met ? 0 : 1;
}
