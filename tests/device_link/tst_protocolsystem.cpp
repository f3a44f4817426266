/*
 * Checks the 32-byte system frame at byte level, the texts derived from roles and versions, and
 * the way of a reply from a virtual serial port into the system object. The ProtocolSystem
 * instance is shared: createInstance() hands the same object back, so fields set on its
 * writeFrame_ stay set. The last test needs live worker threads. It wires port, extraction and
 * processor together, waits for the parse signal in this thread and takes the threads down again.
 */
#include "testenvironment.h"
#include "virtualserialdevice.h"

#include "common/zalgo.h"
#include "common/zthreadmanager.h"
#include "device_link/protocol/protocolframeextraction.h"
#include "device_link/serial/zserialport.h"
#include "device_link/system/pellaronrole.h"
#include "device_link/system/protocolsystem.h"

#include <QSignalSpy>
#include <QtTest>

class TestProtocolSystem : public QObject
{
    Q_OBJECT

private slots:
    void commandsAreByteExact()
    {
        ProtocolSystem* system = ProtocolSystem::createInstance(this);
        // A later call returns the existing instance, whatever parent it names.
        QCOMPARE(ProtocolSystem::createInstance(nullptr), system);
        QCOMPARE(system->name_, QStringLiteral("Zolta_Pellaron_System"));
        QCOMPARE(system->header_, QByteArray("\x52\x00", 2));
        QCOMPARE(system->length_, 32);
        QVERIFY(system->isFixedLength_);
        QVERIFY(system->emitParseFinished_);

        const QByteArray read = system->updateReadCommand();
        // The last byte is the low byte of the sum of the 31 before it: 0x52 + 0x01 + 8 * 0xff =
        // 2123, and 2123 - 8 * 256 = 75 = 0x4b.
        QCOMPARE(read.toHex(' '), QByteArray("52 00 01 00 00 00 00 00 00 00 00 ff ff ff ff ff ff ff ff "
                                             "00 00 00 00 00 00 00 00 00 00 00 00 4b"));
        QVERIFY(ZAlgo::verifyCheckSum8(read.constData(), 32));

        const QByteArray write = system->updateWriteCommand();
        QCOMPARE(write.size(), 32);
        QCOMPARE(quint8(write[2]), quint8(0x00));
        // Clearing the read bit lowers the sum by one, from 0x4b to 0x4a.
        QCOMPARE(quint8(write[31]), quint8(0x4A));

        system->writeFrame_.command = 0x03;
        system->writeFrame_.setFirmwareSizeKb(300);
        system->writeFrame_.updateFlags = 0x01;
        const QByteArray update = system->updateWriteCommand();
        QCOMPARE(quint8(update[2]), quint8(0x02)); // only the read bit cleared
        // The size goes out low byte first: 300 = 0x012C gives 2C, then 01.
        QCOMPARE(quint8(update[28]), quint8(300 & 0xFF));
        QCOMPARE(quint8(update[29]), quint8(300 >> 8));
        QCOMPARE(quint8(update[30]), quint8(0x01));
        QVERIFY(ZAlgo::verifyCheckSum8(update.constData(), 32));
        // updateWriteCommand() leaves the cleared bit and the new checksum in writeFrame_ itself.
        QCOMPARE(system->writeFrame_.toByteArray(), update);
    }

    void frameFieldsAndVersions_data()
    {
        QTest::addColumn<QByteArray>("firmware"); // bytes 7 to 10
        QTest::addColumn<QString>("text");
        QTest::newRow("three numbers") << QByteArray::fromHex("00020103") << "3.1.2";
        QTest::newRow("fourth number when not 0") << QByteArray::fromHex("05020103") << "3.1.2.5";
    }

    void frameFieldsAndVersions()
    {
        QFETCH(QByteArray, firmware);
        QFETCH(QString, text);
        QByteArray bytes = ProtocolSystem::Frame_t().toByteArray();
        // A default frame has checksum 0 although its bytes do not add up to that: toByteArray()
        // copies the fields and calculates nothing.
        QCOMPARE(bytes.toHex(), QByteArray("52000000000000000000" "00ffffffffffffffff" "00000000000000000000000000"));
        // Version bytes are read from the last to the first: 00 02 01 03 gives 3.1.2, and a first
        // byte of 05 adds ".5".
        bytes.replace(7, 4, firmware);
        bytes.replace(5, 2, QByteArray::fromHex("0001"));
        // Three bytes, lowest first: 0x0e1000 = 921600.
        bytes.replace(19, 3, QByteArray::fromHex("00100e"));     // 921600
        bytes.replace(24, 4, QByteArray::fromHex("78563412"));   // 0x12345678 ms
        const ProtocolSystem::Frame_t frame = ProtocolSystem::Frame_t::fromByteArray(bytes);
        QCOMPARE(frame.firmwareVersionText(), text);
        QCOMPARE(frame.hardwareVersionText(), QStringLiteral("1.0"));
        QCOMPARE(frame.baudRateValue(), 921600u);
        QCOMPARE(frame.systemTimeValue(), 0x12345678u);
        // The checksum was not renewed after the edits, so this also shows that fromByteArray()
        // takes the bytes as they are.
        QCOMPARE(frame.toByteArray(), bytes);
    }

