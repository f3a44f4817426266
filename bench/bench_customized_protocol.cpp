// Throughput of a customized protocol on one core: a 9-byte frame (header
// AA 55, uint16 length, a scaled int16 line, a status flag byte, a CRC-16
// tail) cut into chunks of random size as the serial port hands them over,
// through the frame extraction, the processor's hand-over and the protocol's
// decoding, which publishes into a model. The protocol's window is never
// shown, so its frames pile up to their bound. Everything runs in this
// thread; the figure covers all of it. The same protocol with 0, 1 and 5
// line scripts (each doubles the line's value and publishes it), and the
// cost of one script call from the difference. Then the one-script stream
// for a while with the resident memory and the heap in use printed every
// 10 s: they stay flat. Every frame must pass its check and decode, and
// every script publish: the bench fails otherwise.
//
// Goals: 1000000 frames/s without a script, 250000 with one; resident
// memory and heap in use within 2 MB from 10 s on.
//
// Arguments: rounds (default 5), frames a round (default 2000000), seconds
// of the memory run (default 60).
#include "ModelView/Model/modelmanager.h"
#include "ModelView/View/currentmodelmanager.h"
#include "common/zalgo.h"
#include "common/zthreadmanager.h"
#include "ModelView/Model/Resource/baseresourcemodel.h"
#include "ModelView/Model/Resource/dataresourceitem.h"
#include "ModelView/Model/Resource/datawidgetbasefactory.h"
#include "ModelView/Model/Resource/lineresourceitem.h"
#include "ModelView/View/Resource/datawidgetbase.h"
#include "customize_protocol/generalprotocol.h"
#include "customize_protocol/scriptbase.h"
#include "device_link/protocol/protocoldataprocessor.h"
#include "device_link/protocol/protocolframeextraction.h"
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

const char kFullDescription[] = R"({"name":"BenchSensor","block":[
    {"use":"frame_header","hex":"AA 55"},
    {"use":"frame_length","data_type":"uint16_t"},
    {"use":"line","name":"v","data_type":"int16_t/100"},
    {"use":"flag","name":"status","bit_field":[{"name":"power","bits":1,"elements":["off","on"]},{"bits":2},
                                               {"name":"mode","bits":3,"elements":["idle=2","run","fault=7"]}]},
    {"use":"frame_tail","check_type":"crc","bytes":2,"polynomial":"4129","initial_value":"65535",
     "final_xor":"0","reflect_input":true,"reflect_output":true}]})";

// The description with that many line scripts S1, S2, ..., each publishing
// twice the line's value as "S<i>_d".
Json describedWithScripts(int scripts)
{
    Json description = Json::parse(kFullDescription);
    if (scripts == 0)
        return description;
    Json items = Json::array();
    for (int i = 1; i <= scripts; ++i) {
        items.push_back(Json::parse(QStringLiteral(R"({"use":"line","name":"S%1","function":"function (v) { return v * 2; }",
            "args":{"from_frame_data":["v"]},"outputs":["d"]})")
                                        .arg(i)
                                        .toStdString()));
    }
    description["scripts"] = Json{{"global_properties", nullptr}, {"import", nullptr}, {"items", items}};
    return description;
}

