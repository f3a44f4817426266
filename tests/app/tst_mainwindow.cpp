// The main window as a user meets it: its menu and tool bar on a first start,
// the keys it writes, hidden entries unlocked by a feature code, the message
// hooks, the first-show update check, the mirrored combo boxes, and closing
// it, also while a wait is running.
#include "app/comboboxmirror.h"
#include "app/mainwindow.h"
#include "app/productsmanager.h"
#include "app/protocolswitch.h"
#include "ModelView/View/Resource/dataresource.h"
#include "ModelView/View/modelviewmanager.h"
#include "ModelView/View/modelviewmanagers.h"
#include "ModelView/View/viewmanager.h"
#include "products/pellaron/displays/widgetnodeframe2.h"
#include "app/settingwidget.h"
#include "app/softwareinfo.h"
#include "app/widgetcheckupdate.h"
#include "common/dothem.h"
#include "common/widgets/zscreenfit.h"
#include "common/widgets/plaintexteditwithfilemanager.h"
#include "common/widgets/zcombobox.h"
#include "common/widgets/zcomboboxeditable.h"
#include "common/widgets/zfont.h"
#include "common/widgets/ztoolbar.h"
#include "common/zcolorschememanager.h"
#include "common/zdownloadmanager.h"
#include "common/zmessagehandler.h"
#include "common/zmessagemanager.h"
#include "common/zpathlocal.h"
#include "common/zthreadmanager.h"
#include "common/ztimermanager.h"
#include "common/ztranslatormanager.h"
#include "common/zuicolorschememanager.h"
#include "common/zwidgetlogger.h"
#include "customize_protocol/generalprotocol.h"
#include "customize_protocol/widgetprotocolmanager.h"
#include "device_link/protocol/protocolframeextraction.h"
#include "ModelView/View/modelviewmanagers.h"
#include "device_link/serial/zserialport.h"
#include "device_link/recording/widgetdataplayerbar.h"
#include "device_link/recording/widgetsaveprogress.h"
#include "device_link/serial/zuiserialportassistant.h"
#include "ModelView/View/modelviewmanagers.h"
#include "products/pellaron/config/protocolparameter.h"
#include "../device_link/gatedsavejob.h"
#include "../device_link/testprotocol.h"
#include "dialoganswerer.h"
#include "loopbackhttpserver.h"
#include "scriptabledevice.h"
#include "testenvironment.h"
#include "virtualserialdevice.h"

#include <QDir>
#include <QFileInfo>
#include <QAction>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSettings>
#include <QSerialPort>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <memory>

namespace {
const QString kNotesPath = QStringLiteral("/kestrowyn/repository/releasenotes_zh.txt");

QString opened;
bool recordOpen(const QString& url)
{
    opened = url;
    return true;
}

// The menu as the user reads it: texts, embedded widgets by class, sub-menus
// by title, hidden entries marked.
QStringList menuEntries(const MainWindow* window)
{
    QStringList entries;
    for (QAction* action : window->mainMenu()->actions()) {
        auto* widgetAction = qobject_cast<QWidgetAction*>(action);
        QString entry;
        if (action->menu())
            entry = "menu:" + action->menu()->title();
        else if (widgetAction && widgetAction->defaultWidget())
            entry = QString("widget:") + widgetAction->defaultWidget()->metaObject()->className();
        else
            entry = action->text();
        entries << (action->isVisible() ? entry : "hidden:" + entry);
    }
    return entries;
}

QAction* menuAction(const MainWindow* window, const QString& text)
{
    for (QAction* action : window->mainMenu()->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

bool allWorkers(bool running)
{
    for (int i = ZThreadManager::kThreadRecordReplay; i <= ZThreadManager::kThreadTimer; ++i) {
        QThread* thread = ZThreadManager::me->threadOf(ZThreadManager::ThreadIndex(i));
        if (running ? !thread->isRunning() : !thread->isFinished())
            return false;
    }
    return true;
}
} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        ZPathLocal::init();
        installMessageHandle();
        // No question about the empty protocol folder while the tests run.
        CustomizeProtocol::WidgetProtocolManager::emptyFolderQuestion_ = [](QWidget*) { return false; };
        ZTranslatorManager::createInstance(this);
        ZColorSchemeManager::createInstance(ZPathLocal::kColorScheme, this)->applyColorScheme(QString());
        PlainTextEditWithFileManager::createInstance(this);
        ZDownloadManager::createInstance(this);
        server_ = new LoopbackHttpServer(TestEnvironment::instance()->root() + "/served", this);
        QVERIFY(server_->isListening());
        QVERIFY(server_->putFile(kNotesPath, "[public]\n0.0.0=\"first\"\n1.4.0=\"newer\"\n"));
        ZPathFtp::setBaseUrl(server_->baseUrl());
        setUrlOpener(recordOpen);
    }

    // Auto-connect stays off unless a test switches it on: test processes
    // running side by side must not all open the machine's own port.
    void init()
    {
        QSettings settings;
        settings.clear();
        settings.setValue("SerialPort/AutoConnect", false);
    }

