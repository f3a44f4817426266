// The scriptable UWB device answers as the wire formats say, seen from a
// plain serial port (no program code), so that the tests built on it test
// the program and not the fixture.
#include "scriptabledevice.h"
#include "testenvironment.h"

#include <QSerialPort>
#include <QTest>

namespace {

// A parameter command: the fresh frame with the command byte and group.
QByteArray parameterCommand(quint8 command, quint8 group = 0)
{
    QByteArray frame = ScriptableDevice::freshParameterFrame();
    frame[2] = char(command);
    frame[36] = char(group);
    ScriptableDevice::writeSum(frame);
    return frame;
}

QByteArray relay(quint8 type, quint8 role, quint8 id, const QByteArray& payload)
{
    QByteArray frame = QByteArray::fromHex("54f1") + char(type) + QByteArray::fromHex("ffffff") + char(role) + char(id);
    frame += char(payload.size() & 0xFF);
    frame += char(payload.size() >> 8);
    return ScriptableDevice::withSum(frame + payload);
}

} // namespace

class TestScriptableDevice : public QObject
{
    Q_OBJECT

    QSerialPort* port_ = nullptr;
    QByteArray got_;

    QByteArray ask(ScriptableDevice& device, const QByteArray& request, int answerBytes, int ms = 2000)
    {
        got_.clear();
        const int before = device.frames().size();
        port_->write(request);
        if (!device.waitForFrames(before + 1, 2000))
            return QByteArray("no request");
        // A request left unanswered keeps the wait to its end.
        (void)QTest::qWaitFor([&] { got_ += port_->readAll(); return got_.size() >= answerBytes; }, ms);
        return got_;
    }

    bool openOn(ScriptableDevice& device)
    {
        delete port_;
        port_ = new QSerialPort(this);
        port_->setPortName(device.portPath());
        return port_->open(QIODevice::ReadWrite);
    }

private slots:
    void cleanup()
    {
        delete port_;
        port_ = nullptr;
    }

    void cableNodeAnswersParameterAndSystemRequests()
    {
        ScriptableDevice device(2, 5);
        device.cable().anchors.insert(31, {1500, -250, 0});
        QVERIFY(openOn(device));

        const QByteArray read = ask(device, parameterCommand(0x01, 3), 128);
        QCOMPARE(read.size(), 128);
        QVERIFY(ScriptableDevice::sumIsGood(read));
        QCOMPARE(read.left(2), QByteArray::fromHex("5400"));
        QCOMPARE(int(read[3]), 2);
        QCOMPARE(int(read[9]), 5);
        QCOMPARE(ScriptableDevice::le(read, 5, 3), 921600u);
        QCOMPARE(int(read[36]), 3);
        QCOMPARE(read.mid(37, 9), QByteArray::fromHex("600280600280600280")); // anchor 30 absent
        QCOMPARE(ScriptableDevice::int24(read, 46), 1500);                     // anchor 31
        QCOMPARE(ScriptableDevice::int24(read, 49), -250);

        // A write takes every field but an ignored one; the answer is the frame after it.
        device.cable().ignoredFields.insert("filterFactor");
        QByteArray write = read;
        write[2] = 0x00;
        write[16] = char(7);
        write[12] = char(9);
        ScriptableDevice::writeSum(write);
        const QByteArray written = ask(device, write, 128);
        QCOMPARE(int(written[12]), 9);
        QCOMPARE(int(quint8(written[16])), 100);

        // The system read carries the role, id and baud rate of the parameter frame.
        QByteArray systemRead = QByteArray::fromHex("520001") + QByteArray(8, '\0') + QByteArray(8, '\xff');
        systemRead += QByteArray(13, '\0');
        ScriptableDevice::writeSum(systemRead);
        const QByteArray system = ask(device, systemRead, 32);
        QCOMPARE(system.size(), 32);
        QVERIFY(ScriptableDevice::sumIsGood(system));
        QCOMPARE(int(system[22]), 2);
        QCOMPARE(int(system[23]), 5);
        QCOMPARE(ScriptableDevice::le(system, 19, 3), 921600u);

        // Switch, then restart: the clock begins again, the local mode returns.
        QByteArray toAhrs = parameterCommand(0x02);
        toAhrs[17] = char(0x09);
        ScriptableDevice::writeSum(toAhrs);
        QCOMPARE(int(ask(device, toAhrs, 128)[17]), 0x09);
        const quint32 before = device.cable().systemTime();
        const QByteArray restarted = ask(device, parameterCommand(0x08), 128);
        QVERIFY(ScriptableDevice::le(restarted, 27, 4) < before);
        QCOMPARE(int(restarted[17]), 0x00);

        // A frame with a wrong sum is logged and not answered; noise is skipped.
        QByteArray broken = parameterCommand(0x01);
        broken[127] = char(broken[127] + 1);
        QCOMPARE(ask(device, QByteArray::fromHex("0102") + broken, 128, 300), QByteArray());
        QCOMPARE(device.badFrames(), 1);
        QCOMPARE(device.skippedBytes(), 2);
    }

