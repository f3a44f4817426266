// The firmware update over the cable and over the air against the
// scriptable device's bootloader: the handshake at its rates, the frames
// with their flags, addresses and padding, lost, corrupted and refused
// acknowledgements, the failures with their texts, the checks an image
// passes before anything is sent, and the port's rate on every way out.
#include "scriptabledevice.h"
#include "seriallinkrig.h"
#include "testenvironment.h"

#include "common/zcolorschememanager.h"
#include "device_link/serial/zuiserialportassistant.h"
#include "device_link/system/producthandlebase.h"
#include "device_link/system/protocolsystem.h"
#include "device_link/system/ziproductregistry.h"
#include "products/pellaron/config/nodewidgetcache.h"
#include "products/pellaron/config/widgetnode.h"
#include "products/pellaron/firmware/firmwareupdater.h"
#include "products/pellaron/firmware/protocolfirmware.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

constexpr int kStartRate = 115200;

class Handle : public ProductHandleBase
{
public:
    Handle()
        : ProductHandleBase(ProductType::Pellaron)
    {
    }
    QString readParameter() override { return QString(); }
};

// The current product, for the new image's version and the flash size.
class Registry : public ZIProductRegistry
{
public:
    Registry() { me = this; }
    ~Registry() override { me = nullptr; }
    QToolBar* productToolBar() const override { return nullptr; }
    ProductHandleBase* currentHandle() const override { return &handle_; }
    ProductHandleBase* setCurrentProduct(ProductType, int) override { return &handle_; }
    Handle& handle() const { return handle_; }

private:
    mutable Handle handle_;
};

