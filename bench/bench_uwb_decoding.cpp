// Throughput of the UWB decoding road on one core: node frame 2 with ten
// ranged nodes, cut into chunks of random size as the serial port hands them
// over, through the frame extraction, the processor's hand-over and the
// decoder, which publishes every value into a model (line, 2-D scatter, 3-D
// scatter and attitude resources) and queues its record. The record queue is
// emptied every 400 frames or so, as the data window's refresh would. Everything
// runs in this thread; the figure covers all of it.
// Optional first argument: the rounds (default 5); second: frames a round
// (default 200000).
#include "ModelView/Model/modelmanager.h"
#include "ModelView/View/currentmodelmanager.h"
#include "common/zthreadmanager.h"
#include "device_link/protocol/protocoldataprocessor.h"
#include "device_link/protocol/protocolframeextraction.h"
#include "products/pellaron/protocols/protocolnodeframe2.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QtMath>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

class Writer
{
public:
    void u8(int v) { bytes.append(char(quint8(v))); }
    void u16(int v) { u8(v), u8(v >> 8); }
    void i24(qint32 v) { u8(v), u8(v >> 8), u8(v >> 16); }
    void u32(quint32 v) { u16(int(v & 0xFFFF)), u16(int(v >> 16)); }
    void f32(float f)
    {
        quint32 bits;
        std::memcpy(&bits, &f, 4);
        u32(bits);
    }
    QByteArray bytes;
};

// One node frame 2 of a tag moving on a circle, ranging ten anchors.
QByteArray frame(int index)
{
    Writer w;
    const int nodes = 10;
    w.u8(0x55), w.u8(0x04), w.u16(120 + 13 * nodes), w.u16(0), w.u32(quint32(index) * 10);
    w.u8(5), w.u8(6), w.u8(7);
    const double phase = index * 0.01;
    w.i24(qint32(5000 * qCos(phase))), w.i24(qint32(5000 * qSin(phase))), w.i24(1200);
    w.i24(qint32(-500 * qSin(phase))), w.i24(qint32(500 * qCos(phase))), w.i24(0);
    for (int i = 0; i < 3; ++i)
        w.i24(i);
    for (int i = 0; i < 9; ++i)
        w.f32(float(0.01 * (index % 100) + i));
    for (int i = 0; i < 3; ++i)
        w.u16(int(phase * 100) % 36000 - 18000 + i);
    for (int i = 0; i < 5; ++i)
        w.f32(float(qCos(phase + i)));
    w.u32(quint32(index)), w.f32(0), w.f32(0), w.u16(3), w.u16(3300 + index % 100), w.u8(nodes);
    for (int n = 0; n < nodes; ++n) {
        w.u8(n % 2), w.u8(n), w.i24(3000 + (index * 7 + n * 13) % 4000), w.u8(160 + n), w.u8(150 + n);
        for (int i = 0; i < 6; ++i)
            w.u8(0);
    }
    quint32 sum = 0;
    for (const char c : qAsConst(w.bytes))
        sum += quint8(c);
    w.u8(int(sum & 0xFF));
    return w.bytes;
}

constexpr double kGoalFramesPerSecond = 100000;

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("ZarvolinBench"));
    QSettings::setDefaultFormat(QSettings::IniFormat);
    const int rounds = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 5;
    const int framesPerRound = argc > 2 ? qMax(1000, QByteArray(argv[2]).toInt()) : 200000;

    ZThreadManager::createInstance(); // made, not started: everything runs in this thread
    ProtocolFrameExtraction* extraction = ProtocolFrameExtraction::createInstance(nullptr);
    ProtocolDataProcessor* processor = ProtocolDataProcessor::me;
    auto* model = new ModelManager(home.filePath(QStringLiteral("layout.ini")),
                                   {ResourceType::Data, ResourceType::Line, ResourceType::Scatter,
                                    ResourceType::Attitude, ResourceType::Scatter3D});
    model->load();
    setCurrentModelManagerProvider([model] { return model; });
    Pellaron::ProtocolNodeFrame2* decoder = Pellaron::ProtocolNodeFrame2::createInstance(nullptr);
    decoder->setIsUsingForRead(true);

    // A second of distinct frames, repeated, in chunks of 1 to 4096 bytes.
    QByteArray stream;
    for (int i = 0; i < 2000; ++i)
        stream += frame(i);
    const int frameSize = frame(0).size();
    QRandomGenerator random(11);
    std::vector<QByteArray> chunks;
    for (int at = 0; at < stream.size();) {
        const int size = int(random.bounded(1, 4097));
        chunks.push_back(stream.mid(at, size));
        at += size;
    }

    std::printf("UWB decoding on one core: node frame 2, %d bytes, 10 nodes; extraction + decoding + publishing "
                "into the model\n",
                frameSize);
    const double lineFrames = 3500000.0 / 10 / frameSize;
    long long decoded = 0;
    double best = 0;
    for (int round = 0; round < rounds; ++round) {
        decoded = 0;
        long long taken = 0;
        QElapsedTimer clock;
        clock.start();
        while (decoded < framesPerRound) {
            int count = 0;
            for (const QByteArray& chunk : chunks) {
                extraction->appendNewData(chunk);
                extraction->handleData();
                processor->handleData();
                if (++count % 50 == 0) // about 400 frames
                    taken += decoder->takeAllDatas().size();
            }
            decoded += 2000;
        }
        const qint64 ns = clock.nsecsElapsed();
        const double rate = decoded / (double(ns) / 1e9);
        best = qMax(best, rate);
        std::printf("  round %d: %9.0f frames/s  %6.2f us/frame  (%lld frames, %lld records taken)\n", round + 1,
                    rate, double(ns) / 1000.0 / decoded, decoded, taken);
    }
    std::printf("best %.0f frames/s = %.0f times the %.0f frames/s a 3.5 Mbaud line carries (goal: 100000 "
                "frames/s)\n",
                best, best / lineFrames, lineFrames);
    const bool met = best >= kGoalFramesPerSecond;
    std::printf("goal (%.0f frames/s) %s\n", kGoalFramesPerSecond, met ? "met" : "NOT met");

    setCurrentModelManagerProvider(nullptr);
    delete ProtocolFrameExtraction::me;
    delete decoder;
    delete model;
    delete ZThreadManager::me;
    return met ? 0 : 1;
}
