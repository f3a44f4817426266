// The firmware update window in the whole program, against a UWB node with
// a bootloader on a pseudo-terminal and the loopback download server: the
// registry puts the window on the product tool bar and fetches the public
// firmware after a change of product; public, user-code and local images
// load with their version and notes (or say why not); the Update button
// follows the version rule; the update over the cable shows its progress,
// recognises the node again and gives the port its rate back; the update
// over the air is sent, the network searched against the new version, and
// the node on the cable updated on request.
#include "app/productsmanager.h"
#include "common/widgets/ztoolbar.h"
#include "common/zpathlocal.h"
#include "customize_protocol/widgetprotocolmanager.h"
#include "device_link/serial/zserialport.h"
#include "device_link/serial/zuiserialportassistant.h"
#include "device_link/system/widgetsysteminfo.h"
#include "loopbackhttpserver.h"
#include "products/pellaron/config/nodewidgetcache.h"
#include "products/pellaron/config/producthandle.h"
#include "products/pellaron/config/widgetnode.h"
#include "products/pellaron/config/widgetsetting.h"
#include "products/pellaron/config/widgetwirelesssetting.h"
#include "products/pellaron/config/zappmodeitem.h"
#include "products/pellaron/firmware/widgetfirmwareupdate.h"
#include "products/pellaron/protocols/pellaron.h"
#include "programrig.h"
#include "scriptabledevice.h"
#include "testenvironment.h"
#include "dialoganswerer.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QStackedLayout>
#include <QStatusBar>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>

using namespace Pellaron;

namespace {

constexpr int kStartRate = 115200;
const QString kChannels = QStringLiteral("/software/products/uwb/firmware/");

QByteArray image(int size, char fill)
{
    QByteArray bytes(size, fill);
    for (int i = 0; i < size; i += 7)
        bytes[i] = char(i & 0xFF);
    return bytes;
}

QByteArray sha256(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

QByteArray content(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("missing");
}

// What a screen reader reads of a widget: its name and its description.
QString spoken(QWidget* widget)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) + "\n" + accessible->text(QAccessible::Description)
                      : QString();
}


} // namespace

class TestFirmwareUpdate : public QObject
{
    Q_OBJECT

    QTemporaryDir serverRoot_;
    QTemporaryDir files_;
    std::unique_ptr<LoopbackHttpServer> server_;
    std::unique_ptr<ProgramRig> program_;
    std::unique_ptr<ScriptableDevice> device_;
    QStringList messages_;
    QString pictures_ = qEnvironmentVariable("ZARVOLIN_ITEM_PICTURES");

    static WidgetFirmwareUpdate* window() { return WidgetFirmwareUpdate::me; }
    static ProductHandle* handle() { return ProductHandle::me; }

    // The channel's notes naming the image, its notes per version and,
    // unless empty, the published hash.
    void publish(const QString& channel, const QString& name, const QByteArray& bytes, const QByteArray& hash)
    {
        QByteArray notes = "FirmwareFileName=" + name.toUtf8() + "\n";
        if (!hash.isEmpty())
            notes += "FirmwareSHA256=" + hash + "\n";
        notes += "[English]\n1.2.3=\"first\"\n1.3.0=\"radio fixes\"\n1.4.2=\"faster ranging\"\n";
        QVERIFY(server_->putFile(kChannels + channel + "/release-notes.txt", notes));
        QVERIFY(server_->putFile(kChannels + channel + "/" + name, bytes));
        server_->answerNormally(kChannels + channel + "/release-notes.txt");
    }

    QString writeFile(const QString& relative, const QByteArray& bytes)
    {
        const QString path = files_.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return QString();
        return path;
    }

    QStringList takeMessages()
    {
        QStringList out;
        out.swap(messages_);
        window()->statusBar()->clearMessage();
        return out;
    }

    void picture(const QString& name)
    {
        if (!pictures_.isEmpty())
            QVERIFY(window()->grab().save(pictures_ + "/" + name));
    }

    // The failure label says its failure once, as its first line (first);
    // what follows tells how to go on and names, in quotes, only buttons the
    // window shows. A screen reader reads all of it.
    void toldOnce(const QString& first)
    {
        QLabel* label = window()->failureLabel();
        QVERIFY(!label->isHidden());
        const QString text = label->text();
        QCOMPARE(text.section('\n', 0, 0), first);
        QStringList shown;
        for (QAbstractButton* button : window()->findChildren<QAbstractButton*>()) {
            if (button->isVisibleTo(window()) && !button->text().isEmpty())
                shown << button->text().remove('&');
        }
        const QString hint = text.section('\n', 1);
        QRegularExpressionMatchIterator quoted = QRegularExpression("[\"\u201c]([^\"\u201d]+)[\"\u201d]").globalMatch(hint);
        while (quoted.hasNext()) {
            const QString name = quoted.next().captured(1);
            QVERIFY2(shown.contains(name), qPrintable(QString("the hint names \"%1\" where the window shows %2: %3")
                                                          .arg(name, shown.join(", "), hint)));
        }
        QVERIFY2(spoken(label).contains(text), qPrintable(spoken(label)));
    }

    // act, once the event at hand is handled, when the relay frames have
    // carried count firmware frames (the first frame goes 5 times, then 3
    // frames a pass of a 2500-byte image): the update over the air is then
    // under way.
    void atRelayedFirmwareFrame(int count, const std::function<void()>& act)
    {
        auto relays = std::make_shared<int>(0);
        device_->onFrameHeard = [relays, count, act](const QByteArray& frame) {
            ScriptableDevice::Relay relay;
            if (ScriptableDevice::Relay::parse(frame, &relay) && relay.payload.startsWith(QByteArray::fromHex("5201"))
                && ++*relays == count)
                QTimer::singleShot(0, window(), act);
        };
    }