    void relaysReachRemoteNodes()
    {
        ScriptableDevice device(1, 0);
        device.addRemote(2, 5);
        device.addRemote(2, 6).silent = true;
        device.addRemote(2, 7).replyDelayMs = 300;
        device.addRemote(1, 3).answerOverrides.insert(9, QByteArray(1, char(4)));
        QVERIFY(openOn(device));

        const QByteArray read = parameterCommand(0x01);
        QByteArray answer = ask(device, relay(0xA1, 2, 5, read), 128);
        QCOMPARE(answer.size(), 128);
        QCOMPARE(int(answer[3]), 2);
        QCOMPARE(int(answer[9]), 5);
        QCOMPARE(ask(device, relay(0xA1, 2, 6, read), 128, 300), QByteArray()); // silent
        QCOMPARE(ask(device, relay(0xA1, 2, 9, read), 128, 300), QByteArray()); // nobody
        QCOMPARE(ask(device, relay(0xA1, 2, 7, read), 128, 100), QByteArray());  // slow
        QVERIFY(QTest::qWaitFor([&] { got_ += port_->readAll(); return got_.size() >= 128; }, 2000));
        QCOMPARE(int(got_[9]), 7);
        QCOMPARE(int(ask(device, relay(0xA1, 1, 3, read), 128)[9]), 4); // answers as another node

        // A held answer goes when the node hears the next relay meant for
        // it, ahead of that one's own answer; not for a relay to another.
        device.remote(2, 5)->holdAnswersUntil = [](const QByteArray& frame) { return frame.at(2) == 0x01; };
        QCOMPARE(ask(device, relay(0xA1, 2, 5, read), 128, 300), QByteArray());
        QCOMPARE(ask(device, relay(0xA1, 1, 3, read), 128).size(), 128);
        QVERIFY(device.remote(2, 5)->holdAnswersUntil);
        QCOMPARE(ask(device, relay(0xA1, 2, 5, read), 256).size(), 256);
        QVERIFY(!device.remote(2, 5)->holdAnswersUntil);

        // A broadcast runs on every node of the role, none answers.
        const quint32 before = device.remote(2, 5)->systemTime();
        QCOMPARE(ask(device, relay(0xA0, 2, 255, parameterCommand(0x08)), 128, 300), QByteArray());
        QVERIFY(device.remote(2, 5)->systemTime() < before);

        // A write that changes the id moves the node.
        QByteArray write = ScriptableDevice::makeNode(2, 5).parameter;
        write[9] = char(8);
        ScriptableDevice::writeSum(write);
        QCOMPARE(int(ask(device, relay(0xA1, 2, 5, write), 128)[9]), 8);
        QVERIFY(device.remote(2, 8));
        QVERIFY(!device.remote(2, 5));

        ScriptableDevice::Relay parts;
        QVERIFY(ScriptableDevice::Relay::parse(relay(0xA1, 2, 5, read), &parts));
        QCOMPARE(parts.payload, read);
        QCOMPARE(int(parts.id), 5);
    }

