// Throughput of one frame-extraction thread: a stream of mixed frames of the
// registered protocols with garbage and failed checksums between them, cut
// into chunks of random size, each chunk appended and followed by one
// extraction pass, as the 1 ms loop does under load. Prints frames/s and MB/s
// of the extraction alone (the queue to the processor is emptied outside the
// timed part) and the resident memory after every round, which must stay
// flat. Four streams: a realistic mix, small frames only, large frames only,
// and the frames of one protocol whose header repeats a byte (5C 5C, as a
// customized protocol may have), a third of them ending in that byte.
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

// Self-described frames carry their length (lengthBytes 1 or 2, little
// endian) right after a 2-byte header, as the UWB node frames do; all frames
// but the tail-delimited ones end with the 8-bit byte sum.
class BenchProtocol : public ProtocolBase
{
public:
    BenchProtocol(const char* name, const QByteArray& header, int lengthBytes, int length, int minLength,
                  const QByteArray& tail = QByteArray())
        : ProtocolBase(QString::fromLatin1(name))
        , lengthBytes_(lengthBytes)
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
        if (lengthBytes_ == 0)
            return true;
        if (available < 2 + unsigned(lengthBytes_))
            return false;
        const int measured = quint8(data[2]) | (lengthBytes_ > 1 ? quint8(data[3]) << 8 : 0);
        if (measured >= minLength_)
            length_ = measured;
        return true;
    }

    bool verify(const char* data) override { return !isFixedLength_ || ProtocolBase::verify(data); }
    void handleData(const QByteArray&) override { ++delivered; }

    static long long delivered;

private:
    int lengthBytes_;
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

// Frames 5C 5C, an 8-bit length (8), x and y (16 bits each), sum; x is any
// value, so 5C comes inside frames too, and a third of the frames end in 5C.
// Between them a few runs of 5C, a few bad sums.
Stream makeRepeatedHeaderStream(int targetBytes)
{
    QRandomGenerator random(46);
    Stream stream;
    stream.bytes.reserve(targetBytes + 4096);
    for (int n = 0; stream.bytes.size() < targetBytes; ++n) {
        const int dice = int(random.bounded(100));
        if (dice < 2) {
            stream.bytes += QByteArray(int(random.bounded(1, 5)), '\x5c');
            continue;
        }
        QByteArray frame("\x5c\x5c\x08", 3);
        const quint16 x = quint16(random.bounded(65536));
        frame.append(char(x & 0xFF)).append(char(x >> 8)).append(char(n & 0xFF)).append(char((n >> 8) & 0xFF));
        if (n % 3 == 0) // y's low byte makes the sum 5C
            frame[5] = char(quint8(frame.at(5)) + 0x5C - (ZAlgo::getCheckSum(frame.constData(), frame.size()) & 0xFF));
        frame = withSum(frame);
        if (dice < 4)
            frame.back() = char(frame.back() ^ 0x21); // a failed checksum
        else
            ++stream.goodFrames;
        stream.bytes += frame;
    }
    return stream;
}

// kind: 0 realistic mix, 1 small frames, 2 large frames, 3 a repeated header.
Stream makeStream(int kind, int targetBytes)
{
    if (kind == 3)
        return makeRepeatedHeaderStream(targetBytes);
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

// True when the resident memory stayed flat over the rounds. The given
// protocols are the ones registered for reading meanwhile.
bool run(const char* title, int kind, int rounds, const std::vector<BenchProtocol*>& reading)
{
    for (BenchProtocol* protocol : reading)
        protocol->setIsUsingForRead(true);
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
    for (BenchProtocol* protocol : reading)
        protocol->setIsUsingForRead(false);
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
    protocols.emplace_back(new BenchProtocol("node_small", QByteArray("\x55\x04", 2), 2, 10, 10));
    protocols.emplace_back(new BenchProtocol("tag", QByteArray("\x55\x01", 2), 0, 128, 128));
    protocols.emplace_back(new BenchProtocol("node_blocks", QByteArray("\x55\x05", 2), 2, 10, 10));
    protocols.emplace_back(new BenchProtocol("system", QByteArray("\x52\x00", 2), 0, 32, 32));
    protocols.emplace_back(new BenchProtocol("sentence", QByteArray("$GP"), 0, 0, 10, QByteArray("\r\n")));
    std::vector<BenchProtocol*> builtIn;
    for (auto& protocol : protocols)
        builtIn.push_back(protocol.get());
    // As a customized protocol has it: a length field's value is taken as it
    // stands, and no frame is shorter than the items.
    protocols.emplace_back(new BenchProtocol("repeated_header", QByteArray("\x5c\x5c", 2), 1, 8, 0));
    BenchProtocol* const repeated = protocols.back().get();
    repeated->shortestLength_ = 8;

    std::printf("frame extraction, one thread, %zu protocols registered (the last stream: its own one)\n",
                builtIn.size());
    bool met = run("realistic mix", 0, rounds, builtIn);
    met = run("small frames (10-40 bytes)", 1, rounds, builtIn) && met;
    met = run("large frames (128 bytes)", 2, rounds, builtIn) && met;
    met = run("repeated header 5C 5C (8 bytes)", 3, rounds, {repeated}) && met;
    std::printf("goal (resident memory flat over the rounds, within 2 MB) %s\n", met ? "met" : "NOT met");

    delete ProtocolFrameExtraction::me;
    protocols.clear();
    delete ZThreadManager::me;
    return met ? 0 : 1;
}
