// The device is unplugged, or its line hangs up while the node stays, in the
// middle of a stream, with and without a recording and an export running:
// the port reports itself closed, every frame that came in whole was
// decoded, a running recording saves a complete file that replays the same
// frames, a running export saves a row for each of them, and a new
// connection works at once. With auto-connect on, a device that comes back
// after any hang-up is read again, however long its node is no terminal or
// refuses to open meanwhile, and no box stands in the way; so is one that
// comes back while the box of the user's own failed opening is up, and one
// whose port another program held for a while.
#include "dialoganswerer.h"
#include "playerbarrig.h"
#include "recordingfile.h"
#include "testenvironment.h"
#include "testprotocol.h"
#include "virtualserialdevice.h"
#include "xlsxreadback.h"

#include "ModelView/View/currentmodelmanager.h"
#include "common/zmessagemanager.h"
#include "common/zpathlocal.h"
#include "device_link/export/dataexportmanager.h"
#include "device_link/export/dataexportobserver.h"
#include "device_link/recording/recordingcharger.h"
#include "device_link/recording/widgetdataplayerbar.h"
#include "device_link/serial/zserialport.h"
#include "device_link/serial/zserialportinterface.h"
#include "device_link/serial/zuiserialportassistant.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QMutex>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// A frame that states its own length, as the UWB node frames do: aa 56, the
// 16-bit little-endian length of the whole frame, payload, 8-bit sum.
QByteArray frame(int n)
{
    QByteArray bytes = QByteArray::fromHex("aa56") + QByteArray(2, '\0') + QByteArray(8 + n % 5, char(n));
    const int length = bytes.size() + 1;
    bytes[2] = char(length & 0xFF);
    bytes[3] = char(length >> 8);
    return withSum(bytes);
}

// The test decoder with an export row per frame: the frame in hex.
class ExportingProtocol : public TestProtocol, public DataExportObserver
{
public:
    ExportingProtocol(const QString& name, const QByteArray& header)
        : TestProtocol(name, TestProtocol::SelfDescribed, header, 13, 5)
        , DataExportObserver(this)
    {
        exportHeaders_ = QStringList{QStringLiteral("frame")};
    }
    ~ExportingProtocol() override { withdrawFromReading(); }

    void handleData(const QByteArray& frame) override
    {
        TestProtocol::handleData(frame);
        current_ = QString::fromLatin1(frame.toHex());
        updateExport();
    }

    QList<QVariant> handleExportValues() override { return {current_}; }

private:
    QString current_;
};

class Talker : public ZSerialPortInterface
{
public:
    QList<bool> told;
    void handleConnectionStatusChanged(bool isOpen) override { told << isOpen; }
};

// The main window's auto-connect, on while this lives, as the port meets
// it: the port that shows, or the device of a port given up that answers,
// is opened a moment later.
class AutoConnector : public QObject
{
public:
    explicit AutoConnector(ZUiSerialPortAssistant* terminal)
        : port_(terminal->serialPortHandle())
    {
        port_->setProbingGivenUpPort(true);
        const auto connectLater = [this, terminal] {
            QTimer::singleShot(200, this, [this, terminal] {
                terminal->connectAutomatically();
                ++asked;
            });
        };
        connect(port_, &ZSerialPort::singlePortInserted, this, connectLater);
        connect(port_, &ZSerialPort::givenUpPortAnswers, this, connectLater);
    }
    ~AutoConnector() override { port_->setProbingGivenUpPort(false); }
    // The openings asked for so far, each one done.
    int asked = 0;

private:
    ZSerialPort* port_;
};

// Takes down every message box as soon as it shows and keeps its text;
// eachLook runs at every look as well.
class BoxTaker
{
public:
    explicit BoxTaker(std::function<void()> eachLook = {})
    {
        QObject::connect(&look_, &QTimer::timeout, [this, eachLook] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(widget);
                if (box && box->isVisible()) {
                    texts << box->text();
                    box->done(QMessageBox::Ok);
                }
            }
            if (eachLook)
                eachLook();
        });
        look_.start(20);
    }
    QStringList texts;