    void roleLabels_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("label");
        QTest::newRow("anchor") << 1 << 3 << "A3";
        QTest::newRow("tag") << 2 << 12 << "T12";
        QTest::newRow("monitor, two letters") << 6 << 0 << "Mo0";
        QTest::newRow("node, largest id") << 0 << 255 << "N255";
        // Seven roles exist, 0 to 6; for another value the acronym is dropped and the id stands
        // alone.
        QTest::newRow("role outside the list") << 9 << 4 << "4";
    }

    void roleLabels()
    {
        QFETCH(int, role);
        QFETCH(int, id);
        QFETCH(QString, label);
        QCOMPARE(Pellaron::roleIdText(Pellaron::Role(role), quint8(id)), label);
    }

    void roleTables()
    {
        // Both lists are in the order of the role values, 0 to 6, so an entry must not move
        // without the other list and the values.
        QCOMPARE(Pellaron::kRoleStrings,
                 (QStringList{"NODE", "ANCHOR", "TAG", "CONSOLE", "MASTER", "SLAVE", "MONITOR"}));
        QCOMPARE(Pellaron::kRoleAcronyms, (QStringList{"N", "A", "T", "C", "M", "S", "Mo"}));
        QVERIFY(QMetaType::type("Pellaron::Role") != QMetaType::UnknownType);
    }

    // The read command goes out through the serial port; the device's reply,
    // arriving in pieces behind some noise, travels the frame pipeline on its
    // worker threads and lands in the system frame.
    void replyFromTheDeviceLandsInTheFrame()
    {
        ZThreadManager* threads = ZThreadManager::createInstance();
        ProtocolFrameExtraction* extraction = ProtocolFrameExtraction::createInstance(nullptr);
        // The extraction was created without a parent because Qt refuses to move an object that
        // has one.
        ZThreadManager::moveObjectToThread(extraction, ZThreadManager::kThreadFrameExtraction);
        threads->startAll();
        extraction->isEnabled_ = true;

        ProtocolSystem* system = ProtocolSystem::createInstance(this);
        system->setIsUsingForRead(true);
        QThread* handleThread = nullptr;
        system->setHandle([&handleThread](QString&) {
            handleThread = QThread::currentThread();
            return true;
        });

        VirtualSerialDevice device;
        ZSerialPort port;
        port.setPortName(device.portPath());
        QVERIFY(port.open(1));
        // Direct: appendNewData() runs in the thread that emits dataArrived, not in the
        // extraction's own.
        connect(&port, &ZSerialPort::dataArrived, extraction, &ProtocolFrameExtraction::appendNewData,
                Qt::DirectConnection);

        const QByteArray command = system->updateReadCommand();
        QCOMPARE(port.write(command), qint64(32));
        QVERIFY(device.waitForReceived(32));
        QCOMPARE(device.takeReceived(), command);

        ProtocolSystem::Frame_t reply;
        reply.series = 7;
        reply.role = Pellaron::kRoleAnchor;
        reply.id = 3;
        reply.setBaudRate(115200);
        reply.updateFlags = 0x02;
        // The setters leave the checksum alone, so it is calculated after the last field is set.
        reply.updateCheckSum();
        const QByteArray bytes = reply.toByteArray();

        // The spy must exist before the bytes go out, or the signal could be missed.
        QSignalSpy parsed(system, &ProtocolBase::dataParseFinished);
        // The noise ends in 52, the first header byte, so the extraction meets 52 52 00 and must
        // give up the false start without losing the real one. The frame is then cut after 13 of
        // its 32 bytes.
        device.write(QByteArray::fromHex("00ff52") + bytes.left(13));
        QTest::qWait(20);
        device.write(bytes.mid(13));
        QVERIFY(parsed.wait(5000));
        QCOMPARE(system->frame().toByteArray(), bytes);
        QCOMPARE(system->frame().baudRateValue(), 115200u);
        // The handler runs in this thread, not in a worker, and may come after the signal, hence
        // the retry.
        QTRY_COMPARE(handleThread, QThread::currentThread());

        // The handler holds a reference to a local variable and must not outlive this function.
        system->restoreHandle();
        port.close();
        extraction->isEnabled_ = false;
        delete threads; // joins the workers, which delete the extraction and the processor
        QVERIFY(!ProtocolFrameExtraction::me);
        QVERIFY(!ProtocolDataProcessor::me);
    }
};

ZTEST_MAIN(TestProtocolSystem)
#include "tst_protocolsystem.moc"
