// The product-handle base: activation of actions and pages, the device
// identity from the system frame, and the firmware release channel fetched
// from the loopback download server.
#include "loopbackhttpserver.h"
#include "testenvironment.h"

#include "common/zdownloadmanager.h"
#include "common/zpathlocal.h"
#include "device_link/system/producthandlebase.h"
#include "device_link/system/protocolsystem.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

// The smallest concrete product handle the tests can create. Its product key becomes a segment of
// the download paths, and its series map is looked up with the series number of a system frame; 3
// and 15 are known, so 17 can stand for an unknown one.
class Handle : public ProductHandleBase
{
public:
    explicit Handle(QObject* parent = nullptr)
        : ProductHandleBase(ProductType::Pellaron, parent)
    {
        productKey_ = QStringLiteral("uwb");
        seriesNames_ = {{3, QStringLiteral("Series Three")}, {15, QStringLiteral("Series Fifteen")}};
    }
    QString readParameter() override { return QString(); }
};

// A Qt message handler is a plain function without an object, so what it collects and the handler
// it forwards to live at namespace scope.
QStringList warnings;
QtMessageHandler previousHandler = nullptr;
void keepWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtWarningMsg)
        warnings << text;
    // Debug output is dropped; everything else, recorded warnings included, still reaches the
    // handler that was installed before.
    if (type != QtDebugMsg)
        previousHandler(type, context, text);
}

// The "uwb" segment has to match the product key set in Handle, or the files put here are not the
// ones the handle asks for.
const QString kRelease = QStringLiteral("/software/products/uwb/firmware/release/");

} // namespace

class TestProductHandleBase : public QObject
{
    Q_OBJECT

    LoopbackHttpServer* server_ = nullptr;

    // Plays the device's part: takes a frame as hex without its checksum, fills the checksum in
    // and gives the bytes straight to the shared ProtocolSystem. A handle learns of them only when
    // the test then calls updateSystemInfo().
    void receive(const QByteArray& hex)
    {
        ProtocolSystem::Frame_t frame = ProtocolSystem::Frame_t::fromByteArray(QByteArray::fromHex(hex));
        frame.updateCheckSum();
        ProtocolSystem::me->handleData(frame.toByteArray());
    }

private slots:
    // Runs once, before the first test. The protocol, the download manager and the server made
    // here are shared by all tests, so a setting changed on one of them lasts into later tests and
    // rows.
    void initTestCase()
    {
        previousHandler = qInstallMessageHandler(keepWarnings);
        ZPathLocal::init();
        ProtocolSystem::createInstance(this);
        ZDownloadManager::createInstance(this);
        server_ = new LoopbackHttpServer(TestEnvironment::instance()->root() + "/served", this);
        QVERIFY(server_->isListening());
        // From here on the download links lead to the loopback server, so no test needs a network.
        ZPathFtp::setBaseUrl(server_->baseUrl());
    }

    // Qt Test calls this before each test function and again before each data row, so the warnings
    // counted in a row are that row's own.
    void init() { warnings.clear(); }

    void actionsFollowActivationPagesOnlyHide()
    {
        Handle handle;
        QCOMPARE(handle.productType_, ProductType::Pellaron);
        QVERIFY(!handle.activated_ && handle.baudrate_ == 0 && handle.firmwareVersion_.isNull());
        QAction first("first");
        // On the heap because the test deletes it halfway, while the handle still exists.
        auto* second = new QAction("second");
        QWidget page;
        handle.appendActionToToolBar(&first);
        handle.appendActionToToolBar(second);
        handle.appendPage(&page);
        QCOMPARE(handle.actions_, (QList<QAction*>{&first, second}));

        handle.handleActivated(false);
        // The test shows the page itself, since the handle never does; that gives the later
        // deactivation something to hide.
        page.show();
        QVERIFY(!first.isVisible() && !second->isVisible() && page.isVisible());
        handle.handleActivated(true);
        QVERIFY(handle.activated_ && first.isVisible() && second->isVisible());
        handle.handleActivated(false);
        QVERIFY(!first.isVisible() && page.isHidden());
        handle.handleActivated(true);
        QVERIFY(first.isVisible() && page.isHidden()); // activation opens no page

        // An action that goes is no longer touched.
        delete second;
        QCOMPARE(handle.actions_, QList<QAction*>{&first});
        // Would reach the deleted action if the handle still had it in its list.
        handle.handleActivated(false);
        QVERIFY(!first.isVisible());
    }

