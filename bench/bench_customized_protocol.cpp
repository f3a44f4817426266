// Throughput of a customized protocol on one core: a 9-byte frame (header
// AA 55, uint16 length, a scaled int16 line, a status flag byte, a CRC-16
// tail) cut into chunks of random size as the serial port hands them over,
// through the frame extraction, the processor's hand-over and the protocol's
// decoding, which publishes into a model. The protocol's window is never
// shown, so its frames pile up to their bound. Everything runs in this
// thread; the figure covers all of it. Then the same stream for a while with
// the resident memory and the heap in use printed every 10 s: they stay flat.
// Every frame must pass its check and decode: the bench fails otherwise.
//
// Arguments: rounds (default 5), frames a round (default 2000000), seconds
// of the memory run (default 60).
#include "ModelView/Model/modelmanager.h"
#include "ModelView/View/currentmodelmanager.h"
#include "common/zalgo.h"
#include "common/zthreadmanager.h"
#include "customize_protocol/generalprotocol.h"
#include "device_link/protocol/protocoldataprocessor.h"
#include "device_link/protocol/protocolframeextraction.h"
#include "benchstats.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

using namespace CustomizeProtocol;

namespace {

const char kFullDescription[] = R"({"name":"BenchSensor","block":[
    {"use":"frame_header","hex":"AA 55"},
    {"use":"frame_length","data_type":"uint16_t"},
    {"use":"line","name":"v","data_type":"int16_t/100"},
    {"use":"flag","name":"status","bit_field":[{"name":"power","bits":1,"elements":["off","on"]},{"bits":2},
                                               {"name":"mode","bits":3,"elements":["idle=2","run","fault=7"]}]},
    {"use":"frame_tail","check_type":"crc","bytes":2,"polynomial":"4129","initial_value":"65535",
     "final_xor":"0","reflect_input":true,"reflect_output":true}]})";

// Frame i: a slow sine in hundredths, the status byte, CRC-16/MCRF4XX low
// byte first.
QByteArray frame(int index)
{
    QByteArray bytes = QByteArray::fromHex("aa550900");
    const auto value = qint16((index * 37) % 20000 - 10000);
    bytes.append(char(value & 0xFF)).append(char((value >> 8) & 0xFF));
    bytes.append(char(index % 3 == 0 ? 0x19 : 0x11));
    const quint16 crc = ZAlgo::getCRC16CheckSum(reinterpret_cast<const quint8*>(bytes.constData()),
                                                quint32(bytes.size()), 0xFFFF);
    bytes.append(char(crc & 0xFF)).append(char(crc >> 8));
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    qputenv("QT_LOGGING_RULES", "default.info=false");
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("ZarvolinBench"));
    QSettings::setDefaultFormat(QSettings::IniFormat);
    const int rounds = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 5;
    const long long framesPerRound = argc > 2 ? qMax(10000LL, QByteArray(argv[2]).toLongLong()) : 2000000LL;
    const int soakSeconds = argc > 3 ? qMax(0, QByteArray(argv[3]).toInt()) : 60;

    ZThreadManager::createInstance(); // made, not started: everything runs in this thread
    ProtocolFrameExtraction* extraction = ProtocolFrameExtraction::createInstance(nullptr);
    ProtocolDataProcessor* processor = ProtocolDataProcessor::me;
    auto* model = new ModelManager(home.filePath(QStringLiteral("layout.ini")),
                                   {ResourceType::Data, ResourceType::Line});
    model->load();
    setCurrentModelManagerProvider([model] { return model; });
    auto protocol = std::make_unique<GeneralProtocol>(Json::parse(kFullDescription), nullptr);
    protocol->setIsUsingForRead(true);

    // Distinct frames, repeated, in chunks of 1 to 4096 bytes.
    constexpr int kDistinctFrames = 4000;
    QByteArray stream;
    for (int i = 0; i < kDistinctFrames; ++i)
        stream += frame(i);
    QRandomGenerator random(7);
    std::vector<QByteArray> chunks;
    for (int at = 0; at < stream.size();) {
        const int size = int(random.bounded(1, 4097));
        chunks.push_back(stream.mid(at, size));
        at += size;
    }
    const auto pass = [&] {
        for (const QByteArray& chunk : chunks) {
            extraction->appendNewData(chunk);
            extraction->handleData();
            processor->handleData();
        }
    };

    // The frames pass their check and decode (the last one shown here).
    pass();
    const QHash<QString, QVariant> last = protocol->values();
    if (protocol->receivedFrameCount() != GeneralProtocol::kReceivedFramesLimit ||
        last.value(QStringLiteral("v")).toString() != QStringLiteral("    -20.37") ||
        last.value(QStringLiteral("power")).toString() != QStringLiteral("on") ||
        last.value(QStringLiteral("mode")).toString() != QStringLiteral("run")) {
        std::printf("FAILED: the frames did not decode (%d kept, v '%s', power '%s', mode '%s')\n",
                    protocol->receivedFrameCount(), qPrintable(last.value(QStringLiteral("v")).toString()),
                    qPrintable(last.value(QStringLiteral("power")).toString()),
                    qPrintable(last.value(QStringLiteral("mode")).toString()));
        return 1;
    }

    std::printf("Customized protocol on one core: %d-byte frames (header, uint16 length, int16/100 line, flag "
                "byte, CRC-16); extraction + decoding + publishing into the model, window hidden\n",
                frame(0).size());
    double best = 0;
    for (int round = 0; round < rounds; ++round) {
        long long decoded = 0;
        QElapsedTimer clock;
        clock.start();
        while (decoded < framesPerRound) {
            pass();
            decoded += kDistinctFrames;
        }
        const qint64 ns = clock.nsecsElapsed();
        const double rate = decoded / (double(ns) / 1e9);
        best = qMax(best, rate);
        std::printf("  round %d: %10.0f frames/s  %6.3f us/frame  (%lld frames)\n", round + 1, rate,
                    double(ns) / 1000.0 / decoded, decoded);
    }
    std::printf("best %.0f frames/s (goal 1000000, stretch 2000000); frames kept for the hidden window: %d\n", best,
                protocol->receivedFrameCount());

    if (soakSeconds > 0) {
        std::printf("streaming for %d s, window hidden:\n", soakSeconds);
        std::printf("  %5s %12s %12s %14s\n", "s", "resident MB", "heap MB", "frames");
        long long decoded = 0;
        long firstRss = 0, firstHeap = 0, lastRss = 0, lastHeap = 0;
        QElapsedTimer clock;
        clock.start();
        for (int mark = 0; mark <= soakSeconds; mark += 10) {
            while (clock.elapsed() < mark * 1000LL) {
                pass();
                decoded += kDistinctFrames;
            }
            lastRss = BenchStats::residentKb();
            lastHeap = BenchStats::heapInUseKb();
            if (mark == 10 || (mark == 0 && soakSeconds < 10)) {
                firstRss = lastRss;
                firstHeap = lastHeap;
            }
            std::printf("  %5d %12.1f %12.1f %14lld\n", mark, lastRss / 1024.0, lastHeap / 1024.0, decoded);
            std::fflush(stdout);
        }
        std::printf("from 10 s to %d s: resident %+.1f MB, heap %+.1f MB\n", soakSeconds,
                    (lastRss - firstRss) / 1024.0, (lastHeap - firstHeap) / 1024.0);
    }

    protocol->setIsUsingForRead(false);
    protocol.reset();
    setCurrentModelManagerProvider(nullptr);
    delete ProtocolFrameExtraction::me;
    delete model;
    delete ZThreadManager::me;
    return 0;
}
