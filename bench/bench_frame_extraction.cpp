// Throughput of one frame-extraction thread: a stream of mixed frames of the
// registered protocols with garbage and failed checksums between them, cut
// into chunks of random size, each chunk appended and followed by one
// extraction pass, as the 1 ms loop does under load. Prints frames/s and MB/s
// of the extraction alone (the queue to the processor is emptied outside the
// timed part) and the resident memory after every round, which must stay
// flat. Three streams: a realistic mix, small frames only, large frames only.
// Goal: the resident memory after the last round of a stream within 2 MB of
// that after its first.
// Optional first argument: the rounds over each stream (default 5).
#include "common/zalgo.h"
#include "common/zthreadmanager.h"
#include "device_link/protocol/protocolbase.h"
#include "device_link/protocol/protocoldataprocessor.h"
#include "device_link/protocol/protocolframeextraction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Self-described frames carry their 16-bit length right after a 2-byte
// header, as the UWB node frames do; all frames but the tail-delimited ones
// end with the 8-bit byte sum.
class BenchProtocol : public ProtocolBase
{
public:
    BenchProtocol(const char* name, const QByteArray& header, bool selfDescribed, int length, int minLength,
                  const QByteArray& tail = QByteArray())
        : ProtocolBase(QString::fromLatin1(name))
        , selfDescribed_(selfDescribed)
    {
        header_ = header;
        length_ = length;
        minLength_ = minLength;
        tail_ = tail;
        isFixedLength_ = tail.isEmpty();
    }
    ~BenchProtocol() override { withdrawFromReading(); }

    bool updateLength(const char* data, unsigned long available) override
    {
        if (!selfDescribed_)
            return true;
        if (available < 4)
            return false;
        const int measured = quint8(data[2]) | (quint8(data[3]) << 8);
        if (measured >= minLength_)
            length_ = measured;
        return true;
    }

    bool verify(const char* data) override { return !isFixedLength_ || ProtocolBase::verify(data); }
    void handleData(const QByteArray&) override { ++delivered; }

    static long long delivered;

private:
    bool selfDescribed_;
};

long long BenchProtocol::delivered = 0;

QByteArray withSum(QByteArray bytes)
{
    bytes.append(char(ZAlgo::getCheckSum(bytes.constData(), bytes.size()) & 0xFF));
    return bytes;
}

QByteArray randomBytes(QRandomGenerator& random, int count)
{
    QByteArray bytes(count, '\0');
    for (char& c : bytes) {
        do
            c = char(random.bounded(256));
        while (c == '\x55' || c == '\x52' || c == '$'); // header bytes only where they belong
    }
    return bytes;
}

struct Stream
{
    QByteArray bytes;
    long long goodFrames = 0;
};

// kind: 0 realistic mix, 1 small frames, 2 large frames.
Stream makeStream(int kind, int targetBytes)
{
    QRandomGenerator random(42 + quint32(kind));
    Stream stream;
    stream.bytes.reserve(targetBytes + 4096);
    while (stream.bytes.size() < targetBytes) {
        const int dice = int(random.bounded(100));
        if (dice < 3) { // garbage
            stream.bytes += randomBytes(random, int(random.bounded(1, 64)));
            continue;
        }
        QByteArray frame;
        if (kind == 1 || (kind == 0 && dice < 45)) { // node frame, 10 to 40 bytes
            const int length = int(random.bounded(10, 41));
            QByteArray head("\x55\x04", 2);
            head.append(char(length & 0xFF)).append(char(length >> 8));
            frame = withSum(head + randomBytes(random, length - 5));
        } else if (kind == 2 || (kind == 0 && dice < 70)) { // tag frame, 128 bytes
            frame = withSum(QByteArray("\x55\x01", 2) + randomBytes(random, 125));
        } else if (dice < 85) { // node frame with many blocks, up to 600 bytes
            const int length = int(random.bounded(40, 601));
            QByteArray head("\x55\x05", 2);
            head.append(char(length & 0xFF)).append(char(length >> 8));
            frame = withSum(head + randomBytes(random, length - 5));
        } else if (dice < 93) { // system frame
            frame = withSum(QByteArray("\x52\x00", 2) + randomBytes(random, 29));
        } else { // sentence
            frame = "$GPGGA," + QByteArray::number(random.bounded(1000000)) + ",4807.038,N,01131.000,E*47\r\n";
        }
        if (random.bounded(100) < 2 && frame.endsWith('\n') == false) {
            frame.back() = char(frame.back() ^ 0x21); // a failed checksum
            if (frame.back() == '\x55' || frame.back() == '\x52' || frame.back() == '$')
                frame.back() = char(frame.back() ^ 0x02);
        } else {
            ++stream.goodFrames;
        }
        stream.bytes += frame;
    }
    return stream;
}

long residentKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// True when the resident memory stayed flat over the rounds.
bool run(const char* title, int kind, int rounds)
{
    const Stream stream = makeStream(kind, 64 * 1024 * 1024);
    QRandomGenerator random(7);
    std::vector<QByteArray> chunks;
    for (int at = 0; at < stream.bytes.size();) {
        const int size = int(random.bounded(1, 4097));
        chunks.push_back(stream.bytes.mid(at, size));
        at += size;
    }

    ProtocolFrameExtraction* extraction = ProtocolFrameExtraction::me;
    ProtocolDataProcessor* processor = ProtocolDataProcessor::me;
    std::printf("%s: %.1f MB in %zu chunks of 1 to 4096 bytes, %lld good frames a round; VmRSS with the "
                "stream held %ld kB\n",
                title, double(stream.bytes.size()) / 1e6, chunks.size(), stream.goodFrames, residentKb("VmRSS:"));

    long firstKb = -1;
    long lastKb = -1;
    for (int round = 0; round < rounds; ++round) {
        BenchProtocol::delivered = 0;
        qint64 nanoseconds = 0;
        QElapsedTimer clock;
        for (const QByteArray& chunk : chunks) {
            clock.start();
            extraction->appendNewData(chunk);
            extraction->handleData();
            nanoseconds += clock.nsecsElapsed();
            processor->handleData(); // untimed: what the processing thread takes
        }
        const double seconds = double(nanoseconds) / 1e9;
        std::printf("  round %d: %10.0f frames/s %8.1f MB/s  (%.3f s, %lld frames delivered)  VmRSS %ld kB  "
                    "VmHWM %ld kB\n",
                    round + 1, double(BenchProtocol::delivered) / seconds, double(stream.bytes.size()) / 1e6 / seconds,
                    seconds, BenchProtocol::delivered, residentKb("VmRSS:"), residentKb("VmHWM:"));
        lastKb = residentKb("VmRSS:");
        if (firstKb < 0)
            firstKb = lastKb;
    }
    return firstKb > 0 && lastKb - firstKb <= 2048;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 5;
    ZThreadManager::createInstance(); // made, not started: everything runs in this thread
    ProtocolFrameExtraction::createInstance(nullptr);

    std::vector<std::unique_ptr<BenchProtocol>> protocols;
    protocols.emplace_back(new BenchProtocol("node_small", QByteArray("\x55\x04", 2), true, 10, 10));
    protocols.emplace_back(new BenchProtocol("tag", QByteArray("\x55\x01", 2), false, 128, 128));
    protocols.emplace_back(new BenchProtocol("node_blocks", QByteArray("\x55\x05", 2), true, 10, 10));
    protocols.emplace_back(new BenchProtocol("system", QByteArray("\x52\x00", 2), false, 32, 32));
    protocols.emplace_back(new BenchProtocol("sentence", QByteArray("$GP"), false, 0, 10, QByteArray("\r\n")));
    for (auto& protocol : protocols)
        protocol->setIsUsingForRead(true);

    std::printf("frame extraction, one thread, %zu protocols registered\n", protocols.size());
    bool met = run("realistic mix", 0, rounds);
    met = run("small frames (10-40 bytes)", 1, rounds) && met;
    met = run("large frames (128 bytes)", 2, rounds) && met;
    std::printf("goal (resident memory flat over the rounds, within 2 MB) %s\n", met ? "met" : "NOT met");

    delete ProtocolFrameExtraction::me;
    protocols.clear();
    delete ZThreadManager::me;
    return met ? 0 : 1;
}