    void identityFromTheSystemFrame_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QString>("series");
        QTest::addColumn<QString>("firmware");
        QTest::addColumn<QString>("hardware");
        QTest::addColumn<int>("baudrate");
        //                            hdr  cmd ser typ hw    firmware  reserved          baud   r  id time
        QTest::newRow("three numbers") << QByteArray("5200010300" "0001" "00020103" "ffffffffffffffff" "00100e")
                                       << "Series Three" << "3.1.2" << "1.0" << 921600;
        // Here the fourth firmware number is 5 and therefore shown. Series 0f is 15, and baud rate
        // 00 c2 01 is 0x01C200 = 115200.
        QTest::newRow("fourth number") << QByteArray("5200000f00" "0302" "05020103" "ffffffffffffffff" "00c201")
                                       << "Series Fifteen" << "3.1.2.5" << "2.3" << 115200;
        // Series 0x11 is 17, which Handle's map lacks: the name must come out empty and a warning
        // must be given.
        QTest::newRow("unknown series") << QByteArray("5200001100" "0100" "00000001" "ffffffffffffffff" "000000")
                                        << "" << "1.0.0" << "0.1" << 0;
    }
    void identityFromTheSystemFrame()
    {
        QFETCH(QByteArray, frame);
        QFETCH(QString, series);
        QFETCH(QString, firmware);
        QFETCH(QString, hardware);
        QFETCH(int, baudrate);
        Handle handle;
        // A name left from an earlier device; the unknown series has to clear it, not just leave
        // it alone.
        handle.seriesName_ = "stale";
        receive(frame);
        handle.updateSystemInfo();
        QCOMPARE(handle.seriesName(), series);
        QCOMPARE(handle.firmwareVersion_.toString(), firmware);
        QCOMPARE(handle.hardwareVersion_.toString(), hardware);
        QCOMPARE(handle.baudrate_, baudrate);
        // The warning is expected exactly once for the unknown series and not at all for the known
        // ones.
        const QStringList illegal = warnings.filter("Product series is illegal: 17");
        QCOMPARE(illegal.size(), series.isEmpty() ? 1 : 0);
    }

    void releaseNotesLinks_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("tail");
        // Only the user channel puts the code into its path; for a release the code given here
        // must leave no trace.
        QTest::newRow("release") << 0 << "ignored" << "/uwb/firmware/release/release-notes.txt";
        QTest::newRow("beta") << 1 << "" << "/uwb/firmware/beta/release-notes.txt";
        QTest::newRow("user") << 2 << "Ab3_x" << "/uwb/firmware/user/Ab3_x/release-notes.txt";
        // The code stays one segment of the path whatever it holds.
        QTest::newRow("user, unsafe text") << 2 << "../beta/x?y#z w"
                                           << "/uwb/firmware/user/..%2Fbeta%2Fx%3Fy%23z%20w/release-notes.txt";
    }
    void releaseNotesLinks()
    {
        QFETCH(int, type);
        QFETCH(QString, code);
        QFETCH(QString, tail);
        Handle handle;
        const QString link = handle.getFirmwareReleaseNotesLink(ProductHandleBase::ReleaseNotesType(type), code);
        QCOMPARE(link, ZPathFtp::kProducts + tail);
        // The link must already be fully encoded: a raw space, for instance, would come back from
        // QUrl as %20 and the two would differ.
        QCOMPARE(QUrl(link).toString(QUrl::FullyEncoded), link);
    }

    // The first run of numbers joined by dots counts, without the dot before the file extension. A
    // number alone, as in fw7.bin, is no version, and the result is then an empty string.
    void versionInFileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("version");
        QTest::newRow("plain") << "fw_v3.1.2.bin" << "3.1.2";
        QTest::newRow("first of two") << "a1.2_b3.4.bin" << "1.2";
        QTest::newRow("none") << "firmware.bin" << "";
        QTest::newRow("single number") << "fw7.bin" << "";
    }
    void versionInFileName()
    {
        QFETCH(QString, name);
        QFETCH(QString, version);
        QCOMPARE(ProductHandleBase::getVersionNumber(name).toString(), version);
    }

    void latestImageDownloads()
    {
        const QByteArray image(70000, '\xA5');
        // The sections are chosen around the installed 3.0.5 and the offered 3.1.2: one equal to
        // the installed version, two above it up to the offered one, and 3.2.0 beyond the offer.
        QVERIFY(server_->putFile(kRelease + "release-notes.txt", "FirmwareFileName=fw_v3.1.2.bin\n"
                                                                 "FirmwareSHA256=ABCdef0123\n"
                                                                 "[English]\n3.0.5=old\n3.1.0=middle\n"
                                                                 "3.1.2=latest\n3.2.0=future\n"));
        QVERIFY(server_->putFile(kRelease + "fw_v3.1.2.bin", image));
        Handle handle;
        receive("52000003000001" "00050003" "ffffffffffffffff"); // firmware 3.0.5
        handle.updateSystemInfo();
        QCOMPARE(handle.firmwareVersion_.toString(), QString("3.0.5"));

        // An empty string means success; a failure returns its text instead.
        QCOMPARE(handle.checkFirmwareUpdate(ProductHandleBase::kReleaseNotesRelease, QString()), QString());
        QCOMPARE(handle.firmwareFile_, ZPathLocal::kTemp + "/fw_v3.1.2.bin");
        QFile file(handle.firmwareFile_);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), image);
        QCOMPARE(handle.latestFirmwareVersion_.toString(), QString("3.1.2"));
        // The hash was published in mixed case and is kept in lower case, so a comparison with it
        // has to use lower case too.
        QCOMPARE(handle.firmwareSha256_, QString("abcdef0123")); // as published, for the image check
        // Only 3.1.0 and 3.1.2 are new: 3.0.5 is already installed and 3.2.0 is later than the
        // image on offer. The full notes below keep all four, newest first, though the file lists
        // them oldest first.
        QCOMPARE(handle.newReleaseNotes_.count("[v"), 2);
        QVERIFY(handle.newReleaseNotes_.startsWith("[v3.1.2]\nlatest\n"));
        QVERIFY(handle.newReleaseNotes_.contains("[v3.1.0]\nmiddle\n"));
        QCOMPARE(handle.allReleaseNotes_.count("[v"), 4);
        QVERIFY(handle.allReleaseNotes_.startsWith("[v3.2.0]"));
        // The server's log runs on across tests, so only its last two entries are compared: the
        // notes first, since they name the image, then the image.
        QCOMPARE(server_->requests().mid(server_->requests().size() - 2),
                 (QStringList{kRelease + "release-notes.txt", kRelease + "fw_v3.1.2.bin"}));
    }

    // Each failure gives its text; nothing but what arrived whole is used.
    void firmwareChannelFailures_data()
    {
        QTest::addColumn<QByteArray>("notes"); // empty: the notes answer 404
        QTest::addColumn<bool>("imageServed");
        QTest::addColumn<bool>("imageStalls");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("firmwareFile");
        QTest::newRow("notes missing") << QByteArray() << true << false << "Download release notes failed." << "";
        QTest::newRow("no image named") << QByteArray("[English]\n1.0=x\n") << true << false
                                        << "Read release notes failed." << "";
        QTest::newRow("image name with a folder") << QByteArray("FirmwareFileName=../fw_v9.9.9.bin\n") << true
                                                  << false << "Read release notes failed." << "";
        QTest::newRow("absolute image name") << QByteArray("FirmwareFileName=/etc/fw_v9.9.9.bin\n") << true
                                             << false << "Read release notes failed." << "";
        // Once the notes have named an image, firmwareFile_ holds the bare name; it becomes a full
        // path in the temporary folder only after a successful download. The earlier rows fail
        // before that and leave it empty.
        QTest::newRow("image missing") << QByteArray("FirmwareFileName=fw_v9.9.9.bin\n") << false << false
                                       << "Download firmware file failed." << "fw_v9.9.9.bin";
        QTest::newRow("image stalls") << QByteArray("FirmwareFileName=fw_v9.9.9.bin\n") << true << true
                                      << "Download firmware file failed." << "fw_v9.9.9.bin";
    }
    void firmwareChannelFailures()
    {
        QFETCH(QByteArray, notes);
        QFETCH(bool, imageServed);
        QFETCH(bool, imageStalls);
        QFETCH(QString, error);
        QFETCH(QString, firmwareFile);
        const QString beta = "/software/products/uwb/firmware/beta/";
        // The temporary folder is shared with other tests and rows; an image left there would make
        // the check for its absence fail.
        QFile::remove(ZPathLocal::kTemp + "/fw_v9.9.9.bin");
        QFile::remove(ZPathLocal::kTemp + "/release-notes.txt");
        // Clears the 404 or stall that an earlier row set on these paths. This must come before
        // the row sets its own answers.
        server_->answerNormally(beta + "release-notes.txt");
        server_->answerNormally(beta + "fw_v9.9.9.bin");
        if (notes.isEmpty())
            server_->answerNotFound(beta + "release-notes.txt");
        else
            QVERIFY(server_->putFile(beta + "release-notes.txt", notes));
        QVERIFY(server_->putFile(beta + "fw_v9.9.9.bin", QByteArray(50000, 'f')));
        // A real file at the place ../fw_v9.9.9.bin leads to, so that row can't pass merely
        // because nothing was there to fetch.
        QVERIFY(server_->putFile("/software/products/uwb/firmware/fw_v9.9.9.bin", "outside the channel"));
        if (!imageServed)
            server_->answerNotFound(beta + "fw_v9.9.9.bin");
        if (imageStalls)
            server_->answerStall(beta + "fw_v9.9.9.bin", 1000);
        // Shortened so that the stalled row gives up quickly; the default is put back after the
        // call because the manager is shared.
        ZDownloadManager::me->setStallTimeout(300);
        const int requestsBefore = server_->requests().size();

        Handle handle;
        QCOMPARE(handle.checkFirmwareUpdate(ProductHandleBase::kReleaseNotesBeta, QString()), error);
        ZDownloadManager::me->setStallTimeout(ZDownloadManager::kDefaultStallTimeoutMs);
        QCOMPARE(handle.firmwareFile_, firmwareFile);
        // Neither a refused name nor a broken-off download may leave an image behind, not even a
        // partial one.
        QVERIFY(!QFile::exists(ZPathLocal::kTemp + "/fw_v9.9.9.bin"));
        // Paths are cleaned before the comparison, so a request for beta/../fw_v9.9.9.bin counts
        // as one outside the beta folder although its raw text begins with that folder.
        for (const QString& path : server_->requests().mid(requestsBefore))
            QVERIFY2(QDir::cleanPath(path).startsWith(beta), qPrintable(path));
    }
};

ZTEST_MAIN(TestProductHandleBase)
#include "tst_producthandlebase.moc"
