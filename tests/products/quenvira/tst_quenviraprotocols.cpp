// The time-of-flight sensor's two decoders behind a pseudo-terminal: the
// 16-byte output frame into its four lines and export rows, and the 32-byte
// parameter frame: the read command on the wire, a reply stored as it came
// and the switch to the sensor's output protocol that every reply asks for.
#include "../pellaron/protocols/uwbtestsupport.h"
#include "../../device_link/xlsxreadback.h"

#include "common/zpathlocal.h"
#include "device_link/export/dataexportmanager.h"
#include "device_link/protocol/packedframe.h"
#include "device_link/protocol/protocolswitchhook.h"
#include "products/quenvira/protocolframe0.h"
#include "products/quenvira/protocolparameter.h"
#include "products/quenvira/quenvira.h"
#include "scriptabledevice.h"

#include <QSignalSpy>
#include <QThread>

#include <atomic>
#include <memory>

using namespace Quenvira;

namespace {

// This name identifies the output protocol in the line model, as the sheet read back from the
// export, and as the target of the switch after a parameter reply.
const QString kFrame0 = QStringLiteral("Zolta_Quenvira_Frame0");

// Reports success without opening anything, so the test run launches no viewer.
bool openNothing(const QString&)
{
    return true;
}

// The variable fields of one output frame. The distance stays as three raw bytes, low byte first,
// so a case can set the 24-bit sign directly.
struct Output
{
    quint32 time;
    QByteArray distance; // bytes 8-10
    int status;
    quint16 strength;
};

QByteArray outputFrame(const Output& o)
{
    WireBytes w;
    // Header 57 00, two filler bytes, time at 4-7, distance at 8-10, status at 11, strength at
    // 12-13 and a filler at 14 make 15 bytes; the checksum completes the 16.
    w.u8(0x57).u8(0x00).u16(0x1234).u32(o.time).raw(o.distance).u8(o.status).u16(o.strength).u8(0x77);
    return withSum(w.bytes());
}

} // namespace

// The slots share one pipeline and the single-instance decoders, so state left by one slot is
// visible to the next.
class TestQuenviraProtocols : public QObject
{
    Q_OBJECT

    std::unique_ptr<UwbPipeline> pipeline_;

private slots:
    void initTestCase()
    {
        ZPathLocal::init();
        setUrlOpener(openNothing);
        pipeline_.reset(new UwbPipeline({ResourceType::Line}));
        QVERIFY(pipeline_->isOpen());
    }

    void cleanupTestCase()
    {
        setProtocolSwitcher(nullptr);
        // The pipeline goes before the decoders, because frames are decoded on its own thread and
        // none may reach a deleted decoder.
        pipeline_.reset();
        delete ProtocolFrame0::me;
        delete ProtocolParameter::me;
        delete DataExportManager::me;
    }

