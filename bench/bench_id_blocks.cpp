// Id-tagged blocks of a customized protocol under a stream of random ids:
// a group (uint8 count, uint32 ids, each block a uint16/1000 line and an
// int16 value) whose frames carry 8 blocks of ids drawn from the whole
// 32-bit range. The protocol decodes on this thread and its view is
// refreshed every 100 ms of the run, as the data window's refresh would
// (tiles, lights, labels; offscreen), and after every 900 frames, so that
// the frames kept for the window stay below their bound. Printed every 10 s: frames decoded,
// blocks kept, resident memory and heap in use; they stay flat once the
// item's limit of blocks is reached. Then the decoding rate of the same
// frames when their ids are among the kept ones.
//
// Goal: resident memory and heap in use within 2 MB from 10 s on, and no
// more blocks kept than the item's limit.
//
// Arguments: seconds of the random-id run (default 60).
#include "ModelView/Model/modelmanager.h"
#include "ModelView/View/currentmodelmanager.h"
#include "customize_protocol/generalprotocol.h"
#include "customize_protocol/groupitem.h"
#include "customize_protocol/rootitem.h"
#include "benchstats.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace CustomizeProtocol;

namespace {

const char kDescription[] = R"({"name":"BenchGroup","block":[
    {"use":"frame_header","hex":"A5 5A"},
    {"use":"frame_length","data_type":"uint16_t"},
    {"use":"group","block_count":{"data_type":"uint8_t"},"block_id":{"data_type":"uint32_t"},
     "block":[{"use":"line","name":"d","data_type":"uint16_t/1000"},{"use":"value","name":"t","data_type":"int16_t"}]},
    {"use":"frame_tail","check_type":"sum","bytes":1}]})";

constexpr int kBlocksPerFrame = 8;

// A frame of 8 blocks with these ids.
QByteArray frame(const quint32* ids, quint16 value)
{
    QByteArray bytes = QByteArray::fromHex("a55a0000");
    bytes.append(char(kBlocksPerFrame));
    for (int i = 0; i < kBlocksPerFrame; ++i) {
        bytes.append(reinterpret_cast<const char*>(&ids[i]), 4);
        bytes.append(reinterpret_cast<const char*>(&value), 2).append(char(i)).append(char(0));
    }
    const int size = bytes.size() + 1;
    bytes[2] = char(size & 0xFF);
    bytes[3] = char(size >> 8);
    quint8 sum = 0;
    for (char byte : bytes)
        sum = quint8(sum + quint8(byte));
    return bytes.append(char(sum));
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    qputenv("QT_LOGGING_RULES", "default.info=false");
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("ZarvolinBench"));
    QSettings::setDefaultFormat(QSettings::IniFormat);
    const int seconds = argc > 1 ? qMax(10, QByteArray(argv[1]).toInt()) : 60;

    auto* model = new ModelManager(home.filePath(QStringLiteral("layout.ini")),
                                   {ResourceType::Data, ResourceType::Line});
    model->load();
    setCurrentModelManagerProvider([model] { return model; });
    auto protocol = std::make_unique<GeneralProtocol>(Json::parse(kDescription), nullptr);
    auto* group = dynamic_cast<GroupItem*>(protocol->rootItem()->items().value(2));

    QRandomGenerator random(34);
    std::printf("Random 32-bit ids: %d blocks a frame (%d bytes), view refreshed every 100 ms\n", kBlocksPerFrame,
                int(frame(std::vector<quint32>(kBlocksPerFrame).data(), 0).size()));
    std::printf("  %5s %14s %8s %12s %12s\n", "s", "frames", "blocks", "resident MB", "heap MB");
    long long decoded = 0;
    long firstRss = 0, firstHeap = 0, lastRss = 0, lastHeap = 0;
    quint32 ids[kBlocksPerFrame];
    QElapsedTimer clock;
    clock.start();
    qint64 nextRefresh = 100;
    for (int mark = 0; mark <= seconds; mark += 10) {
        while (clock.elapsed() < mark * 1000LL) {
            for (quint32& id : ids)
                id = random.generate();
            protocol->updateData(frame(ids, quint16(decoded)));
            ++decoded;
            if (clock.elapsed() >= nextRefresh || decoded % 900 == 0) {
                protocol->updateGuiFromReceived();
                QCoreApplication::processEvents();
                nextRefresh = clock.elapsed() + 100;
            }
        }
        lastRss = BenchStats::residentKb();
        lastHeap = BenchStats::heapInUseKb();
        if (mark == 10) {
            firstRss = lastRss;
            firstHeap = lastHeap;
        }
        std::printf("  %5d %14lld %8d %12.1f %12.1f\n", mark, decoded, int(group->blocks().size()),
                    lastRss / 1024.0, lastHeap / 1024.0);
        std::fflush(stdout);
    }
    std::printf("from 10 s to %d s: resident %+.1f MB, heap %+.1f MB; blocks kept %d (limit %d)\n", seconds,
                (lastRss - firstRss) / 1024.0, (lastHeap - firstHeap) / 1024.0, int(group->blocks().size()),
                IdBlockContainerItem::kBlocksLimit);
    const bool met = std::abs(lastRss - firstRss) <= 2048 && std::abs(lastHeap - firstHeap) <= 2048
        && int(group->blocks().size()) <= IdBlockContainerItem::kBlocksLimit;
    std::printf("goal (memory flat within 2 MB, blocks within their limit) %s\n", met ? "met" : "NOT met");

    // Kept ids: the decoding rate of group frames.
    const QList<int> kept = group->blocks().keys();
    std::vector<QByteArray> frames;
    for (int f = 0; f < 256; ++f) {
        for (int i = 0; i < kBlocksPerFrame; ++i)
            ids[i] = quint32(kept.at((f * kBlocksPerFrame + i) % kept.size()));
        frames.push_back(frame(ids, quint16(f)));
    }
    const long long total = 500000;
    clock.restart();
    for (long long i = 0; i < total; ++i) {
        protocol->updateData(frames[size_t(i % 256)]);
        if (i % 900 == 0) {
            protocol->updateGuiFromReceived();
            QCoreApplication::processEvents();
        }
    }
    const double rate = total / (double(clock.nsecsElapsed()) / 1e9);
    std::printf("kept ids: %.0f frames/s, %.0f blocks/s (%.3f us/frame)\n", rate, rate * kBlocksPerFrame,
                1e6 / rate);

    protocol.reset();
    setCurrentModelManagerProvider(nullptr);
    delete model;
    return met ? 0 : 1;
}