private:
    QTimer look_;
};

// The lines logged with a fragment, from any thread, while counted.
QMutex gLogMutex;
QString gLogFragment;
int gLogCount = 0;
QtMessageHandler gPreviousHandler = nullptr;

void countLogLine(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    {
        QMutexLocker locker(&gLogMutex);
        if (!gLogFragment.isEmpty() && text.contains(gLogFragment))
            ++gLogCount;
    }
    if (gPreviousHandler)
        gPreviousHandler(type, context, text);
}

void countLogLines(const QString& fragment)
{
    QMutexLocker locker(&gLogMutex);
    gLogFragment = fragment;
    gLogCount = 0;
}

int logLinesCounted()
{
    QMutexLocker locker(&gLogMutex);
    return gLogCount;
}

} // namespace

class TestUnplug : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PlayerBarRig> rig_;
    WidgetDataPlayerBar* bar_ = nullptr;
    ZUiSerialPortAssistant* terminal_ = nullptr;
    ZSerialPort* port_ = nullptr;
    std::unique_ptr<ExportingProtocol> decoder_;
    QStringList told_;
    QStringList toldOnStatusBar_;

    // Connects the terminal to the device as the user does: the port is
    // listed, chosen and connected.
    bool connectTo(const VirtualSerialDevice& device) { return connectTo(device.portPath()); }
    bool connectTo(const QString& path)
    {
        if (!choose(path))
            return false;
        terminal_->actionConnect()->trigger();
        return port_->isOpen();
    }

    // The port named by path is listed and chosen in the terminal.
    bool choose(const QString& path)
    {
        QComboBox* names = terminal_->cmbPortName();
        port_->addUnlistedPort(path);
        if (!QTest::qWaitFor([&] { return names->findText(path) >= 0; }, 3000))
            return false;
        names->setCurrentIndex(names->findText(path));
        return true;
    }

    // From a closed port with nothing told, auto-connect is on.
    std::unique_ptr<AutoConnector> startAutoConnecting()
    {
        terminal_->changeStatus(false);
        toldOnStatusBar_.clear();
        return std::make_unique<AutoConnector>(terminal_);
    }

    // Whether the port reads exactly these bytes the device sends.
    bool readAgain(VirtualSerialDevice& device, const QByteArray& bytes)
    {
        QSignalSpy arrived(port_, &ZSerialPort::dataArrived);
        if (!device.write(bytes))
            return false;
        QByteArray all;
        return QTest::qWaitFor(
            [&] {
                for (; !arrived.isEmpty(); arrived.removeFirst())
                    all += arrived.first().at(0).toByteArray();
                return all == bytes;
            },
            5000);
    }

    // Whether the decoder has got these frames, in this order, after the
    // first `from` frames it had.
    bool decodedAfter(int from, const QList<QByteArray>& frames, int timeoutMs = 5000)
    {
        const bool arrived =
            QTest::qWaitFor([&] { return decoder_->frames().size() >= from + frames.size(); }, timeoutMs);
        return arrived && decoder_->frames().mid(from) == frames;
    }