    // Has to run before the slots that send frames: it compares the decoders' frames with their
    // untouched initial contents.
    void namesAndRecognitionData()
    {
        QCOMPARE(kFullProtocolNames, (QMap<int, QString>{{0, kFrame0}}));

        ProtocolFrame0* output = ProtocolFrame0::createInstance(this);
        // A second call returns the existing instance and ignores its parent argument, so the
        // first parent stays.
        QCOMPARE(ProtocolFrame0::createInstance(nullptr), output);
        QCOMPARE(output->parent(), this);
        QCOMPARE(output->name(), kFrame0);
        QCOMPARE(output->header(), QByteArray::fromHex("5700"));
        QCOMPARE(output->length(), 16);
        QVERIFY(output->isFixedLength());
        QVERIFY(!output->emitParseFinished_);
        QCOMPARE(output->exportHeaders(), (QStringList{"time(ms)", "distance(m)", "distanceStatus", "signalStrength"}));
        QCOMPARE(packedFrameBytes(output->frame()), QByteArray::fromHex("57") + QByteArray(15, '\0'));

        ProtocolParameter* parameter = ProtocolParameter::createInstance(this);
        QCOMPARE(parameter->name(), QString("Zolta_Quenvira_Parameter"));
        QCOMPARE(parameter->header(), QByteArray::fromHex("5420"));
        QCOMPARE(parameter->length(), 32);
        QVERIFY(parameter->emitParseFinished_);
        QVERIFY(parameter->updateWriteCommand().isEmpty());

        // Byte layout: header 0-1, command 2, id 4, local time 5-8, mode 9, baud rate 12-14, the
        // two fields of view 15-16, their offsets 17-18, checksum 31. The bytes at 3, 10-11 and
        // 19-30 start as FF.
        const QByteArray fresh = QByteArray::fromHex("542000ff" "00" "00000000" "00" "ffff" "000000" "00000000")
                                 + QByteArray(12, '\xff') + QByteArray(1, '\0');
        QCOMPARE(ProtocolParameter::Frame_t().toByteArray(), fresh);
        QCOMPARE(parameter->receivedFrame().toByteArray(), fresh);
        QCOMPARE(parameter->writeFrame_.toByteArray(), fresh);

        QByteArray read = fresh;
        read[2] = char(0x01);
        // The checksum is the low byte of the sum of bytes 0-30: 0x75 plus fifteen times 0xFF
        // gives 3942, which leaves 0x66.
        read[31] = char(quint8(0x54 + 0x20 + 0x01 + 0xFF + 0xFF + 0xFF + 12 * 0xFF));
        QCOMPARE(parameter->updateReadCommand(), read);
        QVERIFY(ScriptableDevice::sumIsGood(read));
    }

    // Frames from the device overwrite the four lines; each gives one row.
    void outputFramesIntoLinesAndRows()
    {
        ProtocolFrame0* decoder = ProtocolFrame0::createInstance(this);
        decoder->setIsUsingForRead(true);
        const QList<Output> frames = {
            {1000, QByteArray::fromHex("18fcff"), 1, 0xFFFF},     // -1000 mm
            {0x80000001u, QByteArray::fromHex("ffff7f"), 255, 0}, // largest distance, time with bit 31 set
            {42, QByteArray::fromHex("000080"), 0, 300},          // smallest distance
        };
        QByteArray broken = outputFrame(frames.at(0));
        // Only the checksum is off, so the frame must be dropped although its header and length
        // fit.
        broken[15] = char(broken[15] + 1);

        DataExportManager::instance()->handleStatusChanged(true);
        for (const Output& frame : frames) {
            // The broken frame goes directly ahead of the good one, so the decoder also has to
            // find its place again within one chunk.
            QVERIFY(pipeline_->send(broken + outputFrame(frame)));
            // The three times differ, so this wait shows that the frame was decoded before the
            // next one is sent or the recording ends.
            QTRY_COMPARE(decoder->frame().systemTime.value(), frame.time);
        }
        DataExportManager::instance()->handleStatusChanged(false);
        decoder->setIsUsingForRead(false);

        QCOMPARE(resourceNames(pipeline_->model(), ResourceType::Line, kFrame0),
                 (QStringList{"distance(m)", "distanceStatus", "signalStrength", "time(ms)"}));
        // Lines hold only the latest frame: 000080 is 0x800000, or -8388608 mm, shown as -8388.608
        // m.
        QCOMPARE(linesMismatch(pipeline_->model(), kFrame0,
                               {{"time(ms)", 42}, {"distance(m)", -8388.608}, {"distanceStatus", 0},
                                {"signalStrength", 300}}),
                 QString());

        const QVector<QStringList> rows =
            XlsxReadBack(DataExportManager::instance()->lastSavedFileName()).rows(kFrame0);
        // One header row plus three frames; an accepted broken frame would add rows.
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows.at(0), (QStringList{"time(ms)", "distance(m)", "distanceStatus", "signalStrength"}));
        QCOMPARE(rowMismatch(rows.at(1), {1000, -1.0, 1, 65535}), QString());
        QCOMPARE(rowMismatch(rows.at(2), {2147483649.0, f(8388.607), 255, 0}), QString());
        // 0x80000001 must stay unsigned and exact: as a signed value it would be negative, and as
        // a float it would round to 2147483648.
        QCOMPARE(rows.at(2).first(), QString("2147483649"));
        QCOMPARE(rowMismatch(rows.at(3), {42, f(-8388.608), 0, 300}), QString());

