// Customized protocols on the running frame pipeline: a device on a
// pseudo-terminal streams frames between junk, in chunks of any size; every
// frame is decoded once and reaches the protocol's window intact, cut by its
// length field or, without one, at the length of its items.
#include "../products/pellaron/protocols/uwbtestsupport.h"
#include "customizetestsupport.h"
#include "testenvironment.h"

#include "ModelView/Model/Resource/baseresourcemodel.h"
#include "ModelView/Model/Resource/dataresourceitem.h"
#include "ModelView/Model/Resource/lineresourceitem.h"
#include "ModelView/Model/Resource/datawidgetbasefactory.h"
#include "ModelView/View/Resource/datawidgetbase.h"
#include "common/widgets/plaintexteditwithfile.h"
#include "common/zalgo.h"
#include "customize_protocol/generalprotocol.h"
#include "customize_protocol/scriptbase.h"
#include "customize_protocol/widgetgeneralprotocol.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QtTest>

#include <atomic>
#include <memory>

using namespace CustomizeProtocol;
using CustomizeTest::lineOf;

namespace {

// Random bytes that hold none of the given byte.
QByteArray junk(QRandomGenerator& random, int size, quint8 avoided)
{
    QByteArray bytes;
    while (bytes.size() < size) {
        const auto byte = quint8(random.bounded(256));
        if (byte != avoided)
            bytes.append(char(byte));
    }
    return bytes;
}

// Writes the stream in chunks of 1 to 300 bytes, waiting a little now and
// then so that the chunks reach the program apart.
bool stream(UwbPipeline& pipeline, const QByteArray& bytes, QRandomGenerator& random)
{
    for (int at = 0; at < bytes.size();) {
        const int size = int(random.bounded(1, 301));
        if (!pipeline.send(bytes.mid(at, size)))
            return false;
        at += size;
        if (random.bounded(8) == 0)
            QTest::qWait(1);
    }
    return true;
}

// The frames the protocol's window lists, as hex texts.
QStringList shownFrames(GeneralProtocol* protocol)
{
    auto* data = static_cast<DataResourceItem*>(protocol->dataResource());
    if (!data)
        return {};
    std::unique_ptr<DataWidgetBase> window(data->widgetFactory()->createWidget(data, nullptr));
    window->updateData();
    const QStringList lines =
        static_cast<WidgetGeneralProtocol*>(window.get())->receivedView()->toPlainText().split('\n');
    QStringList frames;
    for (int i = 1; i < lines.size(); i += 2)
        frames << lines.at(i);
    return frames;
}

QString hexText(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex(' '));
}

// A decoder that, for every frame, waits for a function it runs in the GUI
// thread, as a reply that switches the protocol does. What the function
// shows outlives the decoder.
class WaitingDecoder : public ProtocolBase
{
public:
    WaitingDecoder()
        : ProtocolBase("Waiting")
    {
        header_ = QByteArray::fromHex("d77d");
        length_ = 4;
    }
    ~WaitingDecoder() override { withdrawFromReading(); }

    bool verify(const char*) override { return true; }
    void handleData(const QByteArray& frame) override
    {
        entered_ = true;
        const std::shared_ptr<QByteArray> shown = shown_;
        ZThreadManager::runInThread(
            ZThreadManager::kThreadGui, [shown, frame] { *shown = frame; }, ZThreadManager::kRunBlocking);
    }

    std::atomic<bool> entered_{false};
    const std::shared_ptr<QByteArray> shown_ = std::make_shared<QByteArray>();
};

} // namespace

class TestCustomizedStream : public QObject
{
    Q_OBJECT

    std::unique_ptr<UwbPipeline> pipeline_;

private slots:
    void initTestCase()
    {
        pipeline_ = std::make_unique<UwbPipeline>();
        QVERIFY(pipeline_->isOpen());
    }
    void cleanupTestCase() { pipeline_.reset(); }

