// Replay throughput at the highest speed (ratio 100): a recording of a
// realistic serial stream (node, tag and system frames with garbage between
// them, cut into chunks of 1 to 512 bytes, one chunk a millisecond, so every
// wait at ratio 100 is below a millisecond) is opened (header, index and data
// checked, sections copied to the scratch files) and played through the
// frame extraction (thread 2) and the frame processing (thread 3) into
// decoders that count what they get. Prints the opening time and, per round,
// the MB/s and frames/s from the first chunk to the last frame decoded (the
// end of the replay), beside the time the speed asks for: the replay keeps
// to its speed, so it takes no less, and takes more only where the pipeline
// cannot keep up.
// Goal: every round delivers every frame of the recording.
// Arguments: the recording size in MB (default 64), the rounds (default 3).
#include "common/zalgo.h"
#include "common/zpathlocal.h"
#include "common/zthreadmanager.h"
#include "device_link/protocol/protocolbase.h"
#include "device_link/protocol/protocolframeextraction.h"
#include "device_link/recording/recordingfileheader.h"
#include "device_link/recording/replaycharger.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Stands in for a real decoder. The counters are static, so the four decoders add to one total
// that main can compare with the number of frames written.
class CountingProtocol : public ProtocolBase
{
public:
    // For a self-described frame, length is the smallest one accepted and the starting value;
    // otherwise it is the fixed size of the whole frame, header and checksum included.
    CountingProtocol(const char* name, const QByteArray& header, bool selfDescribed, int length)
        : ProtocolBase(QString::fromLatin1(name))
        , selfDescribed_(selfDescribed)
    {
        header_ = header;
        length_ = length;
        minLength_ = length;
    }
    // Withdraws here, not in the base destructor, because by then selfDescribed_ and the overrides
    // below are already gone.
    ~CountingProtocol() override { withdrawFromReading(); }

    bool updateLength(const char* data, unsigned long available) override
    {
        if (!selfDescribed_)
            return true;
        // The length field sits in bytes 2 and 3, so nothing can be measured before four bytes are
        // there.
        if (available < 4)
            return false;
        // Low byte first; the quint8 casts keep bytes above 0x7F from turning negative. Bytes 58
        // 02 give 88 + 2 * 256 = 600.
        const int measured = quint8(data[2]) | (quint8(data[3]) << 8);
        // A value below the minimum leaves length_ as it was.
        if (measured >= minLength_)
            length_ = measured;
        return true;
    }

    // A decoder's typical work: walk the frame once.
    void handleData(const QByteArray& frame) override
    {
        quint32 sum = 0;
        for (const char c : frame)
            sum += quint8(c);
        // Storing the sum gives the walk a result, so the loop is not dead code. Relaxed order is
        // enough, as no other data is handed over through these counters.
        checksum.fetch_add(sum, std::memory_order_relaxed);
        delivered.fetch_add(1, std::memory_order_relaxed);
    }

    static std::atomic<long long> delivered;
    static std::atomic<quint64> checksum;

private:
    bool selfDescribed_;
};

std::atomic<long long> CountingProtocol::delivered{0};
std::atomic<quint64> CountingProtocol::checksum{0};

QByteArray withSum(QByteArray bytes)
{
    // Adds one byte, the low eight bits of the sum over everything before it; callers count that
    // byte in the frame length.
    bytes.append(char(ZAlgo::getCheckSum(bytes.constData(), bytes.size()) & 0xFF));
    return bytes;
}

// Leaves out 0x55 and 0x52, the first bytes of the four headers, so garbage made here cannot begin
// a header and upset the expected frame count.
QByteArray randomBytes(QRandomGenerator& random, int count)
{
    QByteArray bytes(count, '\0');
    for (char& c : bytes) {
        do
            c = char(random.bounded(256));
        while (c == '\x55' || c == '\x52');
    }
    return bytes;
}

struct Recording
{
    QString path;
    qint64 dataBytes = 0; // chunk bytes, what goes through the pipeline
    // Also the recorded time in milliseconds, as each chunk takes one.
    qint64 chunks = 0;
    long long frames = 0;
};