        // the live values before the last frame overwrote them
        QCOMPARE(decoder->handleExportValues(),
                 (QList<QVariant>{QVariant(42u), QVariant(-8388.608f), QVariant(0), QVariant(300)}));
    }

    // A reply is kept as it came (range 3, offsets, bytes nobody reads),
    // told, and then makes the sensor's output protocol current from the
    // frame-processing thread.
    void replyIsStoredThenSwitches()
    {
        ProtocolParameter* parameter = ProtocolParameter::createInstance(this);
        struct Switch
        {
            QString name;
            QObject* parent = nullptr;
            bool toldBefore = false;
            bool onGuiThread = true;
        };
        std::atomic<bool> told{false};
        QList<Switch> switches;
        // The switcher runs on the frame-processing thread while the test reads the list on its
        // own.
        QMutex mutex;
        setProtocolSwitcher([&](const QString& name, QObject* parent) {
            QMutexLocker locker(&mutex);
            switches << Switch{name, parent, told.load(), QThread::currentThread() == qApp->thread()};
        });
        // The direct connection sets the flag inside the emit, on the emitting thread. A queued
        // one would run later, and the switcher could still see false.
        connect(parameter, &ProtocolParameter::dataFrameReceived, this, [&] { told = true; }, Qt::DirectConnection);
        QSignalSpy finished(parameter, &ProtocolBase::dataParseFinished);

        QByteArray reply = ScriptableDevice::freshTimeOfFlightFrame();
        reply[2] = char(0x01);
        reply[3] = char(0x42);
        reply[4] = char(200);
        ScriptableDevice::setLe(reply, 5, 4, 0xFEDCBA98);
        reply[9] = char(0xFF); // range 3, bits 4-7 set
        ScriptableDevice::setLe(reply, 12, 3, 0xFFFFFF);
        reply[17] = char(0xFA);
        reply[18] = char(0x80);
        reply[25] = char(0x11);
        // Comes last because the checksum covers the bytes set above.
        ScriptableDevice::writeSum(reply);

        parameter->setIsUsingForRead(true);
        QVERIFY(pipeline_->send(reply));
        QTRY_COMPARE(finished.count(), 1);
        parameter->setIsUsingForRead(false);

        const ProtocolParameter::Frame_t received = parameter->receivedFrame();
        QCOMPARE(received.toByteArray(), reply);
        QCOMPARE(received.mode.interface_(), 1);
        QCOMPARE(received.mode.output(), 1);
        // Mode byte FF splits into bit 0 for the interface, bit 1 for the output and bits 2-3 for
        // the range, hence 1, 1 and 3.
        QCOMPARE(received.mode.range(), 3);
        QCOMPARE(received.localTime.value(), 0xFEDCBA98u);
        QCOMPARE(received.baudRate.value(), 0xFFFFFFu);
        // The offsets are signed bytes: FA is 250 - 256 = -6, and 80 is -128.
        QCOMPARE(int(received.fovXOffset), -6);
        QCOMPARE(int(received.fovYOffset), -128);

        QMutexLocker locker(&mutex);
        QCOMPARE(switches.size(), 1);
        QCOMPARE(switches.first().name, kFrame0);
        QVERIFY(switches.first().toldBefore);
        QVERIFY(!switches.first().onGuiThread);
        QCOMPARE(switches.first().parent, nullptr); // no product handle in this test
    }
};

ZTEST_MAIN(TestQuenviraProtocols)
#include "tst_quenviraprotocols.moc"