QByteArray image(int size, quint32 seed = 7)
{
    QByteArray bytes(size, '\0');
    QRandomGenerator random(seed);
    for (char& byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

} // namespace

class TestFirmwareUpdater : public QObject
{
    Q_OBJECT

    std::unique_ptr<SerialLinkRig> link_;
    std::unique_ptr<ScriptableDevice> device_;
    std::unique_ptr<Registry> registry_;
    ProtocolSystem* system_ = nullptr;
    FirmwareUpdater* updater_ = nullptr;
    QTemporaryDir dir_;

    QString writeImage(const QByteArray& bytes, const QString& name = "fw_1.4.2.bin")
    {
        const QString path = dir_.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return QString();
        return path;
    }

    // A file of that many bytes (sparse: zeros that take no room).
    QString sizedImage(qint64 size)
    {
        const QString path = dir_.filePath(QStringLiteral("fw_sized_%1.bin").arg(size));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(size))
            return QString();
        return path;
    }

    ScriptableDevice::Bootloader& boot() { return device_->cable().bootloader; }
    int portRate() const { return link_->port()->baudRate(QSerialPort::AllDirections); }
    QString terminalRate() const { return link_->terminal()->cmbBaudRate()->currentText(); }

    // What a cable update must leave, whatever its end: the port at the
    // starting rate, shown so by the terminal.
    void verifyRateRestored()
    {
        QCOMPARE(portRate(), kStartRate);
        QCOMPARE(terminalRate(), QString::number(kStartRate));
    }

    // The image as the bootloader holds it: the file, then 0xFF up to the
    // end of the last frame.
    static QByteArray flashed(const QByteArray& file)
    {
        const int frames = (file.size() + 971) / 972;
        return file + QByteArray(frames * 972 - file.size(), '\xff');
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        ZColorSchemeManager::createInstance(TestEnvironment::instance()->root() + "/color_scheme", nullptr)
            ->applyColorScheme(QString());
        link_.reset(new SerialLinkRig);
        registry_.reset(new Registry);
        registry_->handle().latestFirmwareVersion_ = QVersionNumber(1, 4, 2);
        system_ = ProtocolSystem::createInstance(nullptr);
        updater_ = FirmwareUpdater::createInstance(nullptr);
    }

    void cleanupTestCase()
    {
        delete updater_;
        delete ProtocolFirmware::me;
        delete Pellaron::NodeWidgetCache::me;
        delete system_;
        registry_.reset();
        device_.reset();
        link_.reset();
    }

    void init()
    {
        device_.reset(new ScriptableDevice(1, 0));
        device_->enableBootloader();
        link_->terminal()->setCurrentBaudrate(kStartRate, true);
        QVERIFY(link_->open(device_->portPath()));
        updater_->setExpectedSha256(QString());
    }

    void cleanup()
    {
        link_->close();
        device_.reset();
    }

    // The whole image goes frame by frame, each acknowledged, the last one
    // flagged and padded; the progress counts the frames.
    void cableUpdateWritesTheImage_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("two whole frames") << 2 * 972;
        QTest::newRow("one byte over a frame") << 973;
        QTest::newRow("three frames, the last short") << 2500;
    }
    void cableUpdateWritesTheImage()
    {
        QFETCH(int, size);
        const QByteArray bytes = image(size);
        boot().firmwareAfter = QByteArray::fromHex("00020401");
        QSignalSpy count(updater_, &FirmwareUpdater::firmwareFrameCountChanged);
        QSignalSpy progress(updater_, &FirmwareUpdater::currentFirmwareFrameChanged);

        QCOMPARE(updater_->startUpdate(writeImage(bytes)), QString());

        const int frames = (size + 971) / 972;
        QCOMPARE(boot().errors, QStringList());
        QCOMPARE(device_->badFrames(), 0);
        QVERIFY(boot().complete);
        QCOMPARE(boot().image, flashed(bytes));
        QCOMPARE(boot().addresses.size(), frames);
        for (int i = 0; i < frames; ++i) {
            QCOMPARE(boot().addresses.at(i), quint32(0x08020000 + 972 * i));
            QCOMPARE(int(boot().flags.at(i)), i == frames - 1 ? 0x02 : 0x00); // never sent again
        }
        QCOMPARE(count.size(), 1);
        QCOMPARE(count.first().first().toInt(), frames);
        QList<int> values;
        for (const QList<QVariant>& signal : progress)
            values << signal.first().toInt();
        QList<int> expected;
        for (int i = 0; i <= frames; ++i)
            expected << i;
        QCOMPARE(values, expected);

        // The request: a system write asking for the update, the size in
        // KB rounded up, no version over the cable.
        const QByteArray request = device_->framesWithHeader(QByteArray::fromHex("5200")).first();
        QCOMPARE(request.left(7), QByteArray::fromHex("52000000000000"));
        QCOMPARE(request.mid(7, 4), QByteArray(4, '\0'));
        QCOMPARE(request.mid(11, 8), QByteArray(8, '\xff'));
        QCOMPARE(request.mid(19, 9), QByteArray(9, '\0'));
        QCOMPARE(ScriptableDevice::le(request, 28, 2), quint32((size + 1023) / 1024));
        QCOMPARE(int(request.at(30)), 0x01);
        // Asked at the node's rate, the bootloader met at 921600.
        QCOMPARE(boot().requestRates.first(), kStartRate);
        QCOMPARE(boot().requestRates.last(), 921600);
        QCOMPARE(boot().handshakeAnswers, 1);
        verifyRateRestored();
    }

    // A handshake that is not ready at once goes on; an acknowledgement
    // lost, spoilt or refused makes the frame go again with the
    // retransmission flag, and the image still arrives whole.
    void acknowledgementsRetried_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("bootloader not ready at first") << "not ready";
        QTest::newRow("acknowledgement lost") << "lost";
        QTest::newRow("acknowledgement with a wrong sum") << "corrupt";
        QTest::newRow("frame refused twice") << "refused";
    }
    void acknowledgementsRetried()
    {
        QFETCH(QString, fault);
        const QByteArray bytes = image(2500, 11);
        QList<quint8> flags = {0x00, 0x00, 0x02};
        if (fault == "not ready") {
            boot().notReadyAnswers = 5;
        } else if (fault == "lost") {
            boot().dropAcks.insert(1, 1);
            flags = {0x00, 0x00, 0x01, 0x02};
        } else if (fault == "corrupt") {
            boot().corruptAcks.insert(1, 1);
            flags = {0x00, 0x00, 0x01, 0x02};
        } else {
            boot().refuseAcks.insert(1, 2);
            flags = {0x00, 0x00, 0x01, 0x01, 0x02};
        }

        QCOMPARE(updater_->startUpdate(writeImage(bytes)), QString());

        QCOMPARE(boot().errors, QStringList());
        QCOMPARE(boot().image, flashed(bytes));
        QCOMPARE(boot().flags, flags);
        QCOMPARE(boot().handshakeAnswers, fault == "not ready" ? 6 : 1);
        verifyRateRestored();
    }

    // Every failure ends with its text, sends no more and leaves the port
    // at its starting rate.
    void failuresEndWithTheirText_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("frames");
        QTest::newRow("no bootloader answers") << "silent" << "handshake failed" << 0;
        QTest::newRow("first frame refused") << "first" << "can't write firmware in first time" << 3;
        QTest::newRow("second frame refused") << "second" << "can't write firmware in 1944/2500" << 4;
    }
    void failuresEndWithTheirText()
    {
        QFETCH(QString, fault);
        QFETCH(QString, text);
        QFETCH(int, frames);
        if (fault == "silent")
            boot().silentHandshakes = -1;
        else
            boot().refuseAcks.insert(fault == "first" ? 0 : 1, 3);

        QCOMPARE(updater_->startUpdate(writeImage(image(2500))), text);
        QCOMPARE(device_->framesWithHeader(QByteArray::fromHex("5201")).size(), frames);
        if (fault == "silent")
            QCOMPARE(device_->framesWithHeader(QByteArray::fromHex("5200")).size(), 3 * 21);
        verifyRateRestored();
    }

    // An image is sent only after its checks; the reason is the text, and
    // not a byte goes to the node.
    void imagesAreCheckedBeforeAnythingIsSent_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("size"); // > 0: a file of that size instead
        QTest::addColumn<QByteArray>("sha256");
        QTest::addColumn<QString>("text");
        const QByteArray bytes = image(2500);
        const QByteArray good = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
        const QByteArray other = QCryptographicHash::hash(image(2500, 8), QCryptographicHash::Sha256).toHex();
        QTest::newRow("empty file") << QByteArray() << qint64(0) << QByteArray()
                                    << "Firmware is not ready: The firmware file is empty";
        QTest::newRow("larger than the request can announce")
            << QByteArray() << qint64(65535 * 1024 + 1) << QByteArray()
            << "Firmware is not ready: The firmware file (67107841 bytes) is larger than an update can carry: at most "
               "67107840 bytes (65535 KB, the largest size the update request can announce)";
        QTest::newRow("another image's hash")
            << bytes << qint64(0) << other
            << "Firmware is not ready: The firmware file does not match its published SHA-256";
        QTest::newRow("its own hash, in capitals") << bytes << qint64(0) << good.toUpper() << QString();
    }
    void imagesAreCheckedBeforeAnythingIsSent()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, size);
        QFETCH(QByteArray, sha256);
        QFETCH(QString, text);
        updater_->setExpectedSha256(QString::fromLatin1(sha256));
        const QString path = size > 0 ? sizedImage(size) : writeImage(bytes);
        QVERIFY(!path.isEmpty());

        QCOMPARE(updater_->startUpdate(path), text);
        if (text.isEmpty()) {
            QCOMPARE(boot().image, flashed(bytes));
        } else {
            QCOMPARE(updater_->startRemoteUpdate(path), text);
            QVERIFY(device_->frames().isEmpty());
        }
        verifyRateRestored();
    }

    // Any image up to the largest size the request's 16-bit KB field
    // announces is taken, whatever the product; one byte more is refused.
    void imagesUpToTheRequestsSizeFieldAreTaken_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("taken");
        QTest::newRow("1 MB") << qint64(1024 * 1024) << true;
        QTest::newRow("65535 KB, the bound") << FirmwareUpdater::kLargestImage << true;
        QTest::newRow("one byte over the bound") << FirmwareUpdater::kLargestImage + 1 << false;
    }
    void imagesUpToTheRequestsSizeFieldAreTaken()
    {
        QFETCH(qint64, size);
        QFETCH(bool, taken);
        QCOMPARE(FirmwareUpdater::kLargestImage, qint64(67107840));
        const QString path = sizedImage(size);
        QSignalSpy count(updater_, &FirmwareUpdater::firmwareFrameCountChanged);
        QCOMPARE(updater_->loadFirmware(path, false), taken);
        QCOMPARE(FirmwareUpdater::checkImage(path, QString()).isEmpty(), taken);
        if (!taken) {
            QVERIFY2(updater_->loadError().contains("67107840 bytes"), qPrintable(updater_->loadError()));
            QCOMPARE(count.size(), 0);
            return;
        }
        QCOMPARE(count.size(), 1);
        QCOMPARE(count.first().first().toLongLong(), (size + 971) / 972);
        QCOMPARE(FirmwareUpdater::sizeInKb(size), quint16((size + 1023) / 1024));
    }

    // Unplugging the device or cancelling ends the update at once, with the
    // port back at its starting rate.
    void unplugAndCancelEndTheUpdate_data()
    {
        QTest::addColumn<bool>("unplug");
        QTest::newRow("device unplugged") << true;
        QTest::newRow("cancelled") << false;
    }
    void unplugAndCancelEndTheUpdate()
    {
        QFETCH(bool, unplug);
        boot().onFrame = [this, unplug](int frame) {
            if (frame != 2)
                return;
            QTimer::singleShot(0, this, [this, unplug] {
                if (unplug)
                    device_->port().unplug();
                else
                    updater_->cancel();
            });
        };
        // The third frame is not acknowledged: only the end of the port or
        // the cancel can end its wait early.
        boot().dropAcks.insert(2, 3);
        const QString result = updater_->startUpdate(writeImage(image(5000)));
        QCOMPARE(result, unplug ? QString("can't write firmware in 2916/5000") : QString("Firmware update cancelled"));
        // The third frame went once: its wait ended without a time-out.
        QCOMPARE(device_->framesWithHeader(QByteArray::fromHex("5201")).size(), 3);
        QCOMPARE(link_->port()->isOpen(), !unplug);
        verifyRateRestored();
        QVERIFY(!updater_->isUpdating());
    }

    // While the node streams its output: unplugged in the handshake or
    // while a frame waits for its acknowledgement, an acknowledgement that
    // comes late or twice. The update ends with its text and the port at
    // its rate; after an unplug a new device takes a whole update.
    void faultsUnderLoad_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("text");
        QTest::newRow("unplugged in the handshake") << "unplug handshake" << "handshake failed";
        QTest::newRow("unplugged while a frame waits") << "unplug frame" << "can't write firmware in 1944/2500";
        QTest::newRow("acknowledgement late") << "late" << "";
        QTest::newRow("acknowledgements twice") << "twice" << "";
    }
    void faultsUnderLoad()
    {
        QFETCH(QString, fault);
        QFETCH(QString, text);
        const auto stream = [this] {
            device_->setStream(10, [] { return ScriptableDevice::aoaNodeFrame(1, 2, 0, 0, 3700, {}); });
        };
        stream();
        const QByteArray bytes = image(2500, 5);
        if (fault == "unplug handshake") {
            boot().silentHandshakes = -1;
            QTimer::singleShot(300, this, [this] { device_->port().unplug(); });
        } else if (fault == "unplug frame") {
            boot().dropAcks.insert(1, 3);
            boot().onFrame = [this](int frame) {
                if (frame == 1)
                    QTimer::singleShot(0, this, [this] { device_->port().unplug(); });
            };
        } else if (fault == "late") {
            // the first send of the second frame is answered after its wait
            bool delayed = false;
            boot().onFrame = [this, delayed](int frame) mutable {
                device_->cable().replyDelayMs = frame == 1 && !delayed ? 2100 : 0;
                delayed = delayed || frame == 1;
            };
        } else {
            device_->cable().repeatAfterMs = 5;
        }

        QCOMPARE(updater_->startUpdate(writeImage(bytes)), text);
        verifyRateRestored();
        QVERIFY(!updater_->isUpdating());
        QVERIFY(!ProtocolSystem::me->isUsingForRead());
        QCOMPARE(link_->port()->isOpen(), !fault.startsWith("unplug"));
        if (text.isEmpty()) {
            QVERIFY(boot().complete);
            QCOMPARE(boot().errors, QStringList());
            QCOMPARE(boot().image, flashed(bytes));
            return;
        }

        // A new device at the rate the port was given back.
        device_.reset(new ScriptableDevice(1, 0));
        device_->enableBootloader();
        QVERIFY(link_->open(device_->portPath()));
        QCOMPARE(portRate(), kStartRate);
        stream();
        QCOMPARE(updater_->startUpdate(writeImage(bytes)), QString());
        QVERIFY(boot().complete);
        QCOMPARE(boot().errors, QStringList());
        QCOMPARE(boot().image, flashed(bytes));
        verifyRateRestored();
    }

    // Over the air: six broadcast requests with the new version, the first
    // frame five times, the erase wait, then the image five times over,
    // nothing waited for. The nodes of role NODE that took the whole image
    // run its version; the baud rate stays.
    void overTheAir()
    {
        const QByteArray bytes = image(1500, 21);
        QList<ScriptableDevice::Node*> nodes = device_->addNetwork(Pellaron::kRoleNode, {1, 2, 3});
        for (ScriptableDevice::Node* node : nodes)
            node->bootloader.eraseMs = 1000;
        nodes.at(1)->bootloader.lossEvery = 3;
        nodes.at(2)->bootloader.present = false;
        link_->terminal()->setCurrentBaudrate(921600, true);
        QSignalSpy count(updater_, &FirmwareUpdater::firmwareFrameCountChanged);
        QSignalSpy progress(updater_, &FirmwareUpdater::currentFirmwareFrameChanged);

        QCOMPARE(updater_->startRemoteUpdate(writeImage(bytes)), QString());

        QList<ScriptableDevice::Relay> relays = device_->relays();
        QCOMPARE(relays.size(), 6 + 5 + 2 * 5);
        for (int i = 0; i < relays.size(); ++i) {
            const ScriptableDevice::Relay& relay = relays.at(i);
            QCOMPARE(int(relay.type), 0xA0);
            QCOMPARE(int(relay.role), int(Pellaron::kRoleNode));
            QCOMPARE(int(relay.id), 0xFF);
            if (i < 6) {
                QCOMPARE(relay.payload.size(), 32);
                QCOMPARE(relay.payload.mid(7, 4), QByteArray::fromHex("00020401")); // 1.4.2
                QCOMPARE(ScriptableDevice::le(relay.payload, 28, 2), 2u);
                QCOMPARE(int(relay.payload.at(30)) & 0x01, 0x01);
                continue;
            }
            QCOMPARE(relay.payload.size(), 984);
            const int frame = i < 11 ? 0 : (i - 11) % 2;
            QCOMPARE(ScriptableDevice::le(relay.payload, 7, 4), quint32(0x08020000 + 972 * frame));
            const int retransmission = i > 6 && i < 11 ? 1 : 0;
            QCOMPARE(int(relay.payload.at(2)), retransmission | (frame == 1 ? 0x02 : 0x00));
        }
        // The passes wait for the erase after the first frame.
        const QList<ScriptableDevice::Frame> frames = device_->frames();
        QVERIFY(frames.at(11).atMs - frames.at(10).atMs >= FirmwareUpdater::remoteEraseWaitMs(2) - 50);
        QCOMPARE(FirmwareUpdater::remoteEraseWaitMs(0), 4750);
        QCOMPARE(FirmwareUpdater::remoteEraseWaitMs(200), 6312);

        for (int i = 0; i < 2; ++i) {
            QVERIFY(nodes.at(i)->bootloader.complete);
            QCOMPARE(nodes.at(i)->bootloader.image, flashed(bytes));
            QCOMPARE(nodes.at(i)->system.mid(7, 4), QByteArray::fromHex("00020401"));
        }
        QVERIFY(!nodes.at(2)->bootloader.complete);
        QCOMPARE(nodes.at(2)->system.mid(7, 4), QByteArray::fromHex("00030201"));
        QCOMPARE(count.first().first().toInt(), 10);
        QCOMPARE(progress.last().first().toInt(), 10);
        QCOMPARE(progress.size(), 11);
        QCOMPARE(portRate(), 921600);
    }

    // Over the air a closed port ends the update with "serialport
    // disconnected"; the NODE tiles that are not normal then failed.
    void overTheAirOnAClosedPort()
    {
        Pellaron::NodeWidgetCache* cache = Pellaron::NodeWidgetCache::createInstance(nullptr);
        Pellaron::WidgetNode* done = cache->node(Pellaron::kRoleNode, 1);
        Pellaron::WidgetNode* busy = cache->node(Pellaron::kRoleNode, 2);
        for (Pellaron::WidgetNode* tile : {done, busy})
            tile->setUsed(true);
        done->setStatusIcon(Pellaron::kNodeStatusNormal);
        busy->setStatusIcon(Pellaron::kNodeStatusBusy);
        link_->close();

        QCOMPARE(updater_->startRemoteUpdate(writeImage(image(1500))), QString("serialport disconnected"));
        QCOMPARE(done->status(), Pellaron::kNodeStatusNormal);
        QCOMPARE(busy->status(), Pellaron::kNodeStatusError);
        cache->recycleAllResource();
    }
};

ZTEST_MAIN(TestFirmwareUpdater)
#include "tst_firmwareupdater.moc"