Recording makeRecording(const QString& path, qint64 targetBytes)
{
    // The fixed seed gives the same stream for the same size, which keeps runs comparable.
    QRandomGenerator random(42);
    QByteArray stream;
    Recording recording;
    recording.path = path;
    // The loop stops at the first size that reaches the target, so it overshoots by less than one
    // frame of at most 600 bytes, and the reserve covers that. The sum must fit an int.
    stream.reserve(int(targetBytes + 4096));
    while (stream.size() < targetBytes) {
        // Out of 100: 3 garbage, 47 small node frames, 30 tag frames, 12 large node frames and 8
        // system frames. Garbage skips the frame count through continue.
        const int dice = int(random.bounded(100));
        if (dice < 3) {
            stream += randomBytes(random, int(random.bounded(1, 64)));
            continue;
        }
        if (dice < 50) {
            const int length = int(random.bounded(10, 41));
            QByteArray head("\x55\x04", 2);
            head.append(char(length & 0xFF)).append(char(length >> 8));
            // The 5 bytes taken off are header (2), length field (2) and checksum (1): a length of
            // 40 gets 35 random bytes.
            stream += withSum(head + randomBytes(random, length - 5));
        } else if (dice < 80) {
            // 2 + 125 + 1 = 128 bytes, the fixed length main gives the tag decoder.
            stream += withSum(QByteArray("\x55\x01", 2) + randomBytes(random, 125));
        } else if (dice < 92) {
            const int length = int(random.bounded(40, 601));
            QByteArray head("\x55\x05", 2);
            head.append(char(length & 0xFF)).append(char(length >> 8));
            stream += withSum(head + randomBytes(random, length - 5));
        } else {
            // The explicit size 2 keeps the zero byte, which would otherwise end the literal. 2 +
            // 29 + 1 = 32 bytes.
            stream += withSum(QByteArray("\x52\x00", 2) + randomBytes(random, 29));
        }
        ++recording.frames;
    }

    QByteArray index;
    QByteArray data;
    {
        QDataStream indexOut(&index, QIODevice::WriteOnly);
        QDataStream dataOut(&data, QIODevice::WriteOnly);
        indexOut.setByteOrder(QDataStream::LittleEndian);
        dataOut.setByteOrder(QDataStream::LittleEndian);
        qint64 ms = 0;
        for (int at = 0; at < stream.size(); ++ms) {
            const int size = int(random.bounded(1, 513));
            // mid() clips at the end of the stream, so the last chunk may be shorter than size;
            // advancing by the chunk's real size ends the loop exactly there.
            const QByteArray chunk = stream.mid(at, size);
            // Written before the chunk, while data.size() is still the chunk's offset. QDataStream
            // puts a 4-byte length before the bytes, so after a first chunk of 100 bytes the
            // second entry is (1, 104).
            indexOut << ms << qint64(data.size());
            dataOut << chunk;
            at += chunk.size();
            ++recording.chunks;
        }
        RecordingFileHeader header;
        // ms has already moved past the last chunk: three chunks at 0, 1 and 2 leave it at 3, a
        // duration of 2.
        header.durationMs = ms - 1;
        // Counts chunks, not the protocol frames in recording.frames.
        header.frameCount = recording.chunks;
        header.frameIndexOffset = RecordingFileHeader::kSize;
        header.frameIndexSize = index.size();
        header.dataOffset = RecordingFileHeader::kSize + index.size();
        header.dataSize = data.size();
        header.tagCount = header.tagOffset = header.tagSize = -1;
        header.fileSize = RecordingFileHeader::kSize + index.size() + data.size();
        // Comes after the last field is set, so that the sum is made from the final values.
        header.updateCheckSum();
        // Closed at the end of this block, so the data is written out before main asks for the
        // file's size and replays it.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(header.toBytes()) != RecordingFileHeader::kSize
            || file.write(index) != index.size() || file.write(data) != data.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            std::exit(1);
        }
    }
    recording.dataBytes = stream.size();
    return recording;
}

