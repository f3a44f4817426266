#pragma once

// A device for the benchmarks: node frame 2 streamed on a pseudo-terminal
// from threads of its own, so that the program under measurement does no
// work for it.
#include "benchstats.h"
#include "benchuwbframes.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace BenchDevice {

using BenchStats::Clock;
using BenchStats::msSince;

// The device: the master side of a pseudo-terminal, writing one frame every
// period on absolute deadlines (none before start()), and reading (and dropping) what the program
// sends it.
// A raw pseudo-terminal for a device: the master side, non-blocking, is the
// device's; the slave side is kept open so that the terminal does not hang
// up between the program's opens; path is what the program opens.
inline bool openTerminal(int* master, int* slave, QString* path)
{
    *master = posix_openpt(O_RDWR | O_NOCTTY);
    if (*master < 0 || grantpt(*master) != 0 || unlockpt(*master) != 0)
        return false;
    fcntl(*master, F_SETFL, fcntl(*master, F_GETFL) | O_NONBLOCK);
    *path = QString::fromLocal8Bit(ptsname(*master));
    *slave = ::open(ptsname(*master), O_RDWR | O_NOCTTY);
    termios raw{};
    if (*slave < 0 || tcgetattr(*slave, &raw) != 0)
        return false;
    cfmakeraw(&raw);
    tcsetattr(*slave, TCSANOW, &raw);
    return true;
}

// The 8-bit sum of the first count bytes, the check sum of the command
// frames.
inline quint8 sum8(const QByteArray& bytes, int count)
{
    quint32 sum = 0;
    for (int i = 0; i < count; ++i)
        sum += quint8(bytes.at(i));
    return quint8(sum);
}

// A UWB node's 32-byte system frame: firmware 1.2.3, hardware 1.0, the
// baud rate, role and id given, every other field 0; the caller writes the
// sum (byte 31) once it has set what it needs.
inline QByteArray systemFrame(int baud, int role = 0, int id = 0)
{
    QByteArray frame = QByteArray::fromHex("5200000100" "0001" "00030201" "ffffffffffffffff" "000000" "0000"
                                           "00000000" "0000" "00" "00");
    frame[19] = char(baud & 0xFF);
    frame[20] = char((baud >> 8) & 0xFF);
    frame[21] = char((baud >> 16) & 0xFF);
    frame[22] = char(role);
    frame[23] = char(id);
    return frame;
}

// A pseudo-terminal (openTerminal) served by one thread of its own, which
// runs serve while running() holds. Make it the last member of the device
// whose serve it runs: it is then destroyed first, and the thread has ended
// before the rest of the device goes.
class ServedTerminal
{
public:
    ServedTerminal() = default;
    ServedTerminal(const ServedTerminal&) = delete;
    ServedTerminal& operator=(const ServedTerminal&) = delete;
    ~ServedTerminal()
    {
        running_ = false;
        if (thread_.joinable())
            thread_.join();
        if (slave_ >= 0)
            ::close(slave_);
        if (master_ >= 0)
            ::close(master_);
    }
    bool open(std::function<void()> serve)
    {
        if (!openTerminal(&master_, &slave_, &path_))
            return false;
        thread_ = std::thread(std::move(serve));
        return true;
    }
    // The device's side, non-blocking.
    int master() const { return master_; }
    QString path() const { return path_; }
    bool running() const { return running_; }

private:
    int master_ = -1;
    int slave_ = -1;
    QString path_;
    std::atomic<bool> running_{true};
    std::thread thread_;
};

class Device
{
public:
    explicit Device(int framePeriodUs = 5000, int nodes = 10)
        : framePeriodUs_(framePeriodUs)
        , nodes_(nodes)
    {
    }
    bool open() { return openTerminal(&master_, &slave_, &path_); }
    ~Device()
    {
        stop();
        if (slave_ >= 0)
            ::close(slave_);
        if (master_ >= 0)
            ::close(master_);
    }
    QString path() const { return path_; }