    // A network: a node that runs another node's requests and answers as
    // itself, another firmware in the system answer, and a broadcast write
    // that leaves every node its own id.
    void networkOfRemoteNodes()
    {
        ScriptableDevice device(1, 0);
        QList<ScriptableDevice::Node*> tags = device.addNetwork(2, {1, 2, 3});
        QCOMPARE(tags.size(), 3);
        ScriptableDevice::setFirmware(*tags.at(1), 1, 4, 2, 7);
        device.misroute(2, 4, 2, 3);
        QVERIFY(openOn(device));

        QByteArray systemRead = QByteArray::fromHex("520001" "0000" "0000" "00000000" "ffffffffffffffff") + QByteArray(13, '\0');
        ScriptableDevice::writeSum(systemRead);
        QByteArray answer = ask(device, relay(0xA1, 2, 2, systemRead), 32);
        QCOMPARE(answer.mid(7, 4), QByteArray::fromHex("07020401"));
        answer = ask(device, relay(0xA1, 2, 4, systemRead), 32);
        QCOMPARE(answer.size(), 32);
        QCOMPARE(int(answer[22]), 2);
        QCOMPARE(int(answer[23]), 3); // TAG 3 answers the request for TAG 4

        QByteArray write = ScriptableDevice::makeNode(2, 9).parameter;
        write[16] = char(55);
        ScriptableDevice::writeSum(write);
        QCOMPARE(ask(device, relay(0xA0, 2, 255, write), 128, 300), QByteArray());
        for (int id : {1, 2, 3}) {
            QVERIFY(device.remote(2, id));
            QCOMPARE(device.remote(2, id)->field("filterFactor"), 55u);
        }
        QCOMPARE(device.relays().size(), 3);
        QCOMPARE(int(device.relays().last().type), 0xA0);
    }

    void calibrationEchoesWhatItTakes()
    {
        ScriptableDevice device;
        device.cable().ignoredFields.insert("antennaTxDelay");
        QVERIFY(openOn(device));
        QByteArray write = QByteArray::fromHex("54030001e803222233440c00") + QByteArray(15, '\xff') + QByteArray(5, '\0');
        ScriptableDevice::writeSum(write);
        const QByteArray echo = ask(device, write, 32);
        QCOMPARE(echo.size(), 32);
        QCOMPARE(echo.mid(3, 3), write.mid(3, 3));
        QCOMPARE(echo.mid(6, 2), QByteArray::fromHex("1040")); // kept
        QCOMPARE(echo.mid(8, 4), write.mid(8, 4));
    }

    void newFrameKindsPlugIn()
    {
        ScriptableDevice device;
        device.setFrameKind(QByteArray::fromHex("5300"), [](const QByteArray&) { return 32; },
                            [](ScriptableDevice::Request& request) {
                                QByteArray answer = request.frame;
                                answer[4] = 1;
                                ScriptableDevice::writeSum(answer);
                                return answer;
                            });
        QVERIFY(openOn(device));
        const QByteArray request = ScriptableDevice::withSum(QByteArray::fromHex("530000010006") + QByteArray(25, '\0'));
        QCOMPARE(int(ask(device, request, 32)[4]), 1);
        QCOMPARE(device.framesWithHeader(QByteArray::fromHex("5300")), QList<QByteArray>{request});
    }