private slots:
    void initTestCase()
    {
        ZPathLocal::init();
        setUrlOpener([](const QString&) { return true; });
        setCurrentProtocolNameProvider([] { return QStringLiteral("Zolta_Test_Unplug"); });
        ZMessageManager::showOnMessageBox_ = [this](const QString& text) { told_ << text; };
        ZMessageManager::showOnStatusBar_ = [this](const QString& text) { toldOnStatusBar_ << text; };
        gPreviousHandler = qInstallMessageHandler(countLogLine);

        rig_ = std::make_unique<PlayerBarRig>();
        bar_ = rig_->bar();
        terminal_ = ZUiSerialPortAssistant::me;
        port_ = rig_->port();
        decoder_ = std::make_unique<ExportingProtocol>(QStringLiteral("Zolta_Test_Unplug"), QByteArray::fromHex("aa56"));
        decoder_->setIsUsingForRead(true);
    }

    void cleanupTestCase()
    {
        rig_.reset();
        decoder_.reset();
        setCurrentProtocolNameProvider(nullptr);
        qInstallMessageHandler(gPreviousHandler);
    }

    void unplugged_data()
    {
        QTest::addColumn<int>("cut"); // bytes of the next frame sent before the device goes
        QTest::addColumn<bool>("recording"); // and exporting
        QTest::addColumn<bool>("hangUp"); // the line hangs up, the node stays
        QTest::newRow("between frames") << 0 << false << false;
        QTest::newRow("inside the length field") << 3 << false << false;
        QTest::newRow("inside a frame") << 9 << false << false;
        QTest::newRow("between frames, recording") << 0 << true << false;
        QTest::newRow("inside a frame, recording") << 9 << true << false;
        QTest::newRow("hung up between frames") << 0 << false << true;
        QTest::newRow("hung up inside a frame, recording") << 9 << true << true;
    }
    void unplugged()
    {
        QFETCH(int, cut);
        QFETCH(bool, recording);
        QFETCH(bool, hangUp);
        told_.clear();
        Talker talker;
        auto device = std::make_unique<VirtualSerialDevice>();
        QVERIFY(connectTo(*device));
        QSignalSpy status(port_, &ZSerialPort::statusChanged);
        QSignalSpy arrived(port_, &ZSerialPort::dataArrived);
        if (recording) {
            bar_->actionRecording()->trigger();
            QVERIFY(bar_->recorder()->isRecording());
            bar_->actionExport()->setChecked(true);
            QVERIFY(DataExportManager::instance()->isExporting());
        }

        // A stream in many writes, the last frame cut short.
        const int before = decoder_->frames().size();
        QList<QByteArray> whole;
        QByteArray sent;
        QByteArray group;
        for (int i = 0; i < 200; ++i) {
            whole << frame(i);
            group += frame(i);
            if (i % 20 == 19) {
                QVERIFY(device->write(group));
                sent += group;
                group.clear();
            }
        }
        const QByteArray partial = frame(200).left(cut);
        if (!partial.isEmpty())
            QVERIFY(device->write(partial));
        sent += partial;
        const auto arrivedBytes = [&arrived] {
            QByteArray all;
            for (const QList<QVariant>& call : qAsConst(arrived))
                all += call.at(0).toByteArray();
            return all;
        };
        QTRY_COMPARE(arrivedBytes().size(), sent.size());
        QCOMPARE(arrivedBytes(), sent);

        if (!hangUp)
            device->unplug();
        else if (!device->hangUp())
            QSKIP("this system does not let the test hang a terminal up");
        QTRY_VERIFY(!port_->isOpen());
        if (hangUp)
            QVERIFY(QFileInfo::exists(device->portPath()));
        QCOMPARE(status.count(), 1);
        QCOMPARE(status.first().first().toBool(), false);
        QCOMPARE(talker.told.last(), false);
        QVERIFY(!talker.isConnected());
        QVERIFY(!terminal_->actionConnect()->isChecked());
        QVERIFY(decodedAfter(before, whole));
        QVERIFY(!talker.sendData("x"));

        if (recording) {
            // The recording goes on until the user ends it; the file holds
            // every byte that came in, and replays the same frames.
            QVERIFY(bar_->recorder()->isRecording());
            bar_->actionRecording()->trigger();
            QVERIFY(!bar_->recorder()->isRecording());
            QTRY_VERIFY(!bar_->isSaving());
            const QString file = bar_->savedRecordingFileName();
            QVERIFY(!file.isEmpty());
            QString problem;
            const QList<recfile::Chunk> chunks = recfile::parse(recfile::load(file), &problem);
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
            QByteArray recorded;
            for (const recfile::Chunk& chunk : chunks)
                recorded += chunk.bytes;
            QCOMPARE(recorded, sent);

            // So does the export, with a row for every whole frame.
            QVERIFY(DataExportManager::instance()->isExporting());
            bar_->actionExport()->setChecked(false);
            QVERIFY(!DataExportManager::instance()->isExporting());
            QTRY_VERIFY(!bar_->isSaving());
            const XlsxReadBack workbook(bar_->savedExportFileName());
            QVERIFY(workbook.isValid());
            QStringList rows;
            for (const QStringList& cells : workbook.rows(QStringLiteral("Zolta_Test_Unplug")))
                rows << cells.value(0);
            QStringList expected{QStringLiteral("frame")};
            for (const QByteArray& each : qAsConst(whole))
                expected << QString::fromLatin1(each.toHex());
            QCOMPARE(rows, expected);

            const int beforeReplay = decoder_->frames().size();
            DialogAnswerer<QFileDialog> choose([&file](QFileDialog* dialog) {
                dialog->selectFile(file);
                static_cast<QDialog*>(dialog)->accept();
            });
            bar_->actionReplay()->trigger();
            QVERIFY(bar_->actionReplay()->isChecked());
            QVERIFY(decodedAfter(beforeReplay, whole, 20000));
            bar_->quitReplayMode();
            QVERIFY(!bar_->actionReplay()->isChecked());
        }
        QVERIFY(told_.isEmpty());

        // A new device, or the one whose line hung up back on its node:
        // connected as before, its frames decoded from the first on,
        // whatever was left half sent.
        auto again = hangUp ? std::move(device) : std::make_unique<VirtualSerialDevice>();
        QVERIFY(connectTo(*again));
        QCOMPARE(talker.told.last(), true);
        const int afterReconnect = decoder_->frames().size();
        const QList<QByteArray> next{frame(300), frame(301), frame(302)};
        QVERIFY(again->write(next.at(0) + next.at(1) + next.at(2)));
        QVERIFY(decodedAfter(afterReconnect, next));
        terminal_->actionConnect()->trigger();
        QVERIFY(!port_->isOpen());
    }

    // The device goes away (its line hangs up, it is unplugged, or it has
    // not been connected yet) and its node is for a while no terminal or
    // refuses to open. Auto-connect, answered here as the main window
    // answers it, reads the device again once it works, tells a failed
    // opening once in the status bar and never in a box; switched off, it
    // opens nothing.
    void deviceIsReadAgainAfterAnyHangUp_data()
    {
        QTest::addColumn<QString>("away"); // "hang-up", "unplug" or "shown" (first shown, not yet connected)
        QTest::addColumn<QString>("node"); // meanwhile: "terminal", "no terminal" or "refusing"
        QTest::addColumn<bool>("autoConnect");
        QTest::addColumn<int>("toldOnStatusBar");
        QTest::newRow("hang-up, node stays") << "hang-up" << "terminal" << true << 0;
        QTest::newRow("hang-up, node stays and is no terminal for a while") << "hang-up" << "no terminal" << true << 0;
        QTest::newRow("hang-up, node stays and refuses opens for a while") << "hang-up" << "refusing" << true << 0;
        QTest::newRow("unplugged, node comes back") << "unplug" << "terminal" << true << 0;
        QTest::newRow("unplugged, node comes back refusing opens for a while") << "unplug" << "refusing" << true << 0;
        QTest::newRow("shown, refusing opens for a while") << "shown" << "refusing" << true << 1;
        QTest::newRow("hang-up, auto-connect off") << "hang-up" << "terminal" << false << 0;
    }
    void deviceIsReadAgainAfterAnyHangUp()
    {
        QFETCH(QString, away);
        QFETCH(QString, node);
        QFETCH(bool, autoConnect);
        QFETCH(int, toldOnStatusBar);
        // Longer than the terminal's own attempts to open.
        const int whileMs = ZSerialPort::kOpenRetryMs * ZUiSerialPortAssistant::kOpenAttempts + 2000;
        toldOnStatusBar_.clear();
        // Whatever an earlier row left.
        terminal_->changeStatus(false);
        QTemporaryDir folder;
        auto device = std::make_unique<VirtualSerialDevice>();
        // A path of the test's own: another test may take a terminal's
        // number as soon as it is free.
        const QString link = device->linkIn(folder.path());
        QVERIFY(!link.isEmpty());

        std::unique_ptr<AutoConnector> autoConnector;
        if (autoConnect)
            autoConnector = std::make_unique<AutoConnector>(terminal_);
        port_->setProbingGivenUpPort(autoConnect);

        // Any box is taken down and noted, and so is an opening of the
        // terminal by the program once the device went while auto-connect
        // is off.
        bool deviceWent = false;
        bool openedWhileOff = false;
        BoxTaker boxes([&] {
            openedWhileOff = openedWhileOff || (!autoConnect && deviceWent && device->programOpenings() > 0);
        });

        if (away == "shown") {
            // Refusing from the first: the port shows, auto-connect's
            // opening fails.
            QVERIFY(device->setRefusingOpens(true));
            QVERIFY(choose(link));
            emit port_->singlePortInserted();
            QTRY_VERIFY_WITH_TIMEOUT(!toldOnStatusBar_.isEmpty() || !boxes.texts.isEmpty(), 30000);
        } else {
            QVERIFY(connectTo(link));
            QVERIFY(readAgain(*device, "before"));
            if (away == "unplug") {
                device->unplug();
                QTRY_VERIFY(!port_->isOpen());
                // Another device, on the same path.
                QTest::qWait(ZSerialPort::kProbeIntervalMs);
                device = std::make_unique<VirtualSerialDevice>();
                if (node == "refusing")
                    QVERIFY(device->setRefusingOpens(true));
                QCOMPARE(device->linkIn(folder.path()), link);
            } else {
                if (!device->hangUp())
                    QSKIP("this system does not let the test hang a terminal up");
                if (node == "refusing")
                    QVERIFY(device->setRefusingOpens(true));
                else if (node == "no terminal")
                    QVERIFY(device->setNodeIsTerminal(false));
                QTRY_VERIFY(!port_->isOpen());
            }
        }
        deviceWent = true;
        if (node != "terminal") {
            QTest::qWait(whileMs);
            QVERIFY(!port_->isOpen());
            QVERIFY(node == "no terminal" ? device->setNodeIsTerminal(true) : device->setRefusingOpens(false));
        }

        if (autoConnect) {
            QTRY_VERIFY_WITH_TIMEOUT(port_->isOpen(), 10000);
            QCOMPARE(terminal_->cmbPortName()->currentText(), link);
            QVERIFY(readAgain(*device, "after"));
            terminal_->actionConnect()->trigger();
            QVERIFY(!port_->isOpen());
        } else {
            // Checked all the while by the look: the probes it would make.
            QTest::qWait(2 * ZSerialPort::kProbeIntervalMs + ZSerialPort::kProbeSettleMs + 400);
            QVERIFY(!port_->isOpen());
            QVERIFY(!openedWhileOff);
        }
        QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join('\n')));
        QCOMPARE(toldOnStatusBar_.size(), toldOnStatusBar);
        port_->setProbingGivenUpPort(false);
    }

    // The user's own opening fails while the device refuses, and the device
    // comes back while the error box is up: with auto-connect on, the port
    // is watched while the box is up and after, and the device is read as
    // soon as the box is closed, whether auto-connect had watched the port
    // before (its opening failed when the port showed, or the line hung up)
    // or not.
    void deviceBackWhileTheUsersErrorBoxIsUpIsRead_data()
    {
        QTest::addColumn<QString>("before"); // "shown", "hang-up" or "nothing"
        QTest::newRow("auto-connect failed when the port showed") << "shown";
        QTest::newRow("the line hung up") << "hang-up";
        QTest::newRow("not watched before") << "nothing";
    }
    void deviceBackWhileTheUsersErrorBoxIsUpIsRead()
    {
        QFETCH(QString, before);
        LinkedSerialDevice linked;
        VirtualSerialDevice& device = linked.device;
        const QString& link = linked.link;
        QVERIFY(!link.isEmpty());
        const std::unique_ptr<AutoConnector> autoConnector = startAutoConnecting();

        if (before == "hang-up") {
            QVERIFY(connectTo(link));
            QVERIFY(readAgain(device, "before"));
            if (!device.hangUp())
                QSKIP("this system does not let the test hang a terminal up");
            QVERIFY(device.setRefusingOpens(true));
            QTRY_VERIFY(!port_->isOpen());
        } else {
            QVERIFY(device.setRefusingOpens(true));
            QVERIFY(choose(link));
            if (before == "shown") {
                emit port_->singlePortInserted();
                QTRY_COMPARE_WITH_TIMEOUT(autoConnector->asked, 1, 30000);
                QVERIFY(!port_->isOpen());
            }
        }

        // The user clicks the switch; the box of the failed opening stays up
        // until the device is back and auto-connect has asked for it.
        QSignalSpy answers(port_, &ZSerialPort::givenUpPortAnswers);
        const int askedBefore = autoConnector->asked;
        bool askedWhileUp = false;
        DialogAnswerer<QMessageBox> answer([&](QMessageBox* box) {
            device.setRefusingOpens(false);
            askedWhileUp = QTest::qWaitFor([&] { return autoConnector->asked > askedBefore; }, 30000);
            box->button(QMessageBox::Ok)->click();
        });
        terminal_->actionConnect()->trigger();
        QCOMPARE(answer.seen(), 1);
        QCOMPARE(answer.title(), QStringLiteral("Error"));
        QVERIFY(askedWhileUp);
        QVERIFY(!answers.isEmpty());

        QTRY_VERIFY_WITH_TIMEOUT(port_->isOpen(), 10000);
        QVERIFY(readAgain(device, "after"));
        terminal_->actionConnect()->trigger();
        QVERIFY(!port_->isOpen());
    }

    // Another program holds the port's lock file: auto-connect tells that
    // once, tries the port once at each check of its watch, never says it is
    // back meanwhile, and reads the device once the program lets it go.
    void portHeldByAnotherProgramIsWatchedAndToldOnce()
    {
        LinkedSerialDevice linked;
        VirtualSerialDevice& device = linked.device;
        const QString& link = linked.link;
        QVERIFY(!link.isEmpty());
        QVERIFY(device.holdLockOf(link));
        const std::unique_ptr<AutoConnector> autoConnector = startAutoConnecting();
        BoxTaker boxes;
        int refusals = 0;
        QObject counter;
        connect(port_, &QSerialPort::errorOccurred, &counter, [&refusals](QSerialPort::SerialPortError error) {
            refusals += error == QSerialPort::PermissionError ? 1 : 0;
        });
        countLogLines(QStringLiteral("is back"));

        // The port shows, and then the watch checks it a few times.
        QVERIFY(choose(link));
        emit port_->singlePortInserted();
        QTRY_VERIFY_WITH_TIMEOUT(autoConnector->asked >= 4, 60000);
        QVERIFY(!port_->isOpen());
        QCOMPARE(refusals, autoConnector->asked);
        QCOMPARE(logLinesCounted(), 0);
        QCOMPARE(toldOnStatusBar_.size(), 1);
        QVERIFY2(toldOnStatusBar_.first().contains(QStringLiteral("another program")),
                 qPrintable(toldOnStatusBar_.first()));

        device.letGoOfLock();
        QTRY_VERIFY_WITH_TIMEOUT(port_->isOpen(), 15000);
        QVERIFY(readAgain(device, "free"));
        terminal_->actionConnect()->trigger();
        QVERIFY(!port_->isOpen());
        QCOMPARE(toldOnStatusBar_.size(), 1);
        QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join('\n')));
    }
};

ZTEST_MAIN(TestUnplug)
#include "tst_unplug.moc"
