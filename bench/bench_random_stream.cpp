// Memory of the whole program under a stream of random bytes: the real
// start-up and main window, the output protocol "Zolta_Pellaron_Node_Frame2"
// made current (its decoders, the node frame 0 and error frame decoders
// beside it, reading), the serial terminal connected to a pseudo-terminal on
// which a device writes random bytes at a set rate (first argument, MB/s,
// default 17.5) with a node frame 2 among them every 5 ms, for a set time
// (second argument, seconds, default 60) after a warm-up (third argument,
// seconds, default 5). The text views keep their default memory budget.
//
// Prints the resident memory over the measured time: its peak, the lowest
// and highest sample, the widest swing within one second, and the same for
// the heap in use; the text views' own estimate at its highest; the rate
// the program read at against the rate written; and the node frames
// decoded against those sent (random bytes now and then look like the
// start of a frame that swallows a real one: a few may be lost by design).
// Goals: the program reads at 95 % of the rate written or more, decodes 90 %
// of the node frames or more, and its resident memory peaks under 600 MB.
#include "benchdevice.h"
#include "benchprogram.h"
#include "benchuwbframes.h"

#include "app/protocolswitch.h"
#include "app/startup.h"
#include "common/widgets/plaintexteditwithfilemanager.h"
#include "device_link/serial/zserialport.h"
#include "device_link/serial/zuiserialportassistant.h"
#include "products/pellaron/protocols/protocolnodeframe2.h"

#include <QApplication>
#include <QComboBox>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include <poll.h>
#include <time.h>
#include <unistd.h>

namespace {

using BenchStats::Clock;
using BenchStats::msSince;

constexpr int kFramePeriodUs = 5000;
constexpr int kSamplePeriodMs = 50;
constexpr int kNodes = 10;

// Writes random bytes at a rate on absolute 1 ms deadlines, and a node
// frame 2 every 5 ms between them; waits when the terminal is full (the
// program does not read), so the rate written is what the program took.
class RandomDevice
{
public:
    explicit RandomDevice(double megabytesPerSecond)
        : bytesPerMs_(std::max(1, int(megabytesPerSecond * 1e6 / 1000.0)))
    {
        QRandomGenerator random(2024);
        noise_.resize(32 * 1024 * 1024);
        random.fillRange(reinterpret_cast<quint32*>(noise_.data()), int(noise_.size() / 4));
    }
    ~RandomDevice() { stop(); }

    bool open() { return terminal_.open([this] { run(); }); }
    QString path() const { return terminal_.path(); }
    void start() { started_ = true; }
    void stop() { started_ = false; }
    long long written() const { return written_; }
    long framesSent() const { return framesSent_; }

private:
    void run()
    {
        while (terminal_.running() && !started_)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        timespec next{};
        clock_gettime(CLOCK_MONOTONIC, &next);
        std::size_t at = 0;
        long ms = 0;
        quint32 sequence = 0;
        char drained[4096];
        while (terminal_.running() && started_) {
            QByteArray chunk(noise_.data() + at, bytesPerMs_);
            at = (at + std::size_t(bytesPerMs_)) % (noise_.size() - std::size_t(bytesPerMs_));
            if (ms++ % (kFramePeriodUs / 1000) == 0) {
                chunk += benchNodeFrame2(sequence++, kNodes);
                ++framesSent_;
            }
            if (!send(chunk))
                return;
            while (::read(terminal_.master(), drained, sizeof drained) > 0) {
            }
            next.tv_nsec += 1000000L;
            while (next.tv_nsec >= 1000000000L) {
                next.tv_nsec -= 1000000000L;
                ++next.tv_sec;
            }
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
        }
    }
    bool send(const QByteArray& bytes)
    {
        int done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(terminal_.master(), bytes.constData() + done, size_t(bytes.size() - done));
            if (n > 0) {
                done += int(n);
                written_ += n;
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                return false;
            pollfd writable{terminal_.master(), POLLOUT, 0};
            poll(&writable, 1, 50);
            if (!terminal_.running() || !started_)
                return false;
        }
        return true;
    }

    const int bytesPerMs_;
    std::vector<char> noise_;
    std::atomic<bool> started_{false};
    std::atomic<long long> written_{0};
    std::atomic<long> framesSent_{0};
    BenchDevice::ServedTerminal terminal_; // last: its thread ends first
};

struct Sample
{
    double atS;
    double rssMb;
    double heapMb;
    double textViewsMb;
};

// The widest difference between the highest and the lowest value of any
// one-second window of samples.
template <typename Value>
double widestSwingPerSecond(const std::vector<Sample>& samples, Value value)
{
    double widest = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        double low = value(samples[i]);
        double high = low;
        for (std::size_t k = i; k < samples.size() && samples[k].atS - samples[i].atS <= 1.0; ++k) {
            low = std::min(low, value(samples[k]));
            high = std::max(high, value(samples[k]));
        }
        widest = std::max(widest, high - low);
    }
    return widest;
}

} // namespace