    // The bootloader: taken by an update request at any rate, it answers
    // only at 921600, acknowledges frames, hears nothing else, and keeps
    // what is wrong with a frame.
    void bootloaderTakesFramesAndChecksThem()
    {
        ScriptableDevice device;
        device.enableBootloader();
        ScriptableDevice::Bootloader& boot = device.cable().bootloader;
        QVERIFY(openOn(device));
        port_->setBaudRate(115200);
        QByteArray request(32, '\0');
        request[0] = char(0x52);
        request.replace(11, 8, QByteArray(8, '\xff'));
        request[28] = char(3); // KB
        request[30] = char(0x01);
        ScriptableDevice::writeSum(request);
        const auto firmwareFrame = [](int index, quint8 flags) {
            QByteArray frame = QByteArray::fromHex("5201") + char(flags) + QByteArray(4, '\0');
            frame += QByteArray(4, '\0');
            ScriptableDevice::setLe(frame, 7, 4, ScriptableDevice::kFlashBase + 972 * index);
            frame += QByteArray(972, char(index)) + '\0';
            ScriptableDevice::writeSum(frame);
            return frame;
        };

        QCOMPARE(ask(device, request, 32, 100), QByteArray()); // into the bootloader, no answer
        QVERIFY(boot.active);
        QCOMPARE(ask(device, request, 32, 100), QByteArray()); // not at 115200
        port_->setBaudRate(921600);
        QCOMPARE(int(ask(device, request, 32).at(30)), 0x02);
        QCOMPARE(ask(device, parameterCommand(0x01), 128, 100), QByteArray());
        QCOMPARE(int(ask(device, firmwareFrame(0, 0x00), 32).at(30)), 0x04);
        QCOMPARE(int(ask(device, firmwareFrame(0, 0x00), 32).at(30)), 0x04);
        QCOMPARE(int(ask(device, firmwareFrame(2, 0x02), 32).at(30)), 0x04);
        QCOMPARE(boot.errors, (QStringList{"retransmission flag 0 on frame 0 (sent again)",
                                           "frame 2 at offset 1944, expected 972"}));
        QCOMPARE(boot.requestRates, (QList<int>{115200, 115200, 921600}));
        QCOMPARE(boot.image.mid(972 * 2, 2), QByteArray(2, char(2)));
        QVERIFY(boot.complete && !boot.active); // the last frame boots the node
        QCOMPARE(ask(device, parameterCommand(0x01), 128).size(), 128);
    }

    // As a time-of-flight sensor: product type 3 in the system frame, reads
    // and writes of the 32-byte parameter frame, and the output stream.
    void timeOfFlightSensorAnswersAndStreams()
    {
        ScriptableDevice device;
        device.becomeTimeOfFlightSensor();
        device.cable().ignoredFields.insert("fovY");
        QVERIFY(openOn(device));

        const QByteArray system = ask(device, ScriptableDevice::withSum(QByteArray::fromHex("520001") + QByteArray(28, '\0')), 32);
        QCOMPARE(system.size(), 32);
        QCOMPARE(int(system[4]), 3);
        QCOMPARE(int(system[3]), 0);
        QCOMPARE(ScriptableDevice::le(system, 19, 3), 921600u);

        QByteArray read = ScriptableDevice::freshTimeOfFlightFrame();
        read[2] = char(0x01);
        ScriptableDevice::writeSum(read);
        const QByteArray answer = ask(device, read, 32);
        QCOMPARE(answer.size(), 32);
        QVERIFY(ScriptableDevice::sumIsGood(answer));
        QCOMPARE(answer.left(2), QByteArray::fromHex("5420"));
        QCOMPARE(int(answer[15]), 27);
        QVERIFY(ScriptableDevice::le(answer, 5, 4) >= 100000u); // the clock

        QByteArray write = answer;
        write[2] = char(0x00);
        write[4] = char(9);
        write[9] = char(0x07);
        ScriptableDevice::setLe(write, 12, 3, 500000);
        write[15] = char(20);
        write[16] = char(18);
        write[17] = char(0xFA);
        ScriptableDevice::writeSum(write);
        const QByteArray applied = ask(device, write, 32);
        QCOMPARE(applied.size(), 32);
        QCOMPARE(int(applied[4]), 9);
        QCOMPARE(int(applied[9]), 7);
        QCOMPARE(ScriptableDevice::le(applied, 12, 3), 500000u);
        QCOMPARE(int(applied[15]), 20);
        QCOMPARE(int(applied[16]), 27); // ignored
        QCOMPARE(int(qint8(applied[17])), -6);
        QCOMPARE(device.cable().tofField("id"), 9u);

        got_.clear();
        quint32 time = 0;
        device.setStream(5, [&] { return ScriptableDevice::timeOfFlightFrame(time += 10, -1000, 1, 0xFFFF); });
        QVERIFY(QTest::qWaitFor([&] { got_ += port_->readAll(); return got_.size() >= 48; }, 3000));
        device.stopStream();
        QCOMPARE(got_.left(16), QByteArray::fromHex("5700a55a0a00000018fcff01ffffc335"));
        QVERIFY(ScriptableDevice::sumIsGood(got_.left(16)));
        QVERIFY(device.streamedFrames() >= 3);
    }