LineResourceItem* lineOf(ModelManager* model, const QString& belong, const QString& name)
{
    for (BaseItem* item : model->resourceModels().value(ResourceType::Line)->items()) {
        auto* line = static_cast<LineResourceItem*>(item);
        if (line->belong() == belong && line->name() == name)
            return line;
    }
    return nullptr;
}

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
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv); // the scripts' panes are widgets of the (hidden) window
    QCoreApplication::setOrganizationName(QStringLiteral("ZarvolinBench"));
    QSettings::setDefaultFormat(QSettings::IniFormat);
    const int rounds = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 5;
    const long long framesPerRound = argc > 2 ? qMax(10000LL, QByteArray(argv[2]).toLongLong()) : 2000000LL;
    const int soakSeconds = argc > 3 ? qMax(0, QByteArray(argv[3]).toInt()) : 60;

    auto* model = new ModelManager(home.filePath(QStringLiteral("layout.ini")),
                                   {ResourceType::Data, ResourceType::Line});
    model->load();
    setCurrentModelManagerProvider([model] { return model; });

    // The protocols with 0, 1 and 5 scripts; the scripts are set up with the
    // window, as the data view makes it. This happens before the thread
    // manager exists, so that the scripts' engines stay in this thread,
    // which calls them: in the program they move to the frame-processing
    // thread, which calls them there.
    struct Run
    {
        int scripts = 0;
        std::unique_ptr<GeneralProtocol> protocol;
        std::unique_ptr<DataWidgetBase> window;
        double best = 0;
    };
    std::vector<Run> runs;
    for (const int scripts : {0, 1, 5}) {
        Run run;
        run.scripts = scripts;
        run.protocol = std::make_unique<GeneralProtocol>(describedWithScripts(scripts), nullptr);
        if (scripts > 0) {
            run.protocol->generateGui();
            auto* data = static_cast<DataResourceItem*>(run.protocol->dataResource());
            run.window.reset(data->widgetFactory()->createWidget(data, nullptr));
            if (run.protocol->scripts().size() != scripts) {
                std::printf("FAILED: %d of %d scripts set up\n", int(run.protocol->scripts().size()), scripts);
                return 1;
            }
        }
        runs.push_back(std::move(run));
    }

    ZThreadManager::createInstance(); // made, not started: everything runs in this thread
    ProtocolFrameExtraction* extraction = ProtocolFrameExtraction::createInstance(nullptr);
    ProtocolDataProcessor* processor = ProtocolDataProcessor::me;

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

    std::printf("Customized protocol on one core: %d-byte frames (header, uint16 length, int16/100 line, flag "
                "byte, CRC-16); extraction + decoding + publishing into the model, window hidden\n",
                frame(0).size());
    for (Run& run : runs) {
        GeneralProtocol* protocol = run.protocol.get();
        protocol->setIsUsingForRead(true);

        // The frames pass their check and decode (the last one shown here),
        // and the scripts publish.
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
        for (int i = 1; i <= run.scripts; ++i) {
            LineResourceItem* line = lineOf(model, QStringLiteral("BenchSensor_script"), QStringLiteral("S%1_d").arg(i));
            if (!line || line->value() != -40.74) {
                std::printf("FAILED: script S%d did not publish (%f)\n", i, line ? line->value() : 0.0);
                return 1;
            }
        }

        std::printf("with %d line script%s:\n", run.scripts, run.scripts == 1 ? "" : "s");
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
            run.best = qMax(run.best, rate);
            std::printf("  round %d: %10.0f frames/s  %6.3f us/frame  (%lld frames)\n", round + 1, rate,
                        double(ns) / 1000.0 / decoded, decoded);
        }
        std::printf("  best %.0f frames/s; frames kept for the hidden window: %d\n", run.best,
                    protocol->receivedFrameCount());
        protocol->setIsUsingForRead(false);
    }
    std::printf("best frames/s: no script %.0f (goal 1000000, stretch 2000000), one script %.0f (goal 250000, "
                "stretch 500000), five scripts %.0f\n",
                runs.at(0).best, runs.at(1).best, runs.at(2).best);
    const double base = 1e6 / runs.at(0).best;
    std::printf("cost of one script call (best rounds): %.3f us with one script, %.3f us each with five\n",
                1e6 / runs.at(1).best - base, (1e6 / runs.at(2).best - base) / 5);

    bool met = runs.at(0).best >= 1000000 && runs.at(1).best >= 250000;
    GeneralProtocol* soaked = runs.at(1).protocol.get();
    if (soakSeconds > 0) {
        soaked->setIsUsingForRead(true);
        std::printf("streaming with one script for %d s, window hidden:\n", soakSeconds);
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
        soaked->setIsUsingForRead(false);
        met = met && std::abs(lastRss - firstRss) <= 2048 && std::abs(lastHeap - firstHeap) <= 2048;
    }
    std::printf("goals (1000000 frames/s without a script, 250000 with one%s) %s\n",
                soakSeconds > 0 ? ", memory flat within 2 MB" : "", met ? "met" : "NOT met");

    runs.clear();
    setCurrentModelManagerProvider(nullptr);
    delete ProtocolFrameExtraction::me;
    delete model;
    delete ZThreadManager::me;
    return met ? 0 : 1;
}
