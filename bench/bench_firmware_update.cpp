// The firmware update over the cable in the whole program: a 200 KB image
// into a node whose bootloader acknowledges each frame 1 ms after the frame
// has come in whole. The pseudo-terminal does not pace the bytes, so the
// device plays the line itself: a frame is in only once its bytes would
// have crossed a 921600 bit/s line (ten bits a byte, after the bytes before
// it), and an acknowledgement reaches the program only after its own 32
// bytes would have crossed back.
//
// Printed: the end-to-end time of FirmwareUpdater::startUpdate (request,
// handshake, every frame, the rate put back), its ratio to the line-rate
// limit (the wire time of the image's firmware frames at 921600 bit/s), and
// the program's turnaround per frame (acknowledgement out of the device to
// the next frame read from the terminal, on the device's clock) p50 / p99.
// Goal: end to end within 1.5 x the line-rate limit.
#include "benchprogram.h"
#include "benchdevice.h"
#include "app/startup.h"
#include "device_link/serial/zserialport.h"
#include "device_link/serial/zuiserialportassistant.h"
#include "products/pellaron/firmware/firmwareupdater.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

using BenchStats::Clock;
using BenchStats::msSince;
using BenchStats::percentile;

namespace {

constexpr int kBaud = 921600;
constexpr int kImageBytes = 200 * 1024;
constexpr int kAckLatencyUs = 1000;
constexpr int kFrameBytes = 984;
constexpr int kPayload = 972;

quint8 sum8(const QByteArray& bytes, int count)
{
    quint32 sum = 0;
    for (int i = 0; i < count; ++i)
        sum += quint8(bytes.at(i));
    return quint8(sum);
}

Clock::duration wireTime(int bytes)
{
    return std::chrono::nanoseconds(qint64(bytes) * 10 * 1000000000LL / kBaud);
}

// The node with its bootloader, on threads of its own: the first update
// request takes it into the bootloader, the next are answered "ready",
// every firmware frame "taken"; the image is kept to be compared.
class Bootloader
{
public:
    ~Bootloader()
    {
        running_ = false;
        if (thread_.joinable())
            thread_.join();
        if (slave_ >= 0)
            ::close(slave_);
        if (master_ >= 0)
            ::close(master_);
    }
    bool open()
    {
        if (!BenchDevice::openTerminal(&master_, &slave_, &path_))
            return false;
        thread_ = std::thread([this] { serve(); });
        return true;
    }
    QString path() const { return path_; }

    QByteArray image()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return image_;
    }
    int frames()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return frames_;
    }
    // Acknowledgement delivered to the next frame in, per frame.
    std::vector<double> turnarounds()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return turnarounds_;
    }
    int errors()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return errors_;
    }