    int portRate() const
    {
        return ZUiSerialPortAssistant::me->serialPortHandle()->baudRate(QSerialPort::AllDirections);
    }

    // The node's firmware as the program last recognised it.
    void recognizeWithFirmware(quint8 major, quint8 minor, quint8 patch)
    {
        ScriptableDevice::setFirmware(device_->cable(), major, minor, patch);
        QVERIFY(WidgetSystemInfo::me->recognizeDevice());
        QCOMPARE(handle()->firmwareVersion_, QVersionNumber(major, minor, patch));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(serverRoot_.isValid() && files_.isValid());
        server_ = std::make_unique<LoopbackHttpServer>(serverRoot_.path());
        QVERIFY(server_->isListening());
        // No question about the empty protocol folder among ours.
        CustomizeProtocol::WidgetProtocolManager::emptyFolderQuestion_ = [](QWidget*) { return false; };
        program_ = std::make_unique<ProgramRig>(this);
        ZPathFtp::setBaseUrl(server_->baseUrl());
        QVERIFY(window());
        connect(window()->statusBar(), &QStatusBar::messageChanged, this, [this](const QString& text) {
            if (!text.isEmpty())
                messages_ << text;
        });
        window()->dataWaitMs_ = 300;
        window()->remoteSettleMs_ = 200;
        window()->findDelayMs_ = 0;
        window()->modeSwitchPauseMs_ = 100;

        const QByteArray release = image(2500, 'r');
        publish("release", "fw_v1.4.2.bin", release, sha256(release).toUpper());

        device_ = std::make_unique<ScriptableDevice>(kRoleNode, 0);
        device_->cable().setModes(kDRMode0, kDRMode0);
        device_->enableBootloader();
        ZUiSerialPortAssistant::me->setCurrentBaudrate(kStartRate, true);
        QVERIFY(ProgramRig::openPort(device_->portPath()));
    }

    void cleanupTestCase()
    {
        window()->close();
        program_.reset();
        device_.reset();
    }

    void cleanup() { takeMessages(); }

    // The registry made the window; recognition puts its action last on
    // the product tool bar, and 3000 ms after the product changed the
    // public firmware is fetched and loaded with its notes.
    void publicFirmwareFollowsAProductChange()
    {
        QAction* action = window()->actionVisible();
        QCOMPARE(action->text(), QString("Firmware update"));
        QVERIFY(WidgetSystemInfo::me->recognizeDevice());
        QCOMPARE(ProgramRig::visibleProductTools().last(), action);
        QVERIFY(window()->firmwareFileName().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!window()->firmwareFileName().isEmpty(), 8000);

        const QString file = window()->firmwareFileName();
        QCOMPARE(QFileInfo(file).path(), ZPathLocal::kTemp);
        QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(QFileInfo(file).fileName()).hasMatch());
        QCOMPARE(content(file), image(2500, 'r'));
        QVERIFY(!window()->isLocal());
        QVERIFY(window()->infoLabel()->text().startsWith("Firmware has been loaded : 1.4.2   time: "));
        const QString newer = window()->newReleaseNotesView()->toPlainText();
        QVERIFY(newer.startsWith("[v1.4.2]\nfaster ranging\n"));
        QVERIFY(newer.contains("[v1.3.0]") && !newer.contains("[v1.2.3]")); // the node runs 1.2.3
        QCOMPARE(window()->allReleaseNotesView()->toPlainText().count("[v"), 3);
        QVERIFY(window()->updateButton()->isEnabled());
        QCOMPARE(window()->updateButton()->text(), QString("Update Firmware"));

