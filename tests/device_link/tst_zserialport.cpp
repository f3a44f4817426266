// The serial port against a pseudo-terminal device: opening, both directions
// byte-exact, statistics, baud-rate changes, failures, unplugging and the
// port scan.
#include "common/ztimermanager.h"
#include "device_link/serial/zserialport.h"
#include "testenvironment.h"
#include "virtualserialdevice.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {
QStringList gLog;
QtMessageHandler gPrevious = nullptr;

void captureMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    gLog << text;
    if (gPrevious)
        gPrevious(type, context, text);
}

bool logHas(const QString& part)
{
    for (const QString& line : qAsConst(gLog)) {
        if (line.contains(part))
            return true;
    }
    return false;
}

// Everything the port forwards, chunk by chunk.
struct Receiver
{
    explicit Receiver(ZSerialPort* port)
    {
        QObject::connect(port, &ZSerialPort::dataArrived, [this](const QByteArray& chunk) {
            bytes += chunk;
            ++chunks;
        });
    }
    QByteArray bytes;
    int chunks = 0;
};
} // namespace

class TestZSerialPort : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        gPrevious = qInstallMessageHandler(captureMessage);
        ZTimerManager::createInstance(this);
    }

    void init() { gLog.clear(); }

    void transfersBothWaysAndCounts()
    {
        VirtualSerialDevice device;
        QVERIFY(device.isOpen());
        ZSerialPort port;
        Receiver receiver(&port);
        QSignalSpy status(&port, &ZSerialPort::statusChanged);
        QSignalSpy ticks(&port, &ZSerialPort::statisticsUpdated);

        port.setPortName(device.portPath());
        QVERIFY(port.setBaudRate(921600));
        QVERIFY(port.open(30));
        QCOMPARE(status.count(), 1);
        QCOMPARE(status.at(0).at(0).toBool(), true);
        QCOMPARE(port.baudRate(), 921600);
        QVERIFY(logHas(QStringLiteral("ms elapsed after open serialport")));

        // Device to program: every byte value, in pieces of odd sizes.
        QByteArray all;
        for (int i = 0; i < 256; ++i)
            all.append(char(i));
        all += all;
        QVERIFY(device.write(all.left(1)));
        QVERIFY(device.write(all.mid(1, 300)));
        QVERIFY(device.write(all.mid(301)));
        QTRY_COMPARE(receiver.bytes.size(), all.size());
        QCOMPARE(receiver.bytes, all);
        QCOMPARE(port.receivedBytes(), quint64(all.size()));

        // Program to device.
        const QByteArray command = QByteArray::fromHex("5400ff0102037e00aa");
        QCOMPARE(port.write(command), qint64(command.size()));
        QVERIFY(device.waitForReceived(command.size()));
        QCOMPARE(device.takeReceived(), command);
        QCOMPARE(port.sentBytes(), quint64(command.size()));

        // An empty write changes nothing and is not logged.
        gLog.clear();
        QCOMPARE(port.write(QByteArray()), qint64(0));
        QCOMPARE(port.sentBytes(), quint64(command.size()));
        QVERIFY(gLog.isEmpty());

        // Clearing zeroes the totals and the marks and reports at once; the
        // next tick reports what moved since the clear as per-second values.
        const int before = ticks.count();
        port.clearStatistics();
        QCOMPARE(ticks.count(), before + 1);
        QCOMPARE(port.receivedBytes(), quint64(0));
        QCOMPARE(port.sentBytes(), quint64(0));
        QCOMPARE(port.receivedPerSecond(), quint64(0));
        QVERIFY(device.write(QByteArray(40, 'r')));
        QCOMPARE(port.write(QByteArray(25, 's')), qint64(25));
        QVERIFY(device.waitForReceived(25));
        QTRY_COMPARE(port.receivedBytes(), quint64(40));
        QVERIFY(ticks.wait(3000));
        QCOMPARE(port.receivedPerSecond(), quint64(40));
        QCOMPARE(port.sentPerSecond(), quint64(25));
        QCOMPARE(port.sentBytes(), quint64(25));
        // A quiet second reports nothing per second but keeps the totals.
        QVERIFY(ticks.wait(3000));
        QCOMPARE(port.receivedPerSecond(), quint64(0));
        QCOMPARE(port.receivedBytes(), quint64(40));

        port.close();
        QCOMPARE(status.count(), 2);
        QCOMPARE(status.at(1).at(0).toBool(), false);
        // The counters survive closing.
        QCOMPARE(port.sentBytes(), quint64(25));
    }

    void changesBaudRate()
    {
        VirtualSerialDevice device;
        ZSerialPort port;
        port.setPortName(device.portPath());
        QVERIFY(!port.setBaudRate(0));
        QVERIFY(!port.setBaudRate(-9600));
        QVERIFY(port.setBaudRate(115200));
        gLog.clear();
        QVERIFY(port.setBaudRate(115200));
        QVERIFY(gLog.isEmpty());

        QVERIFY(port.open(1));
        QVERIFY(port.setBaudRate(921600));
        QCOMPARE(port.baudRate(QSerialPort::Input), 921600);
        QCOMPARE(port.baudRate(QSerialPort::Output), 921600);
        // The line still works at the new rate.
        QVERIFY(device.write("ok"));
        QSignalSpy arrived(&port, &ZSerialPort::dataArrived);
        QVERIFY(arrived.wait(3000));
    }

    // Deleting an open port (the terminal window does so) closes it while the
    // port is still whole: the listeners hear the closing from a ZSerialPort
    // and the device sees its line go.
    void deletingAnOpenPortClosesItWhole()
    {
        VirtualSerialDevice device;
        auto* port = new ZSerialPort;
        port->setPortName(device.portPath());
        QVERIFY(port->open(1));

        QObject listener;
        QList<bool> heard;
        bool senderWhole = true;
        QObject::connect(port, &ZSerialPort::statusChanged, &listener, [&](bool isOpen) {
            heard << isOpen;
            // Within QSerialPort's destructor the object would already
            // answer as a plain QSerialPort.
            senderWhole = senderWhole && port->metaObject() == &ZSerialPort::staticMetaObject;
        });
        delete port;
        QCOMPARE(heard, QList<bool>{false});
        QVERIFY(senderWhole);
        // The device still lives and takes writes; nothing is left reading.
        QVERIFY(device.write("after"));
        QCoreApplication::processEvents();
    }

    void failedOpenReportsAndStaysClosed()
    {
        ZSerialPort port;
        QSignalSpy status(&port, &ZSerialPort::statusChanged);

        QVERIFY(!port.open(0));
        port.setPortName(QStringLiteral("/dev/zarvolin-no-such-port-%1").arg(QCoreApplication::applicationPid()));
        QVERIFY(!port.open(2));
        QVERIFY(!port.isOpen());
        QCOMPARE(status.count(), 0);
        QCOMPARE(port.errorName(), QStringLiteral("DeviceNotFoundError"));
        QVERIFY(logHas(QStringLiteral("in open ,error occured:DeviceNotFoundError")));
    }

    void unplugClosesAndScanResumes()
    {
        auto* device = new VirtualSerialDevice(this);
        QTemporaryDir folder;
        const QString path = device->linkIn(folder.path());
        QVERIFY(!path.isEmpty());
        ZSerialPort port;
        QSignalSpy ports(&port, &ZSerialPort::existedPortsChanged);
        QSignalSpy inserted(&port, &ZSerialPort::singlePortInserted);
        QSignalSpy status(&port, &ZSerialPort::statusChanged);

        // A port the enumeration does not list is scanned by its path.
        const bool noOtherPorts = QSerialPortInfo::availablePorts().isEmpty();
        port.addUnlistedPort(path);
        QTRY_VERIFY(!ports.isEmpty());
        QVERIFY(ports.last().at(0).toStringList().contains(path));
        QCOMPARE(port.portNames(), ports.last().at(0).toStringList());
        if (noOtherPorts)
            QCOMPARE(inserted.count(), 1);
        // An unchanged list is not reported again.
        const int reported = ports.count();
        port.scanExistPorts();
        QCOMPARE(ports.count(), reported);

        port.setPortName(path);
        QVERIFY(port.open(1));
        QVERIFY(device->write("before"));
        QSignalSpy arrived(&port, &ZSerialPort::dataArrived);
        QVERIFY(arrived.wait(3000));

        gLog.clear();
        device->unplug();
        QTRY_VERIFY(!port.isOpen());
        QCOMPARE(status.count(), 2);
        QCOMPARE(status.last().at(0).toBool(), false);
        QVERIFY2(logHas(QStringLiteral("serialport error occurred:")), qPrintable(gLog.join('\n')));
        // Closed again, the scan runs and sees the port gone.
        QTRY_VERIFY(!port.portNames().contains(path));
        QVERIFY(!ports.last().at(0).toStringList().contains(path));
        delete device;
    }

    // A line that hangs up while its node stays fails every read with no
    // byte between: the port is given up as on an unplug, without a flood
    // in the log, and opens again on the same node when the device is back.
    void hungUpLineIsGivenUp()
    {
        VirtualSerialDevice device;
        ZSerialPort port;
        Receiver receiver(&port);
        QSignalSpy status(&port, &ZSerialPort::statusChanged);
        port.setPortName(device.portPath());
        QVERIFY(port.open(1));
        QVERIFY(device.write("before"));
        QTRY_COMPARE(receiver.bytes, QByteArray("before"));

        gLog.clear();
        if (!device.hangUp())
            QSKIP("this system does not let the test hang a terminal up");
        QTRY_VERIFY(!port.isOpen());
        QVERIFY(QFileInfo::exists(device.portPath()));
        QCOMPARE(status.count(), 2);
        QCOMPARE(status.last().at(0).toBool(), false);
        QVERIFY2(logHas(QStringLiteral("reads in a row failed with nothing read, the device is gone")),
                 qPrintable(gLog.join('\n')));
        // Every failed read is accounted for, in a line of its own or in the
        // count of the next line; nothing is logged after the port closed.
        QTest::qWait(50);
        int failures = 0;
        const QRegularExpression heldBack(QStringLiteral("held back since the last line: (\\d+) ReadError"));
        for (const QString& line : qAsConst(gLog)) {
            if (line.contains(QStringLiteral("serialport error occurred: ReadError")))
                ++failures;
            const QRegularExpressionMatch count = heldBack.match(line);
            if (count.hasMatch())
                failures += count.captured(1).toInt();
        }
        QCOMPARE(failures, int(ZSerialPort::kReadFailuresToGiveUp));

        // The device is back: the same node opens and carries bytes both ways.
        QVERIFY(port.open(1));
        QVERIFY(device.write("after"));
        QTRY_COMPARE(receiver.bytes, QByteArray("beforeafter"));
        QCOMPARE(port.write("sent"), qint64(4));
        QVERIFY(device.waitForReceived(4));
        QCOMPARE(device.received(), QByteArray("sent"));
        port.close();
    }

    // Reads that fail give the line up only when kReadFailuresToGiveUp of
    // them come within kReadFailureWindowMs with no byte read between: a
    // read failing now and then on a quiet line leaves the port open.
    void readFailuresGiveTheLineUpWithinAWindowOnly_data()
    {
        QTest::addColumn<QStringList>("steps"); // n: n read failures; "pause": longer than the window; "byte"
        QTest::addColumn<bool>("givenUp");
        const QString all = QString::number(ZSerialPort::kReadFailuresToGiveUp);
        const QString allButOne = QString::number(ZSerialPort::kReadFailuresToGiveUp - 1);
        QTest::newRow("all within the window") << QStringList{all} << true;
        QTest::newRow("one short") << QStringList{allButOne} << false;
        QTest::newRow("spread over two windows") << QStringList{allButOne, "pause", allButOne} << false;
        QTest::newRow("the window slides") << QStringList{allButOne, "pause", "1", allButOne} << true;
        QTest::newRow("a byte between") << QStringList{allButOne, "byte", allButOne} << false;
    }
    void readFailuresGiveTheLineUpWithinAWindowOnly()
    {
        QFETCH(QStringList, steps);
        QFETCH(bool, givenUp);
        VirtualSerialDevice device;
        ZSerialPort port;
        Receiver receiver(&port);
        port.setPortName(device.portPath());
        QVERIFY(port.open(1));
        for (const QString& step : qAsConst(steps)) {
            if (step == "pause") {
                QTest::qWait(ZSerialPort::kReadFailureWindowMs + 100);
            } else if (step == "byte") {
                QVERIFY(device.write("x"));
                QTRY_COMPARE(receiver.bytes, QByteArray("x"));
            } else {
                for (int i = 0; i < step.toInt(); ++i)
                    emit port.errorOccurred(QSerialPort::ReadError);
            }
        }
        QCOMPARE(!port.isOpen(), givenUp);
        QCOMPARE(port.givenUpPort(), givenUp ? port.portName() : QString());
        port.close();
    }

    // While asked to, the port probes a line it gave up while its node
    // stayed, and tells once when the device answers; it does not open the
    // port itself. Not asked, it stays quiet. A node that goes is forgotten.
    void givenUpLineIsProbedUntilItAnswers()
    {
        VirtualSerialDevice device;
        // Through a link of the test's own: once unplugged, another test may
        // take the terminal's number at once, and its terminal would answer.
        QTemporaryDir folder;
        const QString link = device.linkIn(folder.path());
        QVERIFY(!link.isEmpty());
        ZSerialPort port;
        QSignalSpy answers(&port, &ZSerialPort::givenUpPortAnswers);
        port.setPortName(link);
        QVERIFY(port.open(1));
        if (!device.hangUp())
            QSKIP("this system does not let the test hang a terminal up");
        QTRY_VERIFY(!port.isOpen());
        QCOMPARE(port.givenUpPort(), port.portName());
        QTest::qWait(2 * ZSerialPort::kProbeIntervalMs + ZSerialPort::kProbeSettleMs);
        QCOMPARE(answers.count(), 0);

        port.setProbingGivenUpPort(true);
        QTRY_COMPARE_WITH_TIMEOUT(answers.count(), 1, 5000);
        QVERIFY(!port.isOpen());
        QVERIFY(port.givenUpPort().isEmpty());
        QTest::qWait(2 * ZSerialPort::kProbeIntervalMs);
        QCOMPARE(answers.count(), 1);
        // Opened as auto-connect opens it, the line carries bytes again.
        QVERIFY(port.open(1));
        Receiver receiver(&port);
        QVERIFY(device.write("back"));
        QTRY_COMPARE(receiver.bytes, QByteArray("back"));

        // Hung up again, then unplugged before the probe: the port waits for
        // its device to come back. (Probing rests meanwhile: on a busy
        // machine a probe could otherwise find the line answering between
        // the hang-up and the unplugging.)
        port.setProbingGivenUpPort(false);
        QVERIFY(device.hangUp());
        QTRY_VERIFY(!port.isOpen());
        device.unplug();
        port.setProbingGivenUpPort(true);
        QTest::qWait(2 * ZSerialPort::kProbeIntervalMs + ZSerialPort::kProbeSettleMs);
        QCOMPARE(port.givenUpPort(), link);
        QCOMPARE(answers.count(), 1);
    }

    // A port whose opening failed is watched until its device is read: an
    // answer that no opening follows (the one it asked for failed, or
    // waited for another) does not end the watch, and the port answers
    // again.
    void answerNobodyTakesUpIsGivenAgain()
    {
        LinkedSerialDevice linked;
        VirtualSerialDevice& device = linked.device;
        QVERIFY(!linked.link.isEmpty());
        ZSerialPort port;
        QSignalSpy answers(&port, &ZSerialPort::givenUpPortAnswers);
        port.setPortName(linked.link);
        port.setProbingGivenUpPort(true);
        QVERIFY(device.setRefusingOpens(true));
        QVERIFY(!port.open(1));
        port.watchForDevice();
        QVERIFY(device.setRefusingOpens(false));

        QTRY_COMPARE_WITH_TIMEOUT(answers.count(), 1, 15000);
        QVERIFY(port.givenUpPort().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(answers.count(), 2, 30000);
        QVERIFY(port.open(1));
        Receiver receiver(&port);
        QVERIFY(device.write("read"));
        QTRY_COMPARE(receiver.bytes, QByteArray("read"));
        port.close();
    }

    // While auto-connect is on, a device that comes back on the port of a
    // line given up is connected again, time after time: one unplugged and
    // plugged in again (its node goes and comes back), one whose line hung
    // up while its node stayed, and one whose port reported a resource
    // error while its node stayed.
    void deviceBackOnAGivenUpPortIsConnectedAgain_data()
    {
        QTest::addColumn<QString>("away"); // "unplug", "hang-up" or "resource error"
        QTest::newRow("unplugged and plugged in again") << "unplug";
        QTest::newRow("hung up, node stays") << "hang-up";
        QTest::newRow("resource error, node stays") << "resource error";
    }
    void deviceBackOnAGivenUpPortIsConnectedAgain()
    {
        QFETCH(QString, away);
        const bool unplug = away == "unplug";
        QTemporaryDir folder;
        auto device = std::make_unique<VirtualSerialDevice>();
        const QString link = device->linkIn(folder.path());
        QVERIFY(!link.isEmpty());
        ZSerialPort port;
        port.addUnlistedPort(link);
        port.setProbingGivenUpPort(true);
        QSignalSpy answers(&port, &ZSerialPort::givenUpPortAnswers);
        // as auto-connect answers
        connect(&port, &ZSerialPort::givenUpPortAnswers, &port, [&port] { port.open(30); }, Qt::QueuedConnection);
        port.setPortName(link);
        QVERIFY(port.open(1));
        Receiver receiver(&port);
        QByteArray expected;
        for (int round = 0; round < 3; ++round) {
            if (unplug)
                device->unplug();
            else if (away == "resource error")
                emit port.errorOccurred(QSerialPort::ResourceError);
            else if (!device->hangUp())
                QSKIP("this system does not let the test hang a terminal up");
            QTRY_VERIFY(!port.isOpen());
            QCOMPARE(port.givenUpPort(), link);
            if (unplug) {
                // Away for a few checks: the port keeps waiting for it.
                QTest::qWait(2 * ZSerialPort::kProbeIntervalMs);
                QCOMPARE(port.givenUpPort(), link);
                QCOMPARE(answers.count(), round);
                device = std::make_unique<VirtualSerialDevice>();
                QCOMPARE(device->linkIn(folder.path()), link);
            }
            QTRY_VERIFY_WITH_TIMEOUT(port.isOpen(), 15000);
            QCOMPARE(answers.count(), round + 1);
            const QByteArray bytes = "round " + QByteArray::number(round);
            QVERIFY(device->write(bytes));
            expected += bytes;
            QTRY_COMPARE(receiver.bytes, expected);
        }
        port.close();
    }

    // An error that repeats within a second is counted, not logged; the next
    // line logged says how many were held back. Another error is logged at
    // once, and so is a count left when the port closes.
    void repeatedErrorsAreCountedNotLogged()
    {
        ZSerialPort port;
        const auto errorLines = [] {
            return std::count_if(gLog.cbegin(), gLog.cend(),
                                 [](const QString& line) { return line.contains(QStringLiteral("serialport error")); });
        };
        for (int i = 0; i < 500; ++i)
            emit port.errorOccurred(QSerialPort::UnknownError);
        QCOMPARE(errorLines(), 1);
        QVERIFY(logHas(QStringLiteral("serialport error occurred: UnknownError")));

        emit port.errorOccurred(QSerialPort::WriteError);
        QCOMPARE(errorLines(), 2);
        QVERIFY(logHas(QStringLiteral("serialport error occurred: WriteError (held back since the last line: "
                                      "499 UnknownError)")));
        emit port.errorOccurred(QSerialPort::WriteError);
        QCOMPARE(errorLines(), 2);
        QTest::qWait(ZSerialPort::kErrorLogIntervalMs + 50);
        emit port.errorOccurred(QSerialPort::WriteError);
        QCOMPARE(errorLines(), 3);
        QVERIFY(logHas(QStringLiteral("serialport error occurred: WriteError (held back since the last line: "
                                      "1 WriteError)")));

        VirtualSerialDevice device;
        port.setPortName(device.portPath());
        QVERIFY(port.open(1));
        emit port.errorOccurred(QSerialPort::WriteError);
        emit port.errorOccurred(QSerialPort::WriteError);
        QCOMPARE(errorLines(), 3);
        port.close();
        QCOMPARE(errorLines(), 4);
        QVERIFY(logHas(QStringLiteral("serialport errors held back since the last line: 2 WriteError")));
    }

    // The ports that are there when the program starts are listed at the
    // first turn of the event loop, not at the first periodic scan.
    void portsPresentAtStartAreListedAtOnce()
    {
        QStringList present;
        for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
            if (!info.portName().isEmpty())
                present << info.portName();
        }
        ZSerialPort port;
        QSignalSpy ports(&port, &ZSerialPort::existedPortsChanged);
        QSignalSpy inserted(&port, &ZSerialPort::singlePortInserted);
        QVERIFY(port.portNames().isEmpty()); // nobody could have heard of them yet
        QCoreApplication::processEvents();
        QCOMPARE(port.portNames(), present);
        if (present.isEmpty())
            QSKIP("this system lists no serial port");
        QCOMPARE(ports.count(), 1);
        QCOMPARE(ports.first().at(0).toStringList(), present);
        QCOMPARE(inserted.count(), present.size() == 1 ? 1 : 0);
    }

    // While closed the port list follows the device folders: a device that
    // appears or goes is noticed long before the slow safety scan, which is
    // the only periodic one.
    void devicesAreNoticedWithoutThePeriodicScan()
    {
        ZSerialPort port;
        QVERIFY(port.isWatchingDevices());
        QCOMPARE(port.scanIntervalMs(), int(ZSerialPort::kWatchedScanIntervalMs));
        QVERIFY(ZSerialPort::kWatchedScanIntervalMs >= 5000);
        // Within the first 3 s of the port's life its periodic scan has not
        // run once.
        const int beforeTheScan = 3000;

        QTemporaryDir folder;
        const QString named = folder.filePath(QStringLiteral("ttyNamed"));
        port.addUnlistedPort(named);
        QVERIFY(!port.portNames().contains(named)); // no device yet
        QSignalSpy ports(&port, &ZSerialPort::existedPortsChanged);
        QFile device(named);
        QVERIFY(device.open(QIODevice::WriteOnly));
        device.close();
        QTRY_VERIFY_WITH_TIMEOUT(port.portNames().contains(named), beforeTheScan);
        QVERIFY(ports.last().at(0).toStringList().contains(named));
        QVERIFY(device.remove());
        QTRY_VERIFY_WITH_TIMEOUT(!port.portNames().contains(named), beforeTheScan);

        // A pseudo-terminal comes and goes in its own folder.
        auto* terminal = new VirtualSerialDevice(this);
        const QString path = terminal->portPath();
        port.addUnlistedPort(path);
        QVERIFY(port.portNames().contains(path));
        terminal->unplug();
        // Unless another process took the terminal's number at once: then
        // the port is there again.
        QTRY_VERIFY_WITH_TIMEOUT(!port.portNames().contains(path) || QFileInfo::exists(path), beforeTheScan);
        delete terminal;
    }
};

ZTEST_GUILESS_MAIN(TestZSerialPort)
#include "tst_zserialport.moc"