    // Hangs the line up while its node stays, as a USB adapter that loses
    // its device does: the program's reads fail until it closes the port.
    // The device goes on writing. False where the system does not allow it
    // (it takes CAP_SYS_ADMIN).
    bool hangUp()
    {
        if (slave_ < 0 || ioctl(slave_, TIOCVHANGUP) != 0)
            return false;
        // The hang-up took this end's descriptor too; a new one keeps the
        // terminal open from the device side.
        ::close(slave_);
        slave_ = ::open(path_.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
        return slave_ >= 0;
    }

    void start()
    {
        firstLoggedFrame_ = sent_;
        writeTimes_.resize(kLogged);
        frameSize_ = benchNodeFrame2(0, nodes_).size();
        started_ = Clock::now();
        running_ = true;
        writer_ = std::thread([this] { write(); });
        reader_ = std::thread([this] { drain(); });
    }
    void stop()
    {
        if (running_)
            ranMs_ = msSince(started_);
        running_ = false;
        if (writer_.joinable())
            writer_.join();
        if (reader_.joinable())
            reader_.join();
    }
    long sent() const { return sent_; }
    // The frame period; change it only while the device is stopped.
    void setFramePeriodUs(int framePeriodUs) { framePeriodUs_ = framePeriodUs; }
    int framePeriodUs() const { return framePeriodUs_; }
    // Frames written after each node frame 2 (an empty result writes
    // nothing); set before start(). With them the write times of bytes are
    // not kept apart by frame.
    void setExtraFrames(std::function<QByteArray(quint32 sequence)> extra) { extra_ = std::move(extra); }
    // Bytes written so far, and when the write of the frame holding a byte
    // began (for the frames written since start(); up to the last kLogged).
    long long bytesWritten() const { return bytesWritten_; }
    bool writeTimeOfByte(long long byte, Clock::time_point* at) const
    {
        const long long frame = frameSize_ > 0 ? byte / frameSize_ : -1;
        if (frame < firstLoggedFrame_ || frame >= timed_)
            return false;
        *at = writeTimes_[std::size_t(frame - firstLoggedFrame_)];
        return true;
    }
    // The frames its clock asked for while it ran; more than were sent when
    // the program stopped reading and the writes blocked.
    long due() const { return long(ranMs_ * 1000.0 / framePeriodUs_); }

private:
    void write()
    {
        timespec next{};
        clock_gettime(CLOCK_MONOTONIC, &next);
        quint32 sequence = 0;
        while (running_) {
            QByteArray frame = benchNodeFrame2(sequence, nodes_);
            if (extra_)
                frame += extra_(sequence);
            ++sequence;
            const long long logged = sent_ - firstLoggedFrame_;
            if (logged < kLogged) {
                writeTimes_[std::size_t(logged)] = Clock::now();
                timed_ = sent_ + 1;
            }
            qint64 done = 0;
            while (done < frame.size()) {
                const ssize_t n = ::write(master_, frame.constData() + done, size_t(frame.size() - done));
                if (n > 0) {
                    done += n;
                    bytesWritten_ += n;
                    continue;
                }
                if (n < 0 && errno != EAGAIN && errno != EINTR)
                    return;
                // The terminal's buffer is full: the program has not read
                // for a while. The frame waits; the clock catches up later.
                pollfd writable{master_, POLLOUT, 0};
                poll(&writable, 1, 100);
                if (!running_)
                    return;
            }
            ++sent_;
            next.tv_nsec += framePeriodUs_ * 1000L;
            while (next.tv_nsec >= 1000000000L) {
                next.tv_nsec -= 1000000000L;
                ++next.tv_sec;
            }
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
        }
    }
    // The master is non-blocking for both threads (one open file): the
    // writer waits for room itself.
    void drain()
    {
        char buffer[256];
        while (running_) {
            if (::read(master_, buffer, sizeof buffer) <= 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    static constexpr long long kLogged = 1 << 20;
    int framePeriodUs_;
    int nodes_;
    std::function<QByteArray(quint32)> extra_;
    int frameSize_ = 0;
    std::vector<Clock::time_point> writeTimes_;
    std::atomic<long long> firstLoggedFrame_{0};
    std::atomic<long long> bytesWritten_{0};
    std::atomic<long long> timed_{0}; // frames whose write time is known
    int master_ = -1;
    int slave_ = -1;
    QString path_;
    std::atomic<bool> running_{false};
    std::atomic<long> sent_{0};
    Clock::time_point started_;
    double ranMs_ = 0;
    std::thread writer_;
    std::thread reader_;
};

} // namespace BenchDevice