private:
    QByteArray answer(quint8 flags) const
    {
        QByteArray frame = QByteArray::fromHex("5200000100" "0001" "00030201" "ffffffffffffffff" "000000" "0000"
                                               "00000000" "0000" "00" "00");
        frame[19] = char(kBaud & 0xFF);
        frame[20] = char((kBaud >> 8) & 0xFF);
        frame[21] = char((kBaud >> 16) & 0xFF);
        frame[30] = char(flags);
        frame[31] = char(sum8(frame, 31));
        return frame;
    }

    // The answer to a frame read at `read` that came in whole at `in`, or
    // none.
    void handle(const QByteArray& frame, Clock::time_point read, Clock::time_point in)
    {
        if (sum8(frame, frame.size() - 1) != quint8(frame.at(frame.size() - 1))) {
            std::lock_guard<std::mutex> lock(mutex_);
            ++errors_;
            return;
        }
        QByteArray reply;
        if (quint8(frame.at(1)) == 0x00) {
            if (!(quint8(frame.at(30)) & 0x01) || (frame.at(2) & 0x01))
                return;
            if (!inBootloader_) {
                inBootloader_ = true;
                return;
            }
            reply = answer(0x02);
        } else {
            const quint32 address = quint32(quint8(frame.at(7))) | (quint32(quint8(frame.at(8))) << 8)
                | (quint32(quint8(frame.at(9))) << 16) | (quint32(quint8(frame.at(10))) << 24);
            const int offset = int(address - 0x08020000u);
            std::lock_guard<std::mutex> lock(mutex_);
            if (offset < 0 || offset % kPayload != 0 || offset > kImageBytes) {
                ++errors_;
                return;
            }
            if (image_.size() < offset + kPayload)
                image_.resize(offset + kPayload);
            image_.replace(offset, kPayload, frame.mid(11, kPayload));
            ++frames_;
            if (lastAckOut_ != Clock::time_point())
                turnarounds_.push_back(std::chrono::duration<double, std::milli>(read - lastAckOut_).count());
            reply = answer(0x04);
        }
        // Out 1 ms after the frame came in, at the program once its bytes
        // crossed the line back.
        pending_.push_back({in + std::chrono::microseconds(kAckLatencyUs) + wireTime(reply.size()), reply});
    }

    void cut(Clock::time_point now)
    {
        while (input_.size() >= 2) {
            const quint8 a = quint8(input_.at(0));
            const quint8 b = quint8(input_.at(1));
            const int length = a == 0x52 && b == 0x00 ? 32 : a == 0x52 && b == 0x01 ? kFrameBytes : 0;
            if (length == 0) {
                input_.remove(0, 1);
                continue;
            }
            if (input_.size() < length)
                return;
            const QByteArray frame = input_.left(length);
            input_.remove(0, length);
            // The line: this frame's bytes follow those before it.
            lineFree_ = std::max(lineFree_, now) + wireTime(length);
            arriving_.push_back({lineFree_, now, frame});
        }
    }

    void serve()
    {
        char buffer[8192];
        while (running_) {
            pollfd fd{master_, POLLIN, 0};
            ::poll(&fd, 1, pending_.empty() && arriving_.empty() ? 5 : 0);
            ssize_t n = 0;
            while ((n = ::read(master_, buffer, sizeof buffer)) > 0)
                input_.append(buffer, int(n));
            Clock::time_point now = Clock::now();
            cut(now);
            while (!arriving_.empty() && arriving_.front().in <= now) {
                handle(arriving_.front().frame, arriving_.front().read, arriving_.front().in);
                arriving_.erase(arriving_.begin());
            }
            now = Clock::now();
            while (!pending_.empty() && pending_.front().first <= now) {
                const QByteArray& reply = pending_.front().second;
                if (::write(master_, reply.constData(), size_t(reply.size())) < 0 && errno != EAGAIN)
                    return;
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    lastAckOut_ = Clock::now();
                }
                pending_.erase(pending_.begin());
            }
            Clock::time_point next = Clock::time_point::max();
            if (!pending_.empty())
                next = pending_.front().first;
            if (!arriving_.empty())
                next = std::min(next, arriving_.front().in);
            if (next != Clock::time_point::max()) {
                const auto wait = next - Clock::now();
                if (wait > Clock::duration::zero())
                    std::this_thread::sleep_for(std::min<Clock::duration>(wait, std::chrono::microseconds(200)));
            }
        }
    }

    int master_ = -1;
    int slave_ = -1;
    QString path_;
    std::thread thread_;
    std::atomic<bool> running_{true};
    QByteArray input_;
    bool inBootloader_ = false;
    Clock::time_point lineFree_;
    struct Arriving
    {
        Clock::time_point in;   // its last byte crossed the line
        Clock::time_point read; // read from the terminal
        QByteArray frame;
    };
    std::vector<Arriving> arriving_;
    std::vector<std::pair<Clock::time_point, QByteArray>> pending_;
    std::mutex mutex_; // guards what follows
    QByteArray image_;
    int frames_ = 0;
    int errors_ = 0;
    Clock::time_point lastAckOut_;
    std::vector<double> turnarounds_;
};

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    BenchProgram::prepareHome(home, argv[0]);
    Bootloader node;
    if (!node.open()) {
        std::fprintf(stderr, "bench_firmware_update: no pseudo-terminal\n");
        return 2;
    }
    QByteArray image(kImageBytes, '\0');
    for (int i = 0; i < kImageBytes; ++i)
        image[i] = char((i * 131 + 7) & 0xFF);
    const QString imagePath = home.filePath(QStringLiteral("fw_1.4.2.bin"));
    QFile file(imagePath);
    if (!file.open(QIODevice::WriteOnly) || file.write(image) != image.size())
        return 2;
    file.close();

    bool connected = false;
    QString result = QStringLiteral("not run");
    double endToEndMs = 0;
    int rateAfter = 0;

    ZStartup::Hooks hooks;
    hooks.afterShow = [&](QWidget* window) {
        ZUiSerialPortAssistant* terminal = ZUiSerialPortAssistant::me;
        ZSerialPort* port = terminal->serialPortHandle();
        port->addUnlistedPort(node.path());
        QComboBox* names = terminal->cmbPortName();
        names->setCurrentIndex(names->findText(node.path()));
        terminal->setCurrentBaudrate(kBaud, true);
        connected = names->currentText() == node.path() && terminal->changeStatus(true);
        QTimer::singleShot(1500, qApp, [&, window, port] {
            const Clock::time_point start = Clock::now();
            result = FirmwareUpdater::me->startUpdate(imagePath);
            endToEndMs = msSince(start);
            rateAfter = port->baudRate(QSerialPort::AllDirections);
            window->close();
        });
    };
    const int exitCode = ZStartup::run(argc, argv, hooks);

    const int frames = (kImageBytes + kPayload - 1) / kPayload;
    const double limitMs = double(frames) * kFrameBytes * 10 * 1000 / kBaud;
    const double ratio = limitMs > 0 ? endToEndMs / limitMs : 0;
    const QByteArray flashed = node.image().left(kImageBytes);
    const bool whole = flashed == image && node.frames() == frames && node.errors() == 0;
    const std::vector<double> turnarounds = node.turnarounds();

    std::printf("bench_firmware_update: %d byte image over the cable, %d frames of %d bytes, %d bit/s, "
                "acknowledgement %d ms after a frame is in, platform %s\n",
                kImageBytes, frames, kFrameBytes, kBaud, kAckLatencyUs / 1000, BenchProgram::platformName());
    std::printf("  port connected %s; result \"%s\"; image arrived whole %s; rate afterwards %d\n",
                connected ? "yes" : "no", qPrintable(result), whole ? "yes" : "no", rateAfter);
    std::printf("  end to end %.0f ms; line-rate limit %.0f ms; ratio %.2f\n", endToEndMs, limitMs, ratio);
    std::printf("  program turnaround per frame (acknowledgement out to next frame read) p50 %.2f ms, p99 %.2f ms\n",
                percentile(turnarounds, 50), percentile(turnarounds, 99));
    const bool met = connected && result.isEmpty() && whole && ratio > 0 && ratio <= 1.5;
    std::printf("  goal (end to end within 1.5 x the line-rate limit) %s\n", met ? "met" : "NOT met");
    std::printf("  program exit code %d\n", exitCode);
    return exitCode == 0 && met ? 0 : 1;
}