// Serves events of this thread until done() or the time runs out.
template <typename Done>
bool waitFor(Done done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        // replayFinished is delivered to this thread through its event loop; without this call the
        // finished counter in main would not move.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        // Leaves the processor to the pipeline threads; the polling step also limits how exactly
        // the end of a round is seen.
        QThread::usleep(200);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Text that is not a number becomes 0 and then 1, not the default.
    const qint64 megabytes = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 64;
    const int rounds = argc > 2 ? qMax(1, QByteArray(argv[2]).toInt()) : 3;

    QTemporaryDir folder;
    ZPathLocal::kTemp = folder.path();
    const Recording recording = makeRecording(folder.filePath(QStringLiteral("bench.dat")), megabytes * 1000 * 1000);
    std::printf("recording: %.1f MB of chunks (%.1f MB file), %lld chunks, %lld frames, %.1f s recorded\n",
                double(recording.dataBytes) / 1e6, double(QFileInfo(recording.path).size()) / 1e6, recording.chunks,
                recording.frames, double(recording.chunks) / 1000.0);

    ZThreadManager* threads = ZThreadManager::createInstance();
    ProtocolFrameExtraction* extraction = ProtocolFrameExtraction::createInstance(nullptr);
    ZThreadManager::moveObjectToThread(extraction, ZThreadManager::kThreadFrameExtraction);
    auto* replayer = new ReplayCharger(nullptr);
    ZThreadManager::moveObjectToThread(replayer, ZThreadManager::kThreadRecordReplay);
    threads->startAll();
    extraction->isEnabled_ = true;

    std::vector<std::unique_ptr<CountingProtocol>> protocols;
    protocols.emplace_back(new CountingProtocol("node_small", QByteArray("\x55\x04", 2), true, 10));
    protocols.emplace_back(new CountingProtocol("tag", QByteArray("\x55\x01", 2), false, 128));
    protocols.emplace_back(new CountingProtocol("node_blocks", QByteArray("\x55\x05", 2), true, 10));
    protocols.emplace_back(new CountingProtocol("system", QByteArray("\x52\x00", 2), false, 32));
    for (auto& protocol : protocols)
        protocol->setIsUsingForRead(true);

    std::atomic<int> finished{0};
    // With app as context the lambda runs in the main thread. The count goes on over all rounds.
    QObject::connect(replayer, &ReplayCharger::replayFinished, &app, [&finished] { ++finished; });
    replayer->setPlayRatio(ReplayCharger::kMaxRatio);

    QElapsedTimer clock;
    clock.start();
    if (!replayer->startReplay(recording.path)) {
        std::fprintf(stderr, "replay refused: %s\n", qPrintable(replayer->errorString()));
        return 1;
    }
    const double openSeconds = double(clock.nsecsElapsed()) / 1e9;
    std::printf("open (read, check, copy): %.3f s, %.1f MB/s of file\n", openSeconds,
                double(QFileInfo(recording.path).size()) / 1e6 / openSeconds);

    bool met = true;
    for (int round = 0; round < rounds; ++round) {
        CountingProtocol::delivered = 0;
        // Taken before the start, so a finish that comes early still counts: round 3 begins at 2
        // and waits for 3.
        const int before = finished.load();
        clock.start();
        replayer->setStatus(true);
        // Both conditions are needed, since the replayer can finish while its last frames are
        // still on their way through the other threads.
        const bool done = waitFor(
            [&] { return finished.load() > before && CountingProtocol::delivered.load() >= recording.frames; },
            600000);
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        // The time asked for is chunks / 1000 / 100: 64 MB in chunks of about 256 bytes is some
        // 250 s recorded, so about 2.5 s.
        std::printf("  round %d at ratio 100: %8.1f MB/s %10.0f frames/s  (%.3f s of the %.3f s the speed asks, "
                    "%lld of %lld frames%s)\n",
                    round + 1, double(recording.dataBytes) / 1e6 / seconds,
                    double(CountingProtocol::delivered.load()) / seconds, seconds,
                    double(recording.chunks) / 1000.0 / ReplayCharger::kMaxRatio, CountingProtocol::delivered.load(),
                    recording.frames, done ? "" : ", TIMED OUT");
        // The wait accepts surplus frames, but this equality does not. One failed round keeps met
        // false, while the remaining rounds still run.
        met = met && done && CountingProtocol::delivered.load() == recording.frames;
    }
    std::printf("goal (every frame delivered in every round) %s\n", met ? "met" : "NOT met");

    // Taken down from the source onwards: replay, extraction, threads, and only then the decoders
    // they were feeding.
    replayer->finishReplay();
    extraction->isEnabled_ = false;
    threads->quitAll();
    protocols.clear();
    delete threads;
    return met ? 0 : 1;
}