    void cleanup()
    {
        window_.reset();
        delete ZUiColorSchemeManager::me;
        delete ZThreadManager::me;
    }

    void firstStartComposesTheWindow()
    {
        QSettings().remove("SerialPort/AutoConnect");
        MainWindow* window = start();
        QCOMPARE(window->windowTitle(), SoftwareInfo::name() + "   ");
        QVERIFY(!window->windowIcon().isNull());

        QToolButton* button = window->menuButton();
        QCOMPARE(window->toolBar()->widgetForAction(window->toolBar()->actions().first()), button);
        QCOMPARE(button->text(), QString("Menu"));
        QCOMPARE(button->toolTip(), QString("Menu (F10)"));
        QCOMPARE(button->shortcut(), QKeySequence(Qt::Key_F10));
        QCOMPARE(button->objectName(), QString("QToolButton_Without_menu_indicator"));
        QCOMPARE(button->popupMode(), QToolButton::InstantPopup);
        QCOMPARE(button->menu(), window->mainMenu());
        QVERIFY(!button->icon().isNull());

        // then the serial terminal's items: show action, port and baud-rate
        // mirrors, connect action; the player bar's record, replay and export
        // actions; then the spacer
        ZUiSerialPortAssistant* terminal = ZUiSerialPortAssistant::me;
        QVERIFY(terminal);
        const QList<QAction*> items = window->toolBar()->actions();
        QCOMPARE(items.size(), 9);
        QCOMPARE(items.at(1), terminal->actionVisible());
        auto* portMirror = qobject_cast<ZComboBox*>(window->toolBar()->widgetForAction(items.at(2)));
        auto* rateMirror = qobject_cast<ZComboBoxEditable*>(window->toolBar()->widgetForAction(items.at(3)));
        QVERIFY(portMirror && rateMirror);
        QCOMPARE(portMirror->model(), terminal->cmbPortName()->model());
        QCOMPARE(items.at(4), terminal->actionConnect());
        QVERIFY(WidgetDataPlayerBar::me);
        QCOMPARE(items.at(5), WidgetDataPlayerBar::me->actionRecording());
        QCOMPARE(items.at(6), WidgetDataPlayerBar::me->actionReplay());
        QCOMPARE(items.at(7), WidgetDataPlayerBar::me->actionExport());
        auto* spacer = qobject_cast<QLabel*>(window->toolBar()->widgetForAction(items.at(8)));
        QVERIFY(spacer && spacer->text().isEmpty());
        QCOMPARE(spacer->maximumWidth(), 30);
        QCOMPARE(rateMirror->count(), terminal->cmbBaudRate()->count());
        rateMirror->setCurrentIndex(2);
        QCOMPARE(terminal->cmbBaudRate()->currentIndex(), 2);
        terminal->cmbBaudRate()->setCurrentIndex(5);
        QCOMPARE(rateMirror->currentText(), terminal->cmbBaudRate()->itemText(5));

        const QStringList expected {"Use 3D", "Auto Connect Serial Port", "hidden:Auto Recognize Device",
                                    "widget:SettingWidget", ZWidgetLogger::me->windowTitle(), "Check for Updates",
                                    "Open Data Dir", "menu:Language", "Enable Features"};
        QCOMPARE(menuEntries(window), expected);
        QVERIFY(menuAction(window, "Use 3D")->isChecked());
        QVERIFY(window->autoConnectAction()->isChecked());
        QVERIFY(!window->autoRecognizeAction()->isChecked());

        // the log strip at the bottom of the central area, below the stretch
        QVBoxLayout* layout = window->centralLayout();
        QCOMPARE(layout->itemAt(layout->count() - 1)->widget(), ZWidgetLogger::me);
        QCOMPARE(layout->stretch(layout->count() - 2), 1);
        QVERIFY(window->bottomToolBar()->isHidden());
        QVERIFY(allWorkers(true));
        QVERIFY(ZTimerManager::me && ZTimerManager::me->isTicking());

        QSettings settings;
        QCOMPARE(settings.value("ProductAutoRecognize").toString(), QString("false"));
        QCOMPARE(settings.value("DataRefreshFPS").toInt(), 10);
        QCOMPARE(settings.value("ChartRefreshFPS").toInt(), 30);
        QCOMPARE(settings.value("MaximumMemory").toInt(), 200);
        QCOMPARE(PlainTextEditWithFileManager::me->maximumMemory_, 200.0);

        // entries write their keys; the next start shows them
        menuAction(window, "Use 3D")->trigger();
        window->autoConnectAction()->trigger();
        window->settingWidget()->chartFpsBox()->setValue(60);
        emit window->settingWidget()->chartFpsBox()->editingFinished();
        opened.clear();
        menuAction(window, "Open Data Dir")->trigger();
        QCOMPARE(opened, ZPathLocal::kUserData);
        QCOMPARE(settings.value("Is3DEnabled").toString(), QString("false"));
        QCOMPARE(settings.value("SerialPort/AutoConnect").toString(), QString("false"));
        QCOMPARE(settings.value("ChartRefreshFPS").toInt(), 60);

        window = restart();
        QVERIFY(!menuAction(window, "Use 3D")->isChecked());
        QVERIFY(!window->autoConnectAction()->isChecked());
        QCOMPARE(window->settingWidget()->chartRefreshFps(), 60);
    }