        action->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        QCOMPARE(window()->windowTitle(), QString("Firmware update"));
        QCOMPARE(window()->toolBar()->actions(),
                 (QList<QAction*>{window()->publicAction(), window()->betaAction(), window()->localAction(),
                                  window()->ignoreVersionAction()}));
        picture("firmware_notes.png");
        window()->showAllBox()->setChecked(true);
        QCOMPARE(window()->releaseNotesStack()->currentWidget(), window()->allReleaseNotesView());
        QCOMPARE(QSettings().value("FirmwareUpdate/ShowAllReleaseNotes").toBool(), true);
        window()->showAllBox()->setChecked(false);
    }

    // Each channel loads its image, or says why it did not and unloads.
    void channels_data()
    {
        QTest::addColumn<QString>("code");    // empty: Public Firmware
        QTest::addColumn<QString>("publish"); // what the channel serves
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("version"); // empty: nothing loaded
        QTest::newRow("public") << "" << "good" << "" << "1.4.2";
        QTest::newRow("user code") << "team-7" << "good" << "" << "1.5.0";
        QTest::newRow("unknown user code") << "nobody" << "missing"
                                           << "Download failed, please check user code or network connection" << "";
        QTest::newRow("public notes missing") << "" << "missing" << "Download release notes failed." << "";
        QTest::newRow("image not as published") << "" << "other hash"
                                                << "The firmware file does not match its published SHA-256" << "";
    }
    void channels()
    {
        QFETCH(QString, code);
        QFETCH(QString, publish);
        QFETCH(QString, message);
        QFETCH(QString, version);
        const QString channel = code.isEmpty() ? QString("release") : "user/" + code;
        const QString name = code.isEmpty() ? QString("fw_v1.4.2.bin") : QString("fw_v1.5.0.bin");
        const QByteArray bytes = image(3000, code.isEmpty() ? 'r' : 'u');
        if (publish == "missing")
            server_->answerNotFound(kChannels + channel + "/release-notes.txt");
        else
            this->publish(channel, name, bytes, sha256(publish == "good" ? bytes : QByteArray("else")));
        window()->setFirmwareFileName(writeFile("previous.bin", "previous"), "0.9", true);

        if (code.isEmpty()) {
            window()->publicAction()->trigger();
        } else {
            DialogAnswerer<QInputDialog> answer([code](QInputDialog* dialog) {
                QCOMPARE(dialog->labelText(), QString("Beta code"));
                dialog->setTextValue(code);
                dialog->accept();
            });
            window()->betaAction()->trigger();
            QCOMPARE(answer.seen(), 1);
            QCOMPARE(answer.title(), QString("Pull beta firmware"));
            QCOMPARE(QSettings().value("FirmwareUpdate/BetaCode").toString(), code);
        }
        QVERIFY(window()->publicAction()->isEnabled() && window()->betaAction()->isEnabled());
        QVERIFY(window()->centralWidget()->isEnabled());
        QCOMPARE(takeMessages(), message.isEmpty() ? QStringList() : QStringList{message});
        if (version.isEmpty()) {
            QVERIFY(window()->firmwareFileName().isEmpty());
            QVERIFY(!window()->updateButton()->isEnabled());
            // A check that failed tells so, with why: it found out nothing
            // about the latest firmware.
            const QString info = window()->infoLabel()->text();
            if (publish == "missing")
                QVERIFY2(info.startsWith("The firmware check failed: Download release notes failed. (") && info.contains("Not Found")
                             && info.contains("   time: "),
                         qPrintable(info));
            else
                QVERIFY(info.contains(message));
            QVERIFY(!info.contains("latest"));
            if (publish == "other hash") {
                window()->statusBar()->showMessage(message);
                picture("firmware_refused.png");
            }
        } else {
            QCOMPARE(content(window()->firmwareFileName()), bytes);
            QVERIFY(window()->infoLabel()->text().startsWith("Firmware has been loaded : " + version));
            QVERIFY(window()->newReleaseNotesView()->toPlainText().startsWith("[v1.4.2]"));
        }
        server_->answerNormally(kChannels + channel + "/release-notes.txt");
    }

    // With the download server out of reach the check fails, and the
    // window says so with the network's reason: never that the latest
    // firmware is there.
    void unreachableServerIsToldAsFailure_data()
    {
        QTest::addColumn<QString>("base");   // empty: a port nobody listens on
        QTest::addColumn<QString>("reason");
        QTest::newRow("connection refused") << "" << "Connection refused";
        QTest::newRow("host not found") << "http://nowhere.invalid" << "nowhere.invalid";
    }
    void unreachableServerIsToldAsFailure()
    {
        QFETCH(QString, base);
        QFETCH(QString, reason);
        const QByteArray release = image(2500, 'r');
        publish("release", "fw_v1.4.2.bin", release, sha256(release));
        if (base.isEmpty()) {
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            base = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
        }
        ZPathFtp::setBaseUrl(base);
        window()->setFirmwareFileName(writeFile("previous.bin", "previous"), "0.9", true);
        window()->publicAction()->trigger();
        ZPathFtp::setBaseUrl(server_->baseUrl());

        QCOMPARE(takeMessages(), QStringList{"Download release notes failed."});
        QVERIFY(window()->firmwareFileName().isEmpty());
        QVERIFY(!window()->updateButton()->isEnabled());
        // said once, with the network's reason, and read out
        const QString info = window()->infoLabel()->text();
        QVERIFY2(info.startsWith("The firmware check failed: Download release notes failed. (") && info.contains(reason), qPrintable(info));
        QVERIFY(!info.contains("latest"));
        QVERIFY2(spoken(window()->infoLabel()).contains(info), qPrintable(spoken(window()->infoLabel())));

        // Reached again, the same check loads the image.
        window()->publicAction()->trigger();
        QVERIFY(window()->infoLabel()->text().startsWith("Firmware has been loaded : 1.4.2   time: "));
    }

    // A local image takes its version from its own name (a dotted folder
    // says nothing), or asks for it; it is always allowed; a file failing
    // its checks or a version that is none loads nothing.
    void localImages_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("typed"); // "-": no question; empty: cancelled
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("message");
        const QByteArray bytes = image(1500, 'l');
        QTest::newRow("version in the name") << "v2.0/fw_1.1.0.bin" << bytes << "-" << "1.1.0" << "";
        QTest::newRow("version typed") << "v2.0/image.bin" << bytes << " 1.3.1.0 " << "1.3.1.0" << "";
        QTest::newRow("no version typed") << "v2.0/image.bin" << bytes << "" << ""
                                          << "Version number's format is illegal";
        QTest::newRow("no version in the text") << "v2.0/image.bin" << bytes << "abc" << ""
                                                << "Version number's format is illegal";
        QTest::newRow("empty file") << "v2.0/fw_1.1.0.bin" << QByteArray() << "-" << ""
                                    << "The firmware file is empty";
    }
    void localImages()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, typed);
        QFETCH(QString, version);
        QFETCH(QString, message);
        const QString path = writeFile(file, bytes);
        const QString before = writeFile("before.bin", "before");
        window()->setFirmwareFileName(before, "0.9", true);
        const QString folder = QSettings().value("FirmwareUpdate/LocalFirmwarePath", ZPathLocal::kUserData).toString();

        FileDialogAnswer choose(path);
        DialogAnswerer<QInputDialog> version_([typed](QInputDialog* dialog) {
            QCOMPARE(dialog->labelText(), QString("Example: 1.3.1.0"));
            QCOMPARE(dialog->textValue(), QDir::home().dirName());
            if (typed.isEmpty()) {
                dialog->reject();
                return;
            }
            dialog->setTextValue(typed);
            dialog->accept();
        });
        window()->localAction()->trigger();

        QCOMPARE(choose.answerer.seen(), 1);
        QCOMPARE(choose.directory, QFileInfo(folder).absoluteFilePath());
        QCOMPARE(version_.seen(), typed == "-" ? 0 : 1);
        if (typed != "-")
            QCOMPARE(version_.title(), QString("Version of the firmware"));
        QCOMPARE(QSettings().value("FirmwareUpdate/LocalFirmwarePath").toString(), QFileInfo(path).absolutePath());
        QCOMPARE(takeMessages(), message.isEmpty() ? QStringList() : QStringList{message});
        if (version.isEmpty()) {
            QVERIFY(window()->firmwareFileName() != path);
            return;
        }
        QCOMPARE(window()->firmwareFileName(), path);
        QVERIFY(window()->isLocal());
        QVERIFY(window()->infoLabel()->text().startsWith("Firmware has been loaded : " + version + "   time: "));
        QCOMPARE(handle()->latestFirmwareVersion_, QVersionNumber::fromString(version));
        QCOMPARE(window()->newReleaseNotesView()->toPlainText(), "Local firmware loaded:" + path);
        QCOMPARE(window()->allReleaseNotesView()->toPlainText(), "Local firmware loaded:" + path);
        QVERIFY(window()->updateButton()->isEnabled()); // older than the node's 1.2.3, but local
    }

    // The Update button: a downloaded image of the node's own version waits
    // for "Ignore Version"; nothing goes without an open port.
    void updateButtonFollowsTheVersion()
    {
        const QByteArray same = image(2000, 's');
        publish("release", "fw_v1.2.3.bin", same, QByteArray());
        window()->publicAction()->trigger();
        QVERIFY(window()->infoLabel()->text().startsWith("Firmware has been loaded : 1.2.3"));
        QVERIFY(!window()->updateButton()->isEnabled());
        window()->ignoreVersionAction()->trigger();
        QVERIFY(window()->updateButton()->isEnabled());
        window()->ignoreVersionAction()->trigger();
        QVERIFY(!window()->updateButton()->isEnabled());

        window()->setFirmwareFileName(writeFile("any.bin", "any"), "0.1", true);
        QVERIFY(window()->updateButton()->isEnabled());
        ZUiSerialPortAssistant::me->changeStatus(false);
        QVERIFY(!window()->updateButton()->isEnabled());
        QVERIFY(ProgramRig::openPort(device_->portPath()));
        QVERIFY(window()->updateButton()->isEnabled());

        window()->setWirelessUpdateEnabled(true);
        QCOMPARE(window()->updateButton()->text(), QString("Wireless Update"));
        window()->setWirelessUpdateEnabled(false);
        QCOMPARE(window()->updateButton()->text(), QString("Firmware Update"));
        const QByteArray release = image(2500, 'r');
        publish("release", "fw_v1.4.2.bin", release, sha256(release));
    }

    // Over the cable: the window waits with "Cancel" at hand while the
    // progress runs; the node takes the image, is recognised again with its
    // new firmware, and the port is back at its rate.
    void updateOverTheCable()
    {
        const QByteArray bytes = image(2500, 'c');
        window()->setFirmwareFileName(writeFile("fw_1.4.2.bin", bytes), "1.4.2", true);
        handle()->latestFirmwareVersion_ = QVersionNumber(1, 4, 2);
        ScriptableDevice::Bootloader& boot = device_->cable().bootloader;
        boot.clearRecord();
        boot.firmwareAfter = QByteArray::fromHex("00020401");
        device_->cable().replyDelayMs = 20; // so that the progress can be seen
        QList<QPair<bool, bool>> waiting; // central widget enabled, Cancel shown
        boot.onFrame = [&](int frame) {
            waiting << qMakePair(window()->centralWidget()->isEnabled(), window()->cancelButton()->isVisible());
            if (frame == 1)
                picture("firmware_progress.png");
        };
        QVERIFY(window()->updateButton()->isEnabled());
        window()->updateButton()->click();

        device_->cable().replyDelayMs = 0;
        boot.onFrame = nullptr;
        QCOMPARE(boot.errors, QStringList());
        QVERIFY(boot.complete);
        QCOMPARE(boot.image.left(2500), bytes);
        QCOMPARE(waiting, (QList<QPair<bool, bool>>{{false, true}, {false, true}, {false, true}}));
        QCOMPARE(window()->progressBar()->maximum(), 3);
        QCOMPARE(window()->progressBar()->value(), 3);
        QCOMPARE(takeMessages(), (QStringList{"Updating the firmware...", "Firmware update succeeded"}));
        QCOMPARE(handle()->firmwareVersion_, QVersionNumber(1, 4, 2));
        QCOMPARE(portRate(), kStartRate);
        QCOMPARE(ZUiSerialPortAssistant::me->cmbBaudRate()->currentText(), QString::number(kStartRate));
        QVERIFY(window()->centralWidget()->isEnabled() && !window()->cancelButton()->isVisible());
        window()->statusBar()->showMessage("Firmware update succeeded");
        picture("firmware_done.png");
    }

    // A failure ends the update with its text: an image that no longer
    // passes its checks sends nothing; a node without bootloader fails the
    // handshake; a bootloader that refuses a frame ends the writing. The
    // window is at hand again and the port at its rate. The failure stays
    // told in the window, after the status line's moment too, with what the
    // node does now and how to go on, until the user starts another action
    // there.
    void updateFailures_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("howToGoOn");
        QTest::newRow("image emptied after loading")
            << "emptied" << "Firmware is not ready: The firmware file is empty" << QString();
        QTest::newRow("no bootloader")
            << "no bootloader" << "handshake failed"
            << "The node on the cable was asked to take new firmware and may wait in its bootloader. Keep it "
               "connected and click \"Firmware Update\" to try again.";
        QTest::newRow("second frame refused")
            << "refused" << "can't write firmware in 1944/2500"
            << "The node on the cable waits in its bootloader and runs no firmware until an update completes. Keep "
               "it connected and click \"Firmware Update\" to send the firmware again.";
    }
    void updateFailures()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        QFETCH(QString, howToGoOn);
        const bool emptied = fault == "emptied";
        const QString path = writeFile("fw_1.4.3.bin", image(2500, 'f'));
        window()->setWirelessUpdateEnabled(false);
        window()->setFirmwareFileName(path, "1.4.3", true);
        if (emptied)
            QVERIFY(QFile(path).resize(0));
        ScriptableDevice::Bootloader& boot = device_->cable().bootloader;
        boot.clearRecord();
        boot.present = fault != "no bootloader";
        if (fault == "refused")
            boot.refuseAcks.insert(1, 3);
        device_->takeFrames();

        window()->updateButton()->click();

        boot.present = true;
        boot.refuseAcks.clear();
        QCOMPARE(device_->frames().isEmpty(), emptied);
        QCOMPARE(portRate(), kStartRate);
        QCOMPARE(ZUiSerialPortAssistant::me->cmbBaudRate()->currentText(), QString::number(kStartRate));
        QVERIFY(window()->centralWidget()->isEnabled() && window()->toolBar()->isEnabled());

        // still told once the status line's message is gone
        QTRY_VERIFY_WITH_TIMEOUT(window()->statusBar()->currentMessage().isEmpty(), 30000);
        QCOMPARE(takeMessages(), (QStringList{"Updating the firmware...", message}));
        const QString told = "The firmware update failed: " + message;
        QCOMPARE(window()->failureLabel()->text(), howToGoOn.isEmpty() ? told : told + "\n" + howToGoOn);
        toldOnce(told);
        QVERIFY(window()->infoLabel()->text().startsWith("Firmware has been loaded : 1.4.3"));
        // The Update button turned to the update over the air no longer
        // sends over the cable: the hint does not send the user there.
        window()->setWirelessUpdateEnabled(true);
        toldOnce(told);
        window()->setWirelessUpdateEnabled(false);
        QCOMPARE(window()->failureLabel()->text(), howToGoOn.isEmpty() ? told : told + "\n" + howToGoOn);

        // until another action starts
        window()->publicAction()->trigger();
        QVERIFY(window()->failureLabel()->isHidden());
        takeMessages();
        boot.clearRecord(); // the node runs its application again
    }

    // Over the air: the image is sent; the search after it checks the nodes
    // against the new version and the window tells which run it; the node
    // on the cable is then updated when the user says so, and goes back to
    // the wireless-setting mode.
    void updateOverTheAir()
    {
        recognizeWithFirmware(1, 2, 3);
        const QList<ScriptableDevice::Node*> nodes = device_->addNetwork(kRoleNode, {1, 2, 3});
        nodes.at(2)->bootloader.present = false;
        device_->cable().bootloader.clearRecord();
        WidgetSetting* page = handle()->widgetSetting();
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page));
        QTest::qWait(100); // the read the show queues
        device_->cable().setModes(kDRMode0, kDTMode0);
        QCOMPARE(page->readParameterOfNodeConnected(0), QString());
        QTRY_VERIFY(WidgetWirelessSetting::me->isVisible());
        WidgetWirelessSetting::me->firmwareAction()->setChecked(true);
        QVERIFY(window()->isWirelessUpdateEnabled());
        QCOMPARE(window()->updateButton()->text(), QString("Wireless Update"));

        const QByteArray bytes = image(1800, 'a');
        window()->setFirmwareFileName(writeFile("fw_1.4.2.bin", bytes), "1.4.2", true);
        handle()->latestFirmwareVersion_ = QVersionNumber(1, 4, 2);
        DialogAnswerer<QMessageBox> yes([](QMessageBox* box) {
            QCOMPARE(box->text(), QString("Do you want to update firmware of local node?"));
            QCOMPARE(box->defaultButton(), box->button(QMessageBox::Yes));
            box->button(QMessageBox::Yes)->click();
        });
        window()->updateButton()->click();

        QCOMPARE(yes.seen(), 1);
        QCOMPARE(yes.title(), QString("Wireless firmware update finished"));
        for (int i = 0; i < 2; ++i) {
            QVERIFY(nodes.at(i)->bootloader.complete);
            QCOMPARE(nodes.at(i)->bootloader.image.left(1800), bytes);
        }
        QVERIFY(!nodes.at(2)->bootloader.complete);
        const QStringList messages = takeMessages();
        QCOMPARE(messages.first(), QString("Sending the firmware over the air..."));
        QVERIFY2(messages.contains("Firmware 1.4.2 sent to the nodes, waiting for them to restart"),
                 qPrintable(messages.join('|')));
        QVERIFY2(messages.contains("Firmware 1.4.2 runs on 2 of 3 nodes: N1, N2; not on: N3 (1.2.3)"),
                 qPrintable(messages.join('|')));
        QVERIFY(messages.contains("Firmware update succeeded"));
        window()->statusBar()->showMessage(messages.at(messages.indexOf(QRegularExpression("Firmware 1.4.2 runs on.*"))));
        picture("firmware_air.png");
        // the node on the cable took the image too and went back
        QVERIFY(device_->cable().bootloader.complete);
        QCOMPARE(device_->cable().bootloader.image.left(1800), bytes);
        QCOMPARE(handle()->firmwareVersion_, QVersionNumber(1, 4, 2));
        QTRY_COMPARE(device_->cable().runningMode(), int(kDTMode0));
        // the search the mode switch starts finds the nodes again
        QTRY_VERIFY_WITH_TIMEOUT(!page->isOperationRunning() && NodeWidgetCache::me->usedNodes().value(kRoleNode).size() == 4,
                                 15000);
        WidgetNode* stale = NodeWidgetCache::me->usedNodes().value(kRoleNode).value(3);
        QCOMPARE(stale->statusInfo(), QString("Different firmware"));
        page->close();
    }

    // The page in the wireless-setting mode over a network of NODEs, as
    // the search found it, and the firmware window switched to the update
    // over the air with a local image of 1.4.2 loaded.
    QList<ScriptableDevice::Node*> readyForAnUpdateOverTheAir(const QList<int>& ids)
    {
        recognizeWithFirmware(1, 2, 3);
        device_->removeRemotes();
        const QList<ScriptableDevice::Node*> nodes = device_->addNetwork(kRoleNode, ids);
        for (ScriptableDevice::Node* node : nodes)
            node->setModes(kDRMode0, kDRMode0);
        device_->cable().bootloader.clearRecord();
        WidgetSetting* page = handle()->widgetSetting();
        page->close();
        page->statusBar()->clearMessage();
        page->show();
        // the read the show queues is over (a busy machine may make it
        // late), its answer in
        if (!QTest::qWaitForWindowExposed(page) || !QTest::qWaitFor([page] {
                return page->statusBar()->currentMessage().startsWith("Read parameter");
            }, 30000) || !device_->waitQuiet())
            return {};
        device_->cable().setModes(kDRMode0, kDTMode0);
        if (!page->readParameterOfNodeConnected(0).isEmpty() || !QTest::qWaitFor([] {
                return WidgetWirelessSetting::me->isVisible();
            }))
            return {};
        // the reply's own work done (it may switch the current protocol)
        if (!device_->waitQuiet())
            return {};
        WidgetWirelessSetting::me->findExistedNodes(0);
        WidgetWirelessSetting::me->firmwareAction()->setChecked(true);
        window()->setFirmwareFileName(writeFile("fw_1.4.2.bin", image(2500, 'a')), "1.4.2", true);
        handle()->latestFirmwareVersion_ = QVersionNumber(1, 4, 2);
        takeMessages();
        device_->takeFrames();
        return nodes;
    }

    // The report names every node the image was sent to: those that run it
    // after the search, and those that took it but did not answer the
    // search (still restarting).
    void overTheAirReportNamesEveryNode()
    {
        const QList<ScriptableDevice::Node*> nodes = readyForAnUpdateOverTheAir({1, 2, 3, 5});
        QCOMPARE(nodes.size(), 4);
        QCOMPARE(NodeWidgetCache::me->usedNodes().value(kRoleNode).size(), 5);
        // N3 takes the image and then restarts slowly: silent to the search
        ScriptableDevice::Node* n3 = nodes.at(2);
        device_->onFrameHeard = [n3](const QByteArray&) {
            if (n3->bootloader.complete)
                n3->silent = true;
        };
        DialogAnswerer<QMessageBox> no([](QMessageBox* box) { box->button(QMessageBox::No)->click(); });
        window()->updateButton()->click();
        device_->onFrameHeard = nullptr;

        QCOMPARE(no.seen(), 1);
        for (const ScriptableDevice::Node* node : nodes)
            QVERIFY(node->bootloader.complete);
        const QStringList messages = takeMessages();
        QVERIFY2(messages.contains("Firmware 1.4.2 runs on 3 of 4 nodes: N1, N2, N5; no answer since the update "
                                   "(may still be restarting): N3"),
                 qPrintable(messages.join('|')));
        n3->silent = false;
        handle()->widgetSetting()->close();
        QTRY_COMPARE(device_->cable().runningMode(), int(kDRMode0));
    }

    // Over the air, then the node on the cable on request, a node that
    // switches at once but answers its switches late: the window switches
    // it back to DR_MODE0, updates it (it boots, its clock begins again and
    // the read after shows it so) and switches it to the wireless-setting
    // mode. The answer to the switch back, made before the update, comes
    // while the page waits for the answer to that switch: it answers
    // nothing, no failure is told, the switch stays recorded, and the
    // page's close, the answer still to come, takes the node back to
    // DR_MODE0.
    void switchAnswerMadeBeforeTheUpdateOfTheNodeOnTheCable()
    {
        const QList<ScriptableDevice::Node*> nodes = readyForAnUpdateOverTheAir({1});
        QCOMPARE(nodes.size(), 1);
        WidgetSetting* page = handle()->widgetSetting();
        ProtocolParameter* protocol = ProtocolParameter::me;
        QStringList shown;
        const QMetaObject::Connection messages =
            connect(page->statusBar(), &QStatusBar::messageChanged, this, [&shown](const QString& text) {
                if (!text.isEmpty())
                    shown << text;
            });
        const auto noMessages = qScopeGuard([messages] { disconnect(messages); });
        ScriptableDevice::Node& cable = device_->cable();
        const auto isParameter = [](const QByteArray& frame, quint8 command) {
            return frame.size() == 128 && frame.startsWith(QByteArray::fromHex("5400")) && quint8(frame.at(2)) == command;
        };
        // Each switch's answer is held back until the node hears the next
        // frame, and then kept here, not sent: the test sends it when it is
        // due. Every other frame is answered at once.
        const auto never = [](const QByteArray&) { return false; };
        QList<QByteArray> switchAnswers;
        bool booted = false;
        std::optional<quint32> readAfterBoot;
        device_->onFrameHeard = [&](const QByteArray& frame) {
            switchAnswers << std::exchange(cable.heldAnswers, {});
            cable.holdAnswersUntil = nullptr;
            if (isParameter(frame, 0x02))
                cable.holdAnswersUntil = never;
            if (cable.bootloader.complete && !std::exchange(booted, true)) {
                cable.clockBase = 0;
                cable.clock.restart();
            }
            if (booted && !readAfterBoot && isParameter(frame, 0x01))
                readAfterBoot = cable.systemTime();
        };
        const auto noHook = qScopeGuard([this, &cable] {
            device_->onFrameHeard = nullptr;
            cable.holdAnswersUntil = nullptr;
            cable.heldAnswers.clear();
        });
        DialogAnswerer<QMessageBox> yes([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
        window()->updateButton()->click();

        QCOMPARE(yes.seen(), 1);
        QVERIFY(cable.bootloader.complete && booted);
        QCOMPARE(cable.runningMode(), int(kDTMode0));
        QVERIFY(shown.contains("No answer yet to the switch to DT_MODE0; it counts when it comes"));
        // the switch back's answer, made before the update, and the read
        // after it taken
        QVERIFY(!switchAnswers.isEmpty());
        const QByteArray late = switchAnswers.first();
        QCOMPARE(int(quint8(late.at(17))), (kDRMode0 << 4) | kDRMode0);
        const quint32 lateMadeAt = ScriptableDevice::le(late, 27, 4);
        QVERIFY(readAfterBoot);
        QVERIFY2(*readAfterBoot < lateMadeAt,
                 qPrintable(QString("read at %1, answer made at %2").arg(*readAfterBoot).arg(lateMadeAt)));

        QSignalSpy decoded(protocol, &ProtocolBase::dataParseFinished);
        QVERIFY(device_->sendRaw(late));
        QTRY_VERIFY(decoded.count() > 0);
        // still to be undone
        QCOMPARE(int(protocol->runningModeSwitches().modeAsked(cable.role(), cable.id())), int(kDTMode0));
        QCOMPARE(cable.runningMode(), int(kDTMode0));

        page->close();
        QTRY_COMPARE(cable.runningMode(), int(kDRMode0));
        QCOMPARE(shown.filter("Switch application failed"), QStringList());
    }

    // Leaving the wireless-setting mode while an update over the air sends
    // (the page closed, "Wireless Setting" switched off) ends the update
    // first, told as cut short: no firmware frame follows the switch, and
    // the window no longer says it sends.
    void leavingTheWirelessModeCutsTheUpdateShort_data()
    {
        QTest::addColumn<bool>("closePage"); // else "Wireless Setting" off
        QTest::newRow("page closed") << true;
        QTest::newRow("Wireless Setting off") << false;
    }

    void leavingTheWirelessModeCutsTheUpdateShort()
    {
        QFETCH(bool, closePage);
        const QList<ScriptableDevice::Node*> nodes = readyForAnUpdateOverTheAir({1, 2});
        QCOMPARE(nodes.size(), 2);
        WidgetSetting* page = handle()->widgetSetting();
        // it leaves in the first pass
        atRelayedFirmwareFrame(7, [page, closePage] {
            if (closePage)
                page->close();
            else
                page->appModeItem()->tempModeButtons().first()->click();
        });
        DialogAnswerer<QMessageBox> noQuestion([](QMessageBox* box) { box->reject(); });
        window()->updateButton()->click();
        device_->onFrameHeard = nullptr;

        const QString cut = "Firmware update cut short: the node on the cable left the wireless-setting mode";
        const QStringList messages = takeMessages();
        QVERIFY2(messages.contains(cut), qPrintable(messages.join('|')));
        // from the cut on, nothing says it is sending
        for (const QString& message : messages.mid(messages.indexOf(cut)))
            QVERIFY2(!message.startsWith("Sending") && !message.contains("waiting for them"), qPrintable(message));
        // said once, and the hint names no button that is gone (the Update
        // button no longer updates over the air)
        QCOMPARE(messages.count(cut), 1);
        toldOnce(cut);
        picture("firmware_cut_short.png");
        QVERIFY(!window()->isWirelessUpdateEnabled());
        QCOMPARE(noQuestion.seen(), 0);
        QVERIFY(!window()->isBusy());
        // the switch back is the last the node on the cable hears
        QTRY_COMPARE(device_->cable().runningMode(), int(kDRMode0));
        QVERIFY(device_->waitQuiet());
        const QList<ScriptableDevice::Frame> frames = device_->frames();
        int switchAt = -1;
        for (int i = 0; i < frames.size() && switchAt < 0; ++i) {
            const QByteArray& bytes = frames.at(i).bytes;
            if (bytes.startsWith(QByteArray::fromHex("5400")) && quint8(bytes.at(2)) == 0x02)
                switchAt = i;
        }
        QVERIFY(switchAt >= 0);
        QCOMPARE(int(quint8(frames.at(switchAt).bytes.at(17))), 0xAA); // DR_MODE0, DR_MODE0
        for (int i = switchAt + 1; i < frames.size(); ++i) {
            ScriptableDevice::Relay relay;
            QVERIFY2(!ScriptableDevice::Relay::parse(frames.at(i).bytes, &relay),
                     qPrintable(frames.at(i).bytes.left(12).toHex()));
        }
        for (const ScriptableDevice::Node* node : nodes)
            QVERIFY(!node->bootloader.complete);
        if (!closePage)
            QVERIFY(!WidgetWirelessSetting::me->isVisible());
        page->close();
    }

    // "Cancel" during an update over the air ends it, told as cancelled (not
    // as a failure of a failure), with the way to send it again by the
    // button the window shows.
    void cancelOverTheAirIsToldOnce()
    {
        const QList<ScriptableDevice::Node*> nodes = readyForAnUpdateOverTheAir({1, 2});
        QCOMPARE(nodes.size(), 2);
        atRelayedFirmwareFrame(7, [] { window()->cancelButton()->click(); });
        window()->updateButton()->click();
        device_->onFrameHeard = nullptr;

        const QString cancelled = "Firmware update cancelled";
        QCOMPARE(takeMessages().count(cancelled), 1);
        QVERIFY(window()->isWirelessUpdateEnabled());
        toldOnce(cancelled);
        QVERIFY(window()->failureLabel()->text().contains("\"Wireless Update\""));
        for (const ScriptableDevice::Node* node : nodes)
            QVERIFY(!node->bootloader.complete);
        handle()->widgetSetting()->close();
        QTRY_COMPARE(device_->cable().runningMode(), int(kDRMode0));
    }

    // A downloaded image that cannot take its unique name (every name the
    // next moments could give is taken) stays loaded where it was
    // downloaded, not under a name that holds nothing.
    void downloadKeptWhereItIsWhenTheRenameFails()
    {
        QStringList taken;
        qint64 takenUntil = 0;
        const auto takeNames = [&taken, &takenUntil] {
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            for (qint64 ms = qMax(takenUntil, now); ms < now + 500; ++ms) {
                const QByteArray stamp =
                    QDateTime::fromMSecsSinceEpoch(ms).toString("yyyyMMddhhmmsszzz").toLatin1();
                QFile name(ZPathLocal::kTemp + "/" + QCryptographicHash::hash(stamp, QCryptographicHash::Md5).toHex());
                if (name.open(QIODevice::WriteOnly))
                    taken << name.fileName();
            }
            takenUntil = now + 500;
        };
        takeNames();
        QTimer keepTaking;
        connect(&keepTaking, &QTimer::timeout, this, takeNames);
        keepTaking.start(20);
        window()->publicAction()->trigger();
        keepTaking.stop();
        for (const QString& name : qAsConst(taken))
            QFile::remove(name);

        QCOMPARE(takeMessages(), QStringList());
        QCOMPARE(window()->firmwareFileName(), ZPathLocal::kTemp + "/fw_v1.4.2.bin");
        QCOMPARE(content(window()->firmwareFileName()), image(2500, 'r'));
        QVERIFY(window()->infoLabel()->text().startsWith("Firmware has been loaded : 1.4.2   time: "));
    }

    // Unplugged in the middle of an update over the cable: the update ends
    // at once with its text (the frame is not sent again), the port keeps
    // its starting rate for the next open, and the window is at hand with
    // nothing to update on.
    void unplugMidUpdate()
    {
        ZUiSerialPortAssistant::me->setCurrentBaudrate(kStartRate, true);
        window()->setWirelessUpdateEnabled(false);
        window()->setFirmwareFileName(writeFile("fw_1.5.1.bin", image(2500, 'p')), "1.5.1", true);
        ScriptableDevice::Bootloader& boot = device_->cable().bootloader;
        boot.clearRecord();
        boot.dropAcks.insert(1, 3);
        boot.onFrame = [this](int frame) {
            if (frame == 1)
                QTimer::singleShot(0, this, [this] { device_->port().unplug(); });
        };
        device_->takeFrames();
        QVERIFY(window()->updateButton()->isEnabled());

        window()->updateButton()->click();

        boot.onFrame = nullptr;
        QCOMPARE(takeMessages(), (QStringList{"Updating the firmware...", "can't write firmware in 1944/2500"}));
        QCOMPARE(device_->framesWithHeader(QByteArray::fromHex("5201")).size(), 2);
        QVERIFY(!ZUiSerialPortAssistant::me->serialPortHandle()->isOpen());
        QCOMPARE(portRate(), kStartRate);
        QCOMPARE(ZUiSerialPortAssistant::me->cmbBaudRate()->currentText(), QString::number(kStartRate));
        QVERIFY(window()->centralWidget()->isEnabled() && window()->toolBar()->isEnabled());
        QVERIFY(!window()->cancelButton()->isVisible());
        QVERIFY(!window()->updateButton()->isEnabled());
    }
};

ZTEST_MAIN(TestFirmwareUpdate)
#include "tst_firmwareupdate_gl.moc"