    void framesCutByTheirLengthField()
    {
        GeneralProtocol protocol(Json::parse(R"({"name":"Streamed","block":[{"use":"frame_header","hex":"AA 55"},
                                    {"use":"frame_length","data_type":"uint16_t"},{"use":"reserved","bytes":4}]})"),
                                 nullptr);
        protocol.setIsUsingForRead(true);
        QRandomGenerator random(31);
        QByteArray bytes;
        QStringList expected;
        for (int i = 0; i < 600; ++i) {
            const int length = int(random.bounded(8, 60)); // at least the items' 8 bytes
            QByteArray frame = QByteArray::fromHex("aa55") + char(length & 0xFF) + char(length >> 8);
            frame += junk(random, length - 4, 0xAA);
            expected << hexText(frame);
            bytes += frame;
            if (i % 7 == 0)
                bytes += junk(random, int(random.bounded(1, 20)), 0xAA);
            if (i % 50 == 0)
                bytes += QByteArray::fromHex("aa550000"); // a length of 0 is no frame
        }
        QVERIFY(stream(*pipeline_, bytes, random));
        QTRY_COMPARE_WITH_TIMEOUT(protocol.receivedFrameCount(), expected.size(), 10000);
        QTest::qWait(50);
        QCOMPARE(shownFrames(&protocol), expected);
        protocol.setIsUsingForRead(false);
    }

    void framesCutAtTheItemsLengthWithoutLengthField()
    {
        GeneralProtocol protocol(Json::parse(R"({"name":"Fixed","block":[{"use":"frame_header","hex":"C33C"},
                                    {"use":"reserved","bytes":6}]})"),
                                 nullptr);
        protocol.setIsUsingForRead(true);
        QCOMPARE(protocol.length(), 8);
        QRandomGenerator random(32);
        QByteArray bytes;
        QStringList expected;
        for (int i = 0; i < 400; ++i) {
            QByteArray frame = QByteArray::fromHex("c33c") + junk(random, 6, 0xC3);
            if (i % 10 == 0)
                frame.replace(3, 2, QByteArray::fromHex("c33c")); // a header inside a frame is no frame start
            expected << hexText(frame);
            bytes += frame;
            if (i % 9 == 0)
                bytes += junk(random, int(random.bounded(1, 5)), 0xC3);
        }
        QVERIFY(stream(*pipeline_, bytes, random));
        QTRY_COMPARE_WITH_TIMEOUT(protocol.receivedFrameCount(), expected.size(), 10000);
        QTest::qWait(50);
        QCOMPARE(shownFrames(&protocol), expected);
        protocol.setIsUsingForRead(false);
    }

    // Frames with a CRC-16 tail (CRC-16/MCRF4XX, made here by the program's
    // own table-driven CRC): the good ones are decoded into their values,
    // the ones with a damaged byte never reach the decoding.
    void framesCheckedByTheirCrc()
    {
        GeneralProtocol protocol(Json::parse(R"({"name":"Checked","block":[{"use":"frame_header","hex":"AA 55"},
            {"use":"frame_length","data_type":"uint16_t"},{"use":"line","name":"v","data_type":"int16_t/100"},
            {"use":"flag","bit_field":[{"name":"power","bits":1,"elements":["off","on"]},{"bits":2},
                                       {"name":"mode","bits":3,"elements":["idle=2","run","fault=7"]}]},
            {"use":"frame_tail","check_type":"crc","bytes":2,"polynomial":"0x1021","initial_value":"65535",
             "final_xor":"0","reflect_input":true,"reflect_output":true}]})"),
                                 nullptr);
        protocol.setIsUsingForRead(true);
        QRandomGenerator random(33);
        QByteArray bytes;
        QStringList expected;
        for (int i = 0; i < 500; ++i) {
            const auto value = qint16(i * 37 - 9000);
            QByteArray frame = QByteArray::fromHex("aa550900") + char(value & 0xFF) + char((value >> 8) & 0xFF) +
                               char(i % 2 ? 0x19 : 0x39);
            const quint16 crc = ZAlgo::getCRC16CheckSum(reinterpret_cast<const quint8*>(frame.constData()),
                                                        quint32(frame.size()), 0xFFFF);
            frame += char(crc & 0xFF);
            frame += char(crc >> 8);
            if (i % 5 == 4)
                frame[4] = char(frame.at(4) ^ 0x01); // damaged on the way
            else
                expected << hexText(frame);
            bytes += frame;
            if (i % 11 == 0)
                bytes += junk(random, int(random.bounded(1, 9)), 0xAA);
        }
        QVERIFY(stream(*pipeline_, bytes, random));
        QTRY_COMPARE_WITH_TIMEOUT(protocol.receivedFrameCount(), expected.size(), 10000);
        QTest::qWait(50);
        QCOMPARE(protocol.receivedFrameCount(), expected.size());
        const QHash<QString, QVariant> values = protocol.values(); // frame 498
        QCOMPARE(values.value("v"), QVariant("     94.26"));
        QCOMPARE(values.value("power"), QVariant("on"));
        QCOMPARE(values.value("mode"), QVariant("fault"));
        QCOMPARE(shownFrames(&protocol), expected);
        protocol.setIsUsingForRead(false);
    }

    // The scripts run on the frame-processing thread, where their engine
    // moved; one that spins now and then is stopped each time while the
    // frames keep decoding and the window keeps refreshing.
    void scriptsRunWhereTheFramesDecode()
    {
        GeneralProtocol protocol(
            Json::parse(R"({"name":"Scripted","block":[{"use":"frame_header","hex":"AA 55"},
                {"use":"value","name":"x","data_type":"uint8_t"}],
                "scripts":{"global_properties":null,"import":null,"items":[
                {"use":"line","name":"Spin","function":"function (x) { while (x == 50 || x == 150) {} return x; }",
                 "args":{"from_frame_data":["x"]},"outputs":["v"]},
                {"use":"line","name":"Double","function":"function (x) { return 2 * x; }",
                 "args":{"from_frame_data":["x"]},"outputs":["v"]}]}})"),
            nullptr);
        protocol.generateGui();
        std::unique_ptr<WidgetGeneralProtocol> window = CustomizeTest::windowOf(&protocol);
        QCOMPARE(protocol.scripts().size(), 2);
        QVERIFY(protocol.scriptEngine()->thread() != QThread::currentThread());
        protocol.setIsUsingForRead(true);
        LogCapture log;
        QRandomGenerator random(34);
        QByteArray bytes;
        for (int i = 0; i < 200; ++i)
            bytes += QByteArray::fromHex("aa55") + char(i);
        QVERIFY(stream(*pipeline_, bytes, random));
        QVERIFY(QTest::qWaitFor(
            [&] {
                window->updateData();
                return protocol.receivedFrameCount() == 0 && protocol.values().value("x") == QVariant(199);
            },
            10000));
        ModelManager* model = pipeline_->model();
        QTRY_VERIFY(lineOf(model, "Scripted_script", "Double_v") &&
                    lineOf(model, "Scripted_script", "Double_v")->values().size() == 200);
        QCOMPARE(lineOf(model, "Scripted_script", "Double_v")->value(), 398.0);
        const QList<double> spun = lineOf(model, "Scripted_script", "Spin_v")->values();
        QCOMPARE(spun.size(), 198);
        QVERIFY(!spun.contains(50) && !spun.contains(150));
        QVERIFY(!log.lines(QtWarningMsg, "Scripted: script Spin ran longer than 100 ms and was stopped").isEmpty());
        QVERIFY(!protocol.scripts().first()->isSwitchedOff());
        protocol.setIsUsingForRead(false);
        window.reset();
    }

    // Protocols deleted while a device streams to them, with their frames
    // waiting in every stage of the pipeline (one decoder is slowed by its
    // script, so that frames pile up behind it): none of them is used after
    // it is freed, and a protocol made afterwards gets its own frames only.
    void protocolsDeletedWhileTheirFramesStream()
    {
        const auto description = [](int index, bool slow) {
            QString text = QStringLiteral(R"({"name":"Gone%1","block":[{"use":"frame_header","hex":"E%1 5A"},
                {"use":"value","name":"x","data_type":"uint8_t"},{"use":"value","name":"v","data_type":"uint16_t[20]"}])")
                               .arg(index);
            if (slow) {
                text += QStringLiteral(R"(,"scripts":{"global_properties":null,"import":null,"items":[
                    {"use":"line","name":"Slow","function":"function (x) { var t = Date.now(); while (Date.now() - t < 2) {} return x; }",
                     "args":{"from_frame_data":["x"]},"outputs":["v"]}]})");
            }
            return Json::parse((text + "}").toStdString());
        };
        const auto frameOf = [](int index, int value) {
            QByteArray frame = QByteArray::fromHex(QByteArray::number(0xE0 + index, 16) + "5a") + char(value);
            frame += QByteArray(40, char(value));
            return frame;
        };
        // A protocol with its window, so that its script runs.
        struct Live
        {
            std::unique_ptr<GeneralProtocol> protocol;
            std::unique_ptr<WidgetGeneralProtocol> window;
        };
        const auto make = [&](int index) {
            Live live;
            live.protocol = std::make_unique<GeneralProtocol>(description(index, index == 0), nullptr);
            if (index == 0)
                live.window = CustomizeTest::windowOf(live.protocol.get());
            live.protocol->setIsUsingForRead(true);
            return live;
        };
        const auto drop = [](Live& live) {
            live.window.reset();
            live.protocol.reset();
        };
        QRandomGenerator random(47);
        std::vector<Live> protocols;
        for (int index = 0; index < 4; ++index)
            protocols.push_back(make(index));
        int deleted = 0;
        for (int i = 0; i < 6000; ++i) {
            QVERIFY(pipeline_->send(frameOf(int(random.bounded(4)), i & 0x7F)));
            if (random.bounded(8) == 0)
                QTest::qWait(1); // the frames flow
            if (random.bounded(50) == 0) {
                const int index = int(random.bounded(4));
                drop(protocols[std::size_t(index)]);
                ++deleted;
                if (random.bounded(4) == 0)
                    QTest::qWait(1); // a pass between the deletion and the new protocol
                protocols[std::size_t(index)] = make(index);
            }
        }
        for (Live& live : protocols)
            drop(live);
        QVERIFY(deleted > 50);
        QTest::qWait(100); // what the device still sends finds no protocol
        QCOMPARE(ProtocolBase::allUsedProtocols(), QList<ProtocolBase*>());

        GeneralProtocol after(description(1, false), nullptr);
        after.setIsUsingForRead(true);
        QByteArray bytes;
        QStringList expected;
        for (int i = 0; i < 100; ++i) {
            bytes += frameOf(1, 0x80 + i);
            expected << hexText(frameOf(1, 0x80 + i));
        }
        QVERIFY(stream(*pipeline_, bytes, random));
        QTRY_COMPARE_WITH_TIMEOUT(after.receivedFrameCount(), expected.size(), 10000);
        QCOMPARE(shownFrames(&after), expected);
        after.setIsUsingForRead(false);
    }

    // The GUI thread deletes a decoder while the decoder waits for the GUI
    // thread: what the decoder waits for is given up and never runs, and
    // the deletion returns once the decoder has finished its frame.
    void aDecoderWaitingForTheGuiThreadIsDeletedWithoutDeadlock()
    {
        auto* decoder = new WaitingDecoder;
        const std::shared_ptr<QByteArray> shown = decoder->shown_;
        decoder->setIsUsingForRead(true);
        // Handed to the extraction here, and waited for without serving
        // events, so that the decoder's call to this thread stays queued.
        ProtocolFrameExtraction::me->appendNewData(QByteArray::fromHex("d77d0102d77d0304"));
        QElapsedTimer waited;
        waited.start();
        while (!decoder->entered_ && waited.elapsed() < 10000)
            QThread::msleep(1);
        QVERIFY(decoder->entered_);
        delete decoder;
        QTest::qWait(50);
        QVERIFY(shown->isEmpty());
    }
};

ZTEST_MAIN(TestCustomizedStream)
#include "tst_customizedstream.moc"
