// The device is unplugged, or its line hangs up while the node stays, in the
// middle of a stream, with and without a recording and an export running:
// the port reports itself closed, every frame that came in whole was
// decoded, a running recording saves a complete file that replays the same
// frames, a running export saves a row for each of them, and a new
// connection works at once.
#include "dialoganswerer.h"
#include "recordingfile.h"
#include "testenvironment.h"
#include "testprotocol.h"
#include "virtualserialdevice.h"
#include "xlsxreadback.h"

#include "ModelView/View/currentmodelmanager.h"
#include "common/zmessagemanager.h"
#include "common/zpathlocal.h"
#include "common/zthreadmanager.h"
#include "common/ztimermanager.h"
#include "device_link/export/dataexportmanager.h"
#include "device_link/export/dataexportobserver.h"
#include "device_link/protocol/protocolframeextraction.h"
#include "device_link/recording/recordingcharger.h"
#include "device_link/recording/widgetdataplayerbar.h"
#include "device_link/serial/zserialport.h"
#include "device_link/serial/zserialportcommon.h"
#include "device_link/serial/zserialportinterface.h"
#include "device_link/serial/zuiserialportassistant.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QSignalSpy>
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

} // namespace

class TestUnplug : public QObject
{
    Q_OBJECT

private:
    WidgetDataPlayerBar* bar_ = nullptr;
    ZUiSerialPortAssistant* terminal_ = nullptr;
    ZSerialPort* port_ = nullptr;
    std::unique_ptr<ExportingProtocol> decoder_;
    QStringList told_;

    // Connects the terminal to the device as the user does: the port is
    // listed, chosen and connected.
    bool connectTo(const VirtualSerialDevice& device)
    {
        QComboBox* names = terminal_->cmbPortName();
        port_->addUnlistedPort(device.portPath());
        if (!QTest::qWaitFor([&] { return names->findText(device.portPath()) >= 0; }, 3000))
            return false;
        names->setCurrentIndex(names->findText(device.portPath()));
        terminal_->actionConnect()->trigger();
        return port_->isOpen();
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
        ZMessageManager::showOnStatusBar_ = [](const QString&) {};

        ZThreadManager* threads = ZThreadManager::createInstance();
        auto* extraction = ProtocolFrameExtraction::createInstance(nullptr);
        ZThreadManager::moveObjectToThread(extraction, ZThreadManager::kThreadFrameExtraction);
        ZThreadManager::moveObjectToThread(ZTimerManager::createInstance(nullptr), ZThreadManager::kThreadTimer);
        ZSerialPortCommon::init(nullptr);
        bar_ = WidgetDataPlayerBar::createInstance(nullptr);
        threads->startAll();
        extraction->isEnabled_ = true;

        terminal_ = ZUiSerialPortAssistant::me;
        port_ = terminal_->serialPortHandle();
        connect(port_, &ZSerialPort::dataArrived, extraction, &ProtocolFrameExtraction::appendNewData,
                Qt::DirectConnection);
        decoder_ = std::make_unique<ExportingProtocol>(QStringLiteral("Zolta_Test_Unplug"), QByteArray::fromHex("aa56"));
        decoder_->setIsUsingForRead(true);
    }

    void cleanupTestCase()
    {
        bar_->quitReplayMode();
        delete bar_;
        ProtocolFrameExtraction::me->isEnabled_ = false;
        ZThreadManager::me->quitAll();
        decoder_.reset();
        delete ZUiSerialPortAssistant::me;
        delete ZThreadManager::me;
        setCurrentProtocolNameProvider(nullptr);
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
};

ZTEST_MAIN(TestUnplug)
#include "tst_unplug.moc"