    // Return in a number box of the open menu finishes that edit only: it
    // neither triggers nor marks another menu entry.
    void returnInTheMenuSettingsEditsOnlyTheBox()
    {
        MainWindow* window = start();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QAction* use3D = menuAction(window, "Use 3D");
        QSignalSpy triggered(use3D, &QAction::triggered);
        QMenu* menu = window->mainMenu();
        menu->popup(window->mapToGlobal(QPoint(10, 10)));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        SettingWidget* page = window->settingWidget();
        const struct
        {
            QSpinBox* box;
            QString key;
            int typed;
        } edits[] = {{page->dataFpsBox(), "DataRefreshFPS", 25},
                     {page->chartFpsBox(), "ChartRefreshFPS", 60},
                     {page->maximumMemoryBox(), "MaximumMemory", 300},
                     {page->dataFpsBox(), "DataRefreshFPS", 40}};
        for (const auto& edit : edits) {
            edit.box->setFocus();
            edit.box->selectAll();
            QTest::keyClicks(edit.box, QString::number(edit.typed));
            QTest::keyClick(edit.box, Qt::Key_Return);
            QTest::keyClick(edit.box, Qt::Key_Enter);
            QCOMPARE(QSettings().value(edit.key).toInt(), edit.typed);
            QVERIFY(menu->isVisible());
            QVERIFY(!menu->activeAction() || menu->activeAction() != use3D);
        }
        QCOMPARE(triggered.count(), 0);
        QVERIFY(use3D->isChecked());
        QVERIFY(!QSettings().contains("Is3DEnabled"));
        menu->hide();
    }

    void initialSize_data()
    {
        QTest::addColumn<QSize>("available");
        QTest::addColumn<QSize>("size");
        QTest::newRow("full hd") << QSize(1920, 1080) << QSize(1223, 756);
        // smaller screens: 70 % would leave the data windows too little
        // room; the window grows towards 1200 x 720, up to 90 % of the area
        QTest::newRow("laptop") << QSize(1366, 768) << QSize(1200, 691);
        QTest::newRow("laptop with a task bar") << QSize(1366, 728) << QSize(1200, 655);
        QTest::newRow("sxga") << QSize(1280, 1024) << QSize(1158, 720);
        QTest::newRow("square") << QSize(800, 800) << QSize();
    }
    void initialSize()
    {
        QFETCH(QSize, available);
        QFETCH(QSize, size);
        QCOMPARE(MainWindow::initialSize(available), size);
    }