int main(int argc, char** argv)
{
    const double rate = argc > 1 ? std::max(0.1, std::atof(argv[1])) : 17.5;
    const int seconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 60;
    const int warmUpSeconds = argc > 3 ? std::max(0, std::atoi(argv[3])) : 5;

    QTemporaryDir home;
    BenchProgram::prepareHome(home, argv[0]);

    RandomDevice device(rate);
    if (!device.open()) {
        std::fprintf(stderr, "bench_random_stream: no pseudo-terminal\n");
        return 2;
    }

    std::vector<Sample> samples;
    std::atomic<long> decoded{0};
    long decodedAtStart = 0;
    long sentAtStart = 0;
    long long writtenAtStart = 0;
    long long readAtStart = 0;
    long long readAtEnd = 0;
    long sentAtEnd = 0;
    long long writtenAtEnd = 0;
    long decodedAtEnd = 0;
    double measuredS = 0;
    bool connected = false;
    Clock::time_point measureStart;

    ZStartup::Hooks hooks;
    hooks.afterShow = [&](QWidget* window) {
        setCurrentProtocol(QStringLiteral("Zolta_Pellaron_Node_Frame2"), window);
        if (auto* decoder = Pellaron::ProtocolNodeFrame2::me) {
            decoder->emitParseFinished_ = true;
            QObject::connect(decoder, &ProtocolBase::dataParseFinished, decoder, [&decoded] { ++decoded; },
                             Qt::DirectConnection);
        }
        ZUiSerialPortAssistant* terminal = ZUiSerialPortAssistant::me;
        ZSerialPort* port = terminal->serialPortHandle();
        port->addUnlistedPort(device.path());
        QComboBox* names = terminal->cmbPortName();
        names->setCurrentIndex(names->findText(device.path()));
        connected = names->currentText() == device.path() && terminal->changeStatus(true);
        device.start();

        QTimer::singleShot(warmUpSeconds * 1000, qApp, [&, port, window] {
            measureStart = Clock::now();
            decodedAtStart = decoded;
            sentAtStart = device.framesSent();
            writtenAtStart = device.written();
            readAtStart = qint64(port->receivedBytes());
            auto* sampler = new QTimer(qApp);
            sampler->setTimerType(Qt::PreciseTimer);
            QObject::connect(sampler, &QTimer::timeout, qApp, [&] {
                const double views = PlainTextEditWithFileManager::me
                    ? PlainTextEditWithFileManager::me->estimatedMemory() - PlainTextEditWithFileManager::kBaseMemory
                    : 0.0;
                samples.push_back(Sample{msSince(measureStart) / 1000.0, BenchStats::residentKb() / 1024.0,
                                         BenchStats::heapInUseKb() / 1024.0, views});
            });
            sampler->start(kSamplePeriodMs);
            QTimer::singleShot(seconds * 1000, qApp, [&, sampler, port, window] {
                sampler->stop();
                measuredS = msSince(measureStart) / 1000.0;
                sentAtEnd = device.framesSent();
                writtenAtEnd = device.written();
                readAtEnd = qint64(port->receivedBytes());
                device.stop();
                // The frames on their way are decoded within a moment.
                QTimer::singleShot(1000, qApp, [&, window] {
                    decodedAtEnd = decoded;
                    window->close();
                });
            });
        });
    };

    const int exitCode = ZStartup::run(argc, argv, hooks);
    device.stop();

    if (samples.empty()) {
        std::printf("bench_random_stream: nothing measured (exit code %d)\n", exitCode);
        return 1;
    }
    const auto rss = [](const Sample& s) { return s.rssMb; };
    const auto heap = [](const Sample& s) { return s.heapMb; };
    const auto byRss = [](const Sample& a, const Sample& b) { return a.rssMb < b.rssMb; };
    const auto byHeap = [](const Sample& a, const Sample& b) { return a.heapMb < b.heapMb; };
    const auto byViews = [](const Sample& a, const Sample& b) { return a.textViewsMb < b.textViewsMb; };
    const double writtenMbps = double(writtenAtEnd - writtenAtStart) / 1e6 / measuredS;
    const double readMbps = double(readAtEnd - readAtStart) / 1e6 / measuredS;
    const long sent = sentAtEnd - sentAtStart;
    std::printf("bench_random_stream: random bytes at %.1f MB/s with node frame 2 (%d nodes) at %d Hz among them, "
                "%d s measured after %d s warm-up, platform %s\n",
                rate, kNodes, 1000000 / kFramePeriodUs, seconds, warmUpSeconds, BenchProgram::platformName());
    std::printf("  port connected             %s\n", connected ? "yes" : "NO");
    std::printf("  written / read             %.1f MB/s / %.1f MB/s\n", writtenMbps, readMbps);
    std::printf("  resident memory            peak %.1f MB, lowest %.1f MB, widest swing within a second %.1f MB "
                "(%zu samples every %d ms)\n",
                std::max_element(samples.begin(), samples.end(), byRss)->rssMb,
                std::min_element(samples.begin(), samples.end(), byRss)->rssMb, widestSwingPerSecond(samples, rss),
                samples.size(), kSamplePeriodMs);
    std::printf("  heap in use                peak %.1f MB, lowest %.1f MB, widest swing within a second %.1f MB\n",
                std::max_element(samples.begin(), samples.end(), byHeap)->heapMb,
                std::min_element(samples.begin(), samples.end(), byHeap)->heapMb,
                widestSwingPerSecond(samples, heap));
    std::printf("  text views (own estimate)  highest %.1f MB (budget %.0f MB)\n",
                std::max_element(samples.begin(), samples.end(), byViews)->textViewsMb,
                PlainTextEditWithFileManager::kDefaultMaximumMemory);
    std::printf("  node frames 2              sent %ld, decoded %ld while measured\n", sent,
                decodedAtEnd - decodedAtStart);
    std::printf("  program exit code          %d\n", exitCode);
    const double peakMb = std::max_element(samples.begin(), samples.end(), byRss)->rssMb;
    const bool met = connected && exitCode == 0 && readMbps >= 0.95 * writtenMbps
        && double(decodedAtEnd - decodedAtStart) >= 0.9 * double(sent) && peakMb < 600;
    std::printf("  goals (read >= 95 %% of written, >= 90 %% of node frames decoded, resident peak < 600 MB) %s\n",
                met ? "met" : "NOT met");
    return met ? 0 : 1;
}