    // The inertial unit hears its frames only in AHRS_MODE and answers with
    // the status the test set.
    void imuAnswersInAhrsModeOnly()
    {
        ScriptableDevice device;
        device.enableImuCalibration();
        QVERIFY(openOn(device));
        const QByteArray start = ScriptableDevice::withSum(QByteArray::fromHex("530000010006") + QByteArray(25, '\0'));
        QCOMPARE(start.right(1), QByteArray::fromHex("5a"));
        QCOMPARE(ask(device, start, 32, 300), QByteArray()); // LP_MODE0: not heard

        device.cable().setModes(0, 9);
        device.cable().imu = ScriptableDevice::imuStatusFrame(1, 0x21, 0x04);
        const QByteArray status = ask(device, start, 32);
        QCOMPARE(status, QByteArray::fromHex("530000000106210004") + QByteArray(22, '\0') + QByteArray::fromHex("7f"));
        QCOMPARE(device.framesWithHeader(QByteArray::fromHex("5300")).size(), 2);
    }

    // An angle-of-arrival node: its model in the system frame, output
    // protocol 7, a write that takes only its own fields; its output frame.
    void angleOfArrivalNodeAnswersAndStreams()
    {
        ScriptableDevice device(2, 5);
        device.becomeAngleOfArrivalNode(16);
        device.cable().ignoredFields.insert("filterFactor");
        QVERIFY(openOn(device));

        const QByteArray system = ask(device, ScriptableDevice::withSum(QByteArray::fromHex("520001") + QByteArray(28, '\0')), 32);
        QCOMPARE(int(system[4]), 0);
        QCOMPARE(int(system[3]), 16);
        QCOMPARE(int(system[22]), 2);

        QByteArray write = ScriptableDevice::freshParameterFrame();
        write[3] = char(2);
        write[4] = char(2);        // math model: no such field
        write[9] = char(3);
        write[16] = char(7);       // ignored
        write[17] = char(0x33);    // modes: no such field
        write[19] = char(7);
        write[20] = char(25);
        write[24] = char(50);      // capacity: no such field
        ScriptableDevice::setLe(write, 5, 3, 460800);
        ScriptableDevice::writeSum(write);
        const QByteArray applied = ask(device, write, 128);
        QCOMPARE(applied.size(), 128);
        QVERIFY(ScriptableDevice::sumIsGood(applied));
        QCOMPARE((QList<int>{applied[3], applied[4], applied[9], applied[16], applied[17], applied[19], applied[20], applied[24]}),
                 (QList<int>{2, 0, 3, 100, 0, 7, 25, 10}));
        QCOMPARE(ScriptableDevice::le(applied, 5, 3), 460800u);

        const QByteArray frame = ScriptableDevice::aoaNodeFrame(2, 5, 1000, 2000, 3700, {{1, 3, 10000, -200, 200, 181}});
        QCOMPARE(frame.size(), 33);
        QCOMPARE(frame.left(21), QByteArray::fromHex("5507" "2100" "0205" "e8030000" "d0070000" "c3a5c3a5" "740e" "01"));
        QCOMPARE(frame.mid(21, 11), QByteArray::fromHex("0103" "102700" "38ff" "c8b5" "5a5a"));
        QVERIFY(ScriptableDevice::sumIsGood(frame));
        QCOMPARE(ScriptableDevice::aoaNodeFrame(2, 5, 0, 0, 0, {}, 4, 10).mid(2, 2), QByteArray::fromHex("0a00"));
        QCOMPARE(int(ScriptableDevice::aoaNodeFrame(2, 5, 0, 0, 0, {}, 4, 10).at(20)), 4);
    }
};

ZTEST_MAIN(TestScriptableDevice)
#include "tst_scriptabledevice.moc"