    void featureCodeAddsItsEntry_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("nextAtRestart");
        QTest::newRow("model/view table") << MainWindow::kModelViewTableFeatureKey << "Show ModelView Table"
                                          << "Check for Updates";
        QTest::newRow("colour scheme") << MainWindow::kColorSchemeFeatureKey << "Color Scheme" << "menu:Language";
        QTest::newRow("protocol selector") << MainWindow::kProtocolSelectorFeatureKey << "widget:QComboBox"
                                           << "Enable Features";
    }
    void featureCodeAddsItsEntry()
    {
        QFETCH(QString, code);
        QFETCH(QString, entry);
        QFETCH(QString, nextAtRestart);
        MainWindow* window = start();
        const QStringList before = menuEntries(window);

        // cancelled or empty: nothing
        for (const QString& typed : {QString("x"), QString()}) {
            DialogAnswerer<QInputDialog> answer([typed](QInputDialog* dialog) {
                dialog->setTextValue(typed);
                typed.isEmpty() ? dialog->accept() : dialog->reject();
            });
            menuAction(window, "Enable Features")->trigger();
            QCOMPARE(answer.seen(), 1);
        }
        QCOMPARE(menuEntries(window), before);
        QVERIFY(!QSettings().contains("HidedFeatures"));

        QString label;
        DialogAnswerer<QInputDialog> answer([&](QInputDialog* dialog) {
            label = dialog->labelText();
            dialog->setTextValue(code);
            dialog->accept();
        });
        menuAction(window, "Enable Features")->trigger();
        QCOMPARE(answer.title(), QString("Input code to unlock some features"));
        QCOMPARE(label, QString("Feature code"));
        QCOMPARE(menuEntries(window), before + QStringList {entry});
        if (entry == "Color Scheme") {
            window->mainMenu()->actions().last()->trigger();
            QVERIFY(ZUiColorSchemeManager::me && ZUiColorSchemeManager::me->isVisible());
            window->mainMenu()->actions().last()->trigger(); // the same window again
        }
        window->mainMenu()->actions().last()->trigger(); // without its object: harmless

        window = restart();
        const QStringList entries = menuEntries(window);
        QCOMPARE(entries.count(entry), 1);
        QCOMPARE(entries.value(entries.indexOf(entry) + 1), nextAtRestart);
    }

    void messageHooks()
    {
        MainWindow* window = start();
        std::unique_ptr<QThread> worker(QThread::create([] { ZMessageManager::showOnStatusBar_("port busy"); }));
        worker->start();
        worker->wait();
        QVERIFY(QTest::qWaitFor(
            [] { return ZWidgetLogger::me->historyView()->toPlainText().contains("] \"port busy\""); }, 5000));
        QVERIFY(!QApplication::activeModalWidget());

        QString text;
        DialogAnswerer<QMessageBox> box([&text](QMessageBox* dialog) {
            text = dialog->text();
            dialog->accept();
        });
        ZMessageManager::showOnMessageBox_("firmware file missing");
        QCOMPARE(box.title(), QString("Warning"));
        QCOMPARE(text, QString("firmware file missing"));
        Q_UNUSED(window);
    }

    // A box asked for by the hidden serial terminal (the port is opened from
    // the main tool bar) is centred over the main window; so is a box with
    // no parent of its own. The input dialog shows its whole title.
    void dialogsStandOverTheShownMainWindow()
    {
        MainWindow* window = start();
        // small, in the screen's far corner, away from the terminal's place
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        window->resize(window->minimumSizeHint().expandedTo(QSize(560, 420)));
        window->move(screen.right() + 1 - window->width(), screen.bottom() + 1 - window->height());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        ZUiSerialPortAssistant* terminal = ZUiSerialPortAssistant::me;
        QVERIFY(!terminal->isVisible());
        terminal->move(0, 0);

        VirtualSerialDevice device;
        QSerialPort other;
        other.setPortName(device.portPath());
        QVERIFY(other.open(QIODevice::ReadWrite));
        terminal->serialPortHandle()->addUnlistedPort(device.portPath());
        QTRY_VERIFY(terminal->cmbPortName()->findText(device.portPath()) >= 0);
        terminal->cmbPortName()->setCurrentText(device.portPath());

        // A box may settle its height after it was placed: across the
        // middle, and inside the window.
        const auto centredOverWindow = [window](QWidget* dialog) {
            const QRect box = dialog->frameGeometry();
            const QRect frame = window->frameGeometry();
            return dialog->parentWidget() == window && qAbs(box.center().x() - frame.center().x()) < 20
                && frame.contains(box);
        };
        bool overWindow = false;
        DialogAnswerer<QMessageBox> busy([&](QMessageBox* box) {
            overWindow = centredOverWindow(box);
            box->button(QMessageBox::Ok)->click();
        });
        terminal->actionConnect()->trigger(); // the tool bar's connect button
        QCOMPARE(busy.seen(), 1);
        QVERIFY(overWindow);

        overWindow = false;
        DialogAnswerer<QMessageBox> language([&](QMessageBox* box) {
            overWindow = centredOverWindow(box);
            box->accept();
        });
        for (QAction* action : ZTranslatorManager::me->menu()->actions()) {
            if (action->text() == ZTranslatorManager::me->startupLanguage())
                action->trigger();
        }
        QCOMPARE(language.seen(), 1);
        QVERIFY(overWindow);

        int width = 0;
        DialogAnswerer<QInputDialog> code([&](QInputDialog* dialog) {
            overWindow = centredOverWindow(dialog);
            width = dialog->width();
            dialog->reject();
        });
        menuAction(window, "Enable Features")->trigger();
        QCOMPARE(code.title(), QString("Input code to unlock some features"));
        QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
        titleFont.setBold(true);
        QVERIFY2(width > QFontMetrics(titleFont).horizontalAdvance(code.title()) + 100, qPrintable(QString::number(width)));
        QVERIFY(overWindow);
    }

    void firstShowRunsTheSilentCheckOnce()
    {
        MainWindow* window = start();
        const int requestsBefore = server_->requests().count(kNotesPath);
        window->show();
        QVERIFY(QTest::qWaitFor([&] { return window->checkUpdateWindow()->isVisible(); }, 10000));
        QCOMPARE(server_->requests().count(kNotesPath), requestsBefore + 1);
        QVERIFY(window->checkUpdateWindow()->releaseNotesEdit()->toPlainText().startsWith("[v1.4.0]\nnewer\n"));

        window->checkUpdateWindow()->hide();
        window->showMinimized();
        window->showNormal();
        window->hide();
        window->show();
        QTest::qWait(2 * MainWindow::kFirstShowDelayMs);
        QCOMPARE(server_->requests().count(kNotesPath), requestsBefore + 1);
        QVERIFY(!window->checkUpdateWindow()->isVisible());
    }

    void closeStopsWorkersAfterEveryWait_data()
    {
        QTest::addColumn<bool>("duringCheck");
        QTest::newRow("plain close") << false;
        QTest::newRow("close while the update check waits") << true;
    }
    void closeStopsWorkersAfterEveryWait()
    {
        QFETCH(bool, duringCheck);
        MainWindow* window = start();
        if (duringCheck)
            server_->answerStall(kNotesPath, 8);
        bool checkReturned = false;
        bool tickingAfterWait = false;
        QTimer watcher;
        QTimer::singleShot(0, window, [&] {
            if (!duringCheck) {
                window->close();
                return;
            }
            // closes once the server has the request and the check waits
            const int seen = server_->requests().count(kNotesPath);
            connect(&watcher, &QTimer::timeout, window, [&, seen] {
                if (server_->requests().count(kNotesPath) > seen) {
                    watcher.stop();
                    window->close();
                }
            });
            watcher.start(5);
            QVERIFY(!window->checkUpdateWindow()->checkUpdates(true));
            checkReturned = true;
            tickingAfterWait = ZTimerManager::me && ZTimerManager::me->isTicking();
        });
        const int exitCode = QApplication::exec();
        server_->answerNormally(kNotesPath);
        QCOMPARE(exitCode, 0);
        QCOMPARE(checkReturned, duringCheck);
        QCOMPARE(tickingAfterWait, duringCheck); // the workers were still there for the wait
        QVERIFY(allWorkers(false));
        QVERIFY(!window->isVisible());
        QVERIFY(!window->checkUpdateWindow()->isVisible());
        ZWidgetLogger::flush();
        QFile log(ZMessageHandler::logFileName());
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains("] worker threads stopped\r\n"));
    }

    // Closing the window while recording saves the recording whole. While
    // saves run the close waits for them, the window stays and answers, and
    // its status bar says what is saved and that the program closes then.
    void closeWhileRecordingKeepsTheRecording()
    {
        MainWindow* window = start();
        window->show();
        const QStringList before = QDir(ZPathLocal::kRecording).entryList({"*.dat"}, QDir::Files);
        WidgetDataPlayerBar* bar = WidgetDataPlayerBar::me;
        QVERIFY(bar && ZUiSerialPortAssistant::me);
        bar->actionRecording()->trigger();
        QVERIFY(bar->actionRecording()->isChecked());
        const QByteArray chunk = QByteArray::fromHex("a55a0102030405060708");
        emit ZUiSerialPortAssistant::me->serialPortHandle()->dataArrived(chunk);
        emit ZUiSerialPortAssistant::me->serialPortHandle()->dataArrived(chunk);

        // a long save ahead of the recording's
        const auto gate = std::make_shared<GatedSaveJob::Gate>();
        bar->saveProgress()->add(std::make_unique<GatedSaveJob>(gate));
        QVERIFY(window->statusBar()->isVisible());
        QString said;
        bool waited = false;
        QTimer look;
        connect(&look, &QTimer::timeout, [&] {
            if (!bar->saveProgress()->text().contains("The program closes when this is done"))
                return;
            look.stop();
            said = bar->saveProgress()->text();
            waited = window->isVisible() && window->statusBar()->isVisible() && bar->isSaving();
            gate->open.release();
        });
        QTimer::singleShot(0, window, [window, &look] {
            window->close();
            look.start(0);
        });
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY2(waited, qPrintable(said));
        QVERIFY2(said.startsWith("Saving the test's data (and "), qPrintable(said));
        QVERIFY(!window->isVisible());
        QVERIFY(!bar->actionRecording()->isChecked());
        QStringList after = QDir(ZPathLocal::kRecording).entryList({"*.dat"}, QDir::Files);
        for (const QString& name : before)
            after.removeAll(name);
        QCOMPARE(after.size(), 1);
        QFile file(ZPathLocal::kRecording + "/" + after.first());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        QCOMPARE(content.count(chunk), 2);
        QCOMPARE(content.size(), 81 + 2 * 16 + 2 * (4 + chunk.size()));
    }

    void insertedPortOpensAndItsBytesReachTheDecoders()
    {
        MainWindow* window = start();
        TestProtocol decoder("window-probe", TestProtocol::Fixed, QByteArray::fromHex("a55a"), 6);
        decoder.setIsUsingForRead(true);
        VirtualSerialDevice device;
        ZSerialPort* port = choosePort(device);
        QVERIFY(port);

        window->autoConnectAction()->setChecked(false);
        emit port->singlePortInserted();
        QTest::qWait(3 * MainWindow::kAutoConnectDelayMs);
        QVERIFY(!port->isOpen());

        window->autoConnectAction()->setChecked(true);
        emit port->singlePortInserted();
        QVERIFY(QTest::qWaitFor([&] { return port->isOpen(); }, 5000));

        const QByteArray frame = withSum(QByteArray::fromHex("a55a010203"));
        QVERIFY(device.write(QByteArray::fromHex("00") + frame.left(3)));
        QVERIFY(device.write(frame.mid(3)));
        QVERIFY(QTest::qWaitFor([&] { return !decoder.frames().isEmpty(); }, 5000));
        QCOMPARE(decoder.frames(), QList<QByteArray> {frame});
        decoder.setIsUsingForRead(false);
    }

    // A line that hangs up while its node stays is given up; with
    // auto-connect on it is connected again once its device answers, and
    // its bytes reach the decoders. With auto-connect off it stays closed.
    void hungUpLineIsConnectedAgainWhenItsDeviceAnswers()
    {
        MainWindow* window = start();
        TestProtocol decoder("window-probe", TestProtocol::Fixed, QByteArray::fromHex("a55a"), 6);
        decoder.setIsUsingForRead(true);
        VirtualSerialDevice device;
        ZSerialPort* port = choosePort(device);
        QVERIFY(port);
        window->autoConnectAction()->setChecked(true);
        emit port->singlePortInserted();
        QVERIFY(QTest::qWaitFor([&] { return port->isOpen(); }, 5000));

        window->autoConnectAction()->setChecked(false);
        if (!device.hangUp())
            QSKIP("this system does not let the test hang a terminal up");
        QTRY_VERIFY(!port->isOpen());
        QTest::qWait(2 * ZSerialPort::kProbeIntervalMs + ZSerialPort::kProbeSettleMs + 2 * MainWindow::kAutoConnectDelayMs);
        QVERIFY(!port->isOpen());

        window->autoConnectAction()->setChecked(true);
        QVERIFY(QTest::qWaitFor([&] { return port->isOpen(); }, 5000));
        const QByteArray frame = withSum(QByteArray::fromHex("a55a0a0b0c"));
        QVERIFY(device.write(frame));
        QVERIFY(QTest::qWaitFor([&] { return !decoder.frames().isEmpty(); }, 5000));
        QCOMPARE(decoder.frames(), QList<QByteArray>{frame});
        decoder.setIsUsingForRead(false);
    }

    // A parameter reply of the node on the cable makes the protocol it
    // names current, through the switch the window installs.
    void parameterReplyOfTheCableNodeSwitchesTheProtocol()
    {
        start();
        ScriptableDevice device(1, 0);
        device.cable().setField("protocol", 0x80);
        device.cable().setField("baudRate", 460800);
        ZSerialPort* port = ZUiSerialPortAssistant::me->serialPortHandle();
        QComboBox* names = ZUiSerialPortAssistant::me->cmbPortName();
        port->addUnlistedPort(device.portPath());
        QVERIFY(QTest::qWaitFor([&] { return names->findText(device.portPath()) >= 0; }, 3000));
        names->setCurrentIndex(names->findText(device.portPath()));
        QVERIFY(ZUiSerialPortAssistant::me->changeStatus(true));

        // The program's own instance, kept to the end like every protocol:
        // the frame-processing thread may still be inside its reply when the
        // switch shows.
        Pellaron::ProtocolParameter* parameter = Pellaron::ProtocolParameter::createInstance(nullptr);
        parameter->setIsUsingForRead(true);
        parameter->nodeConnectedDirectly_ = true;
        QSignalSpy finished(parameter, &ProtocolBase::dataParseFinished);
        // a read, as the settings page makes it: its reply is taken for it
        const Pellaron::ProtocolParameter::CableRequest read;
        QVERIFY(parameter->sendData(parameter->updateReadCommand()));
        QTRY_COMPARE_WITH_TIMEOUT(ModelViewManagers::me->currentName(), QString("NMEA0183"), 5000);
        QCOMPARE(QSettings().value("RecognizedBaudrate").toInt(), 460800);
        // the reply's decoding goes on after the switch
        QTRY_COMPARE(finished.count(), 1);
        parameter->nodeConnectedDirectly_ = false;
        parameter->setIsUsingForRead(false);
    }

    // The port box of the tool bar shows a port path whole, and a very long
    // one with both of its ends.
    void thePortBoxShowsPortPaths()
    {
        MainWindow* window = start();
        window->resize(1223, 756);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto* mirror = qobject_cast<ZComboBox*>(window->toolBar()->widgetForAction(window->toolBar()->actions().at(2)));
        QVERIFY(mirror);
        ZUiSerialPortAssistant* terminal = ZUiSerialPortAssistant::me;
        VirtualSerialDevice device;
        const QString longPath = TestEnvironment::instance()->root()
                                 + "/serial/by-id/usb-Silicon_Labs_CP2102_USB_to_UART_Bridge_Controller_0001-if00-port0";
        QVERIFY(QDir().mkpath(QFileInfo(longPath).path()));
        QVERIFY(QFile::link(device.portPath(), longPath));
        terminal->serialPortHandle()->addUnlistedPort(device.portPath());
        terminal->serialPortHandle()->addUnlistedPort(longPath);
        QTRY_VERIFY(terminal->cmbPortName()->findText(longPath) >= 0);

        terminal->cmbPortName()->setCurrentText(device.portPath());
        QTRY_COMPARE(mirror->shownText(), device.portPath());
        terminal->cmbPortName()->setCurrentText(longPath);
        // The window keeps to the screen (800 px wide here), and the tool
        // bar gives the box what is left: it keeps 20 characters where the
        // bar has its room, and both ends of the path in any case.
        const bool roomy = window->toolBar()->width() >= window->toolBar()->sizeHint().width();
        if (roomy)
            QTRY_VERIFY(mirror->width() >= fontWidth(mirror->font(), 20));
        else
            QTRY_VERIFY(mirror->shownText() != device.portPath());
        const QString shown = mirror->shownText();
        QVERIFY2(shown.contains(QChar(0x2026)) && shown.startsWith(longPath.left(5))
                     && shown.endsWith("port0") && (shown.size() >= 20 || !roomy),
                 qPrintable(shown));
        QVERIFY(window->toolBar()->width() <= window->width());
        QVERIFY(QFile::remove(longPath));
    }

    // The UWB frame windows come with the program: with node frame 2 current
    // and streaming, its Data resource shows the node frame 2 window, which
    // the data refresh fills; the first node frame 0 puts the "Data
    // Transmission" action on the product tool bar.
    void frameWindowsShowTheStream()
    {
        // no 3-D views here: they need OpenGL
        QSettings().setValue(MainWindow::kIs3DEnabledKey, false);
        MainWindow* window = start();
        // the refresh draws only what is on screen
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        VirtualSerialDevice device;
        // node frame 0: one data block of node S3
        const QByteArray frame0 = QByteArray::fromHex("5502120000000000000001" "05030200") + QByteArray::fromHex("0102");
        Pellaron::WidgetNodeFrame2* shown = streamNodeFrame2(window, &device, withSum(frame0));
        QVERIFY(shown);
        QCOMPARE(valueOfVoltage(shown), QString("3.7"));
        QVERIFY(QTest::qWaitFor(
            [&] {
                for (QAction* action : ProductsManager::me->toolBar()->actions()) {
                    if (action->text() == "Data Transmission")
                        return true;
                }
                return false;
            },
            3000));
        ZUiSerialPortAssistant::me->serialPortHandle()->close();
    }

    // On a 1366 x 768 screen the window opens large enough for the node
    // frame 2 window: its tile size boxes are seen whole (not cut off by the
    // scrolled data area) and its raw frame pane keeps several lines.
    void nodeFrameWindowFitsTheWindowOfASmallScreen()
    {
        // a desktop's font (9 pt), not the offscreen platform's 12 pt
        const QFont original = QApplication::font();
        QApplication::setFont(QFont(original.family(), 9));
        const DoThem restore([] {}, [original] { QApplication::setFont(original); });
        // the window is fitted into the screen it opens on: this one, not
        // the offscreen platform's 800 x 600
        const QRect screen(0, 0, 1366, 768);
        const QRect available(0, 0, 1366, 728);
        const DoThem onScreen([&] { ZScreenFit::setScreenOverride(screen, available); },
                              [] { ZScreenFit::setScreenOverride(QRect(), QRect()); });
        QSettings().setValue(MainWindow::kIs3DEnabledKey, false);
        MainWindow* window = start();
        window->resize(MainWindow::initialSize(available.size()));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        VirtualSerialDevice device;
        Pellaron::WidgetNodeFrame2* shown = streamNodeFrame2(window, &device);
        QVERIFY(shown);
        QTRY_VERIFY(shown->isVisible());
        QTest::qWait(50);
        for (QSpinBox* box : {shown->nodeWidthSpinBox(), shown->nodeHeightSpinBox()}) {
            QVERIFY(box->width() >= box->sizeHint().width());
            QCOMPARE(box->visibleRegion().boundingRect(), box->rect());
        }
        const int lines = shown->rawTextEdit()->viewport()->height()
                          / QFontMetrics(shown->rawTextEdit()->font()).lineSpacing();
        QVERIFY2(lines >= 8, qPrintable(QString::number(lines)));
        ZUiSerialPortAssistant::me->serialPortHandle()->close();
    }

    void mirroredComboBoxesStayInStep()
    {
        QWidget holder;
        ZComboBox port(&holder);
        port.addItems({"ttyUSB0", "ttyUSB1", "ttyACM0"});
        port.setCurrentIndex(1);
        port.setEnabled(false);
        ZComboBoxEditable mirror(port.parentWidget());
        mirrorComboBox(&port, &mirror);
        QCOMPARE(mirror.count(), 3);
        QCOMPARE(mirror.currentIndex(), 1);
        QVERIFY(!mirror.isEnabled());

        mirror.setEnabled(true);
        QVERIFY(port.isEnabled());
        port.setEnabled(false);
        QVERIFY(!mirror.isEnabled());
        port.setEnabled(true);

        mirror.setCurrentIndex(2);
        QCOMPARE(port.currentIndex(), 2);
        port.setCurrentIndex(0);
        QCOMPARE(mirror.currentIndex(), 0);
        QCOMPARE(mirror.currentText(), QString("ttyUSB0"));

        port.addItem("ttyS0");
        QCOMPARE(mirror.count(), 4);
        QCOMPARE(mirror.itemText(3), QString("ttyS0"));
    }

    // The customized-protocol selector sits on the top tool bar and makes the
    // file chosen last current again at the next start, decoding at once.
    void customizedProtocolRestoredAtStart()
    {
        const QString file = ZPathLocal::kProtocol + "/sensor.json";
        {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(R"({"protocols":[{"name":"Sensor","block":[{"use":"frame_header","hex":"C55C"},
                                                              {"use":"reserved","bytes":2}]}]})");
        }
        MainWindow* window = start();
        auto* selector = window->findChild<CustomizeProtocol::WidgetProtocolManager*>();
        QVERIFY(selector);
        QVERIFY(qobject_cast<QToolBar*>(selector->parentWidget()));
        QCOMPARE(selector->comboBox()->currentIndex(), -1);
        selector->chooseProtocol("sensor");

        window = restart();
        selector = window->findChild<CustomizeProtocol::WidgetProtocolManager*>();
        QCOMPARE(selector->comboBox()->currentText(), QString("sensor"));
        QCOMPARE(ModelViewManagers::me->currentName(), QString("sensor"));
        const QList<CustomizeProtocol::GeneralProtocol*> protocols = selector->protocols("sensor");
        QCOMPARE(protocols.size(), 1);
        QVERIFY(ProtocolBase::allUsedProtocols().contains(protocols.first()));
        ProtocolFrameExtraction::me->appendNewData(QByteArray::fromHex("00c55c0102c55c03"));
        ProtocolFrameExtraction::me->appendNewData(QByteArray::fromHex("04"));
        QTRY_COMPARE(protocols.first()->receivedFrameCount(), 2);
        QFile::remove(file);
    }

private:
    // A program start: the services the main window finds, then the window.
    // Lists the device's port and chooses it in the serial terminal; the
    // program's port, or null when the port was not listed.
    static ZSerialPort* choosePort(const VirtualSerialDevice& device)
    {
        ZSerialPort* port = ZUiSerialPortAssistant::me->serialPortHandle();
        QComboBox* names = ZUiSerialPortAssistant::me->cmbPortName();
        port->addUnlistedPort(device.portPath());
        if (!QTest::qWaitFor([&] { return names->findText(device.portPath()) >= 0; }, 3000))
            return nullptr;
        names->setCurrentIndex(names->findText(device.portPath()));
        return port;
    }

    // Opens the device's port, makes node frame 2 current and streams it
    // (with more after each frame) until the Data resource's window shows
    // its two nodes; that window, or null.
    static Pellaron::WidgetNodeFrame2* streamNodeFrame2(MainWindow* window, VirtualSerialDevice* device,
                                                        const QByteArray& more = QByteArray())
    {
        ZSerialPort* port = choosePort(*device);
        if (!port)
            return nullptr;
        window->autoConnectAction()->setChecked(true);
        emit port->singlePortInserted();
        if (!QTest::qWaitFor([&] { return port->isOpen(); }, 5000))
            return nullptr;
        const QString protocol = "Zolta_Pellaron_Node_Frame2";
        setCurrentProtocol(protocol, window);
        // a head of 119 bytes (voltage 3700 mV at 116), two 13-byte node blocks
        QByteArray frame2(119, '\0');
        frame2[0] = char(0x55), frame2[1] = char(0x04), frame2[2] = char(119 + 26 + 1);
        frame2[116] = char(3700 & 0xFF), frame2[117] = char(3700 >> 8), frame2[118] = 2;
        frame2 += QByteArray::fromHex("0101dc05000000000000000000") + QByteArray::fromHex("0102c409000000000000000000");
        const QByteArray frames = withSum(frame2) + more;
        Pellaron::WidgetNodeFrame2* shown = nullptr;
        QTest::qWaitFor(
            [&] {
                device->write(frames);
                QTest::qWait(200);
                ModelViewManager* current = ModelViewManagers::me->currentManager();
                auto* resource = current ? qobject_cast<DataResource*>(current->viewManager()->resource(
                                               ResourceType::Data, protocol + "data"))
                                         : nullptr;
                shown = resource ? qobject_cast<Pellaron::WidgetNodeFrame2*>(resource->dataWidget()) : nullptr;
                return shown && shown->tileCount() == 2;
            },
            5000);
        return shown && shown->tileCount() == 2 ? shown : nullptr;
    }

    static QString valueOfVoltage(Pellaron::WidgetNodeFrame2* window)
    {
        return window->headLabels().voltageLabel_->valueLabel()->text();
    }

    MainWindow* start()
    {
        delete ZThreadManager::me;
        ZThreadManager::createInstance(nullptr);
        installMessageHandle(); // the last log window gave the handler back
        ZWidgetLogger::createInstance(TestEnvironment::instance()->root() + "/log");
        window_ = std::make_unique<MainWindow>();
        return window_.get();
    }
    MainWindow* restart()
    {
        window_.reset();
        return start();
    }

    LoopbackHttpServer* server_ = nullptr;
    std::unique_ptr<MainWindow> window_;
};

ZTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
