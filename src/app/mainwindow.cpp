#include "app/mainwindow.h"

#include "app/comboboxmirror.h"
#include "app/productsmanager.h"
#include "app/protocolswitch.h"
#include "app/settingwidget.h"
#include "app/softwareinfo.h"
#include "app/widgetcheckupdate.h"
#include "common/hidedfeature.h"
#include "common/widgets/zinputdialog.h"
#include "common/widgets/zcombobox.h"
#include "common/widgets/zcomboboxeditable.h"
#include "common/widgets/zkeyboardaccess.h"
#include "common/widgets/zmenubutton.h"
#include "common/widgets/zmenuwalk.h"
#include "common/widgets/zscreenfit.h"
#include "common/widgets/ztoolbar.h"
#include "common/zhidedfeaturesmanager.h"
#include "common/ziconsmanager.h"
#include "common/zlog.h"
#include "common/zmessagemanager.h"
#include "common/zpathlocal.h"
#include "common/zthreadmanager.h"
#include "common/ztimermanager.h"
#include "common/ztranslatormanager.h"
#include "common/zuicolorschememanager.h"
#include "common/zwidgetlogger.h"
#include "ModelView/View/modelviewmanager.h"
#include "ModelView/View/modelviewmanagers.h"
#include "ModelView/View/viewmanager.h"
#include "customize_protocol/widgetprotocolmanager.h"
#include "device_link/protocol/protocolframeextraction.h"
#include "device_link/protocol/protocolswitchhook.h"
#include "device_link/recording/widgetdataplayerbar.h"
#include "device_link/recording/widgetsaveprogress.h"
#include "device_link/serial/zserialport.h"
#include "device_link/serial/zserialportcommon.h"
#include "device_link/serial/zserialportinterface.h"
#include "device_link/serial/zuiserialportassistant.h"
#include "device_link/system/widgetsysteminfo.h"
#include "products/pellaron/config/producthandle.h"
#include "products/pellaron/displays/framewindowsinstaller.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QStatusBar>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QSessionManager>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

const QString MainWindow::kModelViewTableFeatureKey = QStringLiteral("ae5c0470-5ed7-4aef-8fc2-e49b2aae4f06");
const QString MainWindow::kColorSchemeFeatureKey = QStringLiteral("f7e309a2-8591-4e69-8d5c-cb39c0c3c06f");
const QString MainWindow::kProtocolSelectorFeatureKey = QStringLiteral("b05dfe4c-16b7-4588-9d51-92a8e90645c7");
const QString MainWindow::kIs3DEnabledKey = QStringLiteral("Is3DEnabled");
const QString MainWindow::kAutoConnectKey = QStringLiteral("SerialPort/AutoConnect");
const QString MainWindow::kProductAutoRecognizeKey = QStringLiteral("ProductAutoRecognize");

MainWindow::MainWindow()
    : ZMainWindow(nullptr)
{
    // Escape belongs to the pages and dialogs; the program's window stays.
    setClosesOnEscape(false);
    ZKeyboardAccess::install();
    // A window made after another one closed: waits run again.
    ZTimerManager::endClosing();
    setSoftwareName(SoftwareInfo::name());
    setWindowIcon(ZIconsManager::schemeIcon(EIconOriginal::kAppIcon));
    initMessageManager();
    initInstance();
    initMainWindowWidget();
    initMenuBar();
    initToolBar();
    if (ZThreadManager::me)
        ZThreadManager::me->startAll();
    setFrameExtractionEnabled(true);
    connectSerialPortToFrameExtraction();
    initSessionEnd();
}

MainWindow::~MainWindow()
{
    // The workers stop here at the latest (a close deferred behind a wait,
    // or a window deleted without a close), before anything that lives on
    // or talks to a worker goes away: thread 3 may still hold frames of the
    // decoders deleted below.
    stopWorkers();
    deleteSerialLink();
    delete ZHidedFeaturesManager::me;
    setProtocolSwitcher(nullptr);
    deleteModelViewManagers();
    deleteProductRegistry();
    // The hooks call into this window; nobody may reach it any more.
    ZMessageManager::showOnMessageBox_ = nullptr;
    ZMessageManager::showOnStatusBar_ = nullptr;
    delete checkUpdate_;
    // The log window goes with this window: what was logged so far is
    // written out before.
    ZWidgetLogger::flush();
}

void MainWindow::setSoftwareName(const QString& name)
{
    if (name == softwareName_)
        return;
    softwareName_ = name;
    updateTitle();
}

void MainWindow::setAdvertisement(const QString& advertisement)
{
    if (advertisement == advertisement_)
        return;
    advertisement_ = advertisement;
    updateTitle();
}

void MainWindow::updateTitle()
{
    setWindowTitle(softwareName_ + QStringLiteral("   ") + advertisement_);
}

void MainWindow::addFirstShowJob(const std::function<void()>& job)
{
    if (job)
        firstShowJobs_.append(job);
}

const QSize MainWindow::kLeastInitialSize(1200, 720);

QSize MainWindow::initialSize(const QSize& available)
{
    const int height = int(available.height() * 0.7);
    const int width = int(height / 0.618);
    if (width >= available.width())
        return QSize();
    const QSize most(int(available.width() * 0.9), int(available.height() * 0.9));
    return QSize(width, height).expandedTo(kLeastInitialSize.boundedTo(most));
}

// ---------------------------------------------------------------- messages

void MainWindow::initMessageManager()
{
    connect(this, &MainWindow::newMessageForMessageBox, this, &MainWindow::handleMessageForMessageBox);
    connect(this, &MainWindow::newMessageForStatusBar, this, &MainWindow::handleMessageForStatusBar);
    ZMessageManager::showOnMessageBox_ = [this](const QString& text) { emit newMessageForMessageBox(text); };
    ZMessageManager::showOnStatusBar_ = [this](const QString& text) { emit newMessageForStatusBar(text); };
    ZMessageManager::mainWindow_ = this;
}

void MainWindow::handleMessageForStatusBar(QString message)
{
    zInfo() << message;
}

void MainWindow::handleMessageForMessageBox(QString message)
{
    if (ZMessageManager::isUnattended()) {
        zWarning().noquote() << message;
        return;
    }
    QMessageBox::warning(ZMessageManager::dialogParent(this), tr("Warning"), message, QMessageBox::Ok);
}

// ---------------------------------------------------------------- objects

void MainWindow::initInstance()
{
    plugFrameWindows();
    plugFrameExtraction();
    plugModelViewManagers();
    // Reply decoders below the application switch the protocol through it.
    setProtocolSwitcher(&setCurrentProtocol);
    plugProductRegistry();
    // The one timer manager (start-up may have made it and started its
    // thread early, so that waits never hang); moving it again is harmless.
    ZThreadManager::moveObjectToThread(ZTimerManager::createInstance(nullptr), ZThreadManager::kThreadTimer);
    plugSerialLink();
    plugDataPlayerBar();
}

void MainWindow::initMainWindowWidget()
{
    centralLayout_ = new QVBoxLayout(centralWidget());
    centralLayout_->setContentsMargins(0, 0, 0, 0);
    centralLayout_->setSpacing(0);
    if (QWidget* area = modelViewArea())
        centralLayout_->addWidget(area, 1);
    else
        centralLayout_->addStretch(1);
    if (ZWidgetLogger::me)
        centralLayout_->addWidget(ZWidgetLogger::me, 0);

    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return;
    const QSize size = initialSize(screens.first()->availableGeometry().size());
    if (size.isValid())
        resize(size);
}

// ---------------------------------------------------------------- menu

void MainWindow::initMenuBar()
{
    menuButton_ = new ZMenuButton(this);
    menuButton_->setObjectName(QStringLiteral("QToolButton_Without_menu_indicator"));
    menuButton_->setIcon(ZIconsManager::schemeIcon(EIconGeneral::kMenu));
    menuButton_->setText(tr("Menu"));
    // F10 reaches the menu as it reaches a menu bar, every time it is pressed.
    menuButton_->setShortcut(QKeySequence(Qt::Key_F10));
    menuButton_->setToolTip(QStringLiteral("%1 (%2)").arg(tr("Menu"),
                                                          menuButton_->shortcut().toString(QKeySequence::NativeText)));
    menu_ = new QMenu(this);
    // The arrows walk the menu's entries and boxes and never change a box.
    ZMenuWalk::install(menu_);
    menuButton_->setMenu(menu_);
    toolBar()->addWidget(menuButton_);
    // The focus comes back to the menu button once the menu has closed (as
    // it starts there): its arrow keys open the menu, a box's would change a
    // stored setting.
    connect(menu_, &QMenu::aboutToHide, menuButton_, [this] { menuButton_->setFocus(Qt::PopupFocusReason); });

    QAction* use3D = menu_->addAction(tr("Use 3D"));
    use3D->setCheckable(true);
    use3D->setChecked(settings_.value(kIs3DEnabledKey, true).toBool());
    connect(use3D, &QAction::triggered, this, [this](bool checked) {
        settings_.setValue(kIs3DEnabledKey, checked);
        if (hasCurrentModelView())
            QMessageBox::information(ZMessageManager::dialogParent(this), tr("Settings changed"),
                                     tr("The settings will take effect after the software restarts"),
                                     QMessageBox::Ok);
    });

    autoConnectAction_ = menu_->addAction(tr("Auto Connect Serial Port"));
    autoConnectAction_->setCheckable(true);
    autoConnectAction_->setChecked(settings_.value(kAutoConnectKey, true).toBool());
    connect(autoConnectAction_, &QAction::toggled, this,
            [this](bool checked) { settings_.setValue(kAutoConnectKey, checked); });
    plugAutoConnect();

    autoRecognizeAction_ = menu_->addAction(tr("Auto Recognize Device"));
    autoRecognizeAction_->setCheckable(true);
    autoRecognizeAction_->setChecked(settings_.value(kProductAutoRecognizeKey, true).toBool());
    connect(autoRecognizeAction_, &QAction::toggled, this,
            [this](bool checked) { settings_.setValue(kProductAutoRecognizeKey, checked); });
    plugAutoRecognize();
    // Recognition when the port opens stays off.
    autoRecognizeAction_->setChecked(false);
    autoRecognizeAction_->setVisible(false);

    settingWidget_ = new SettingWidget(this);
    auto* settingAction = new QWidgetAction(this);
    settingAction->setDefaultWidget(settingWidget_);
    menu_->addAction(settingAction);

    if (ZWidgetLogger::me)
        menu_->addAction(ZWidgetLogger::me->actionVisible());

    new HidedFeature(kModelViewTableFeatureKey, [this](bool enabled) {
        if (enabled)
            addModelViewTableEntry();
    });

    checkUpdate_ = new WidgetCheckUpdate(nullptr);
    addFirstShowJob([this] { checkUpdate_->checkUpdates(false); });
    connect(menu_->addAction(tr("Check for Updates")), &QAction::triggered, this,
            [this] { checkUpdate_->checkUpdates(true); });

    connect(menu_->addAction(tr("Open Data Dir")), &QAction::triggered, this,
            [] { openPath(ZPathLocal::kUserData); });

    new HidedFeature(kColorSchemeFeatureKey, [this](bool enabled) {
        if (enabled)
            addColorSchemeEntry();
    });

    if (ZTranslatorManager::me)
        menu_->addMenu(ZTranslatorManager::me->menu());

    new HidedFeature(kProtocolSelectorFeatureKey, [this](bool enabled) {
        if (enabled)
            addProtocolSelectorEntry();
    });

    connect(menu_->addAction(tr("Enable Features")), &QAction::triggered, this, &MainWindow::enableFeatures);
}

void MainWindow::enableFeatures()
{
    bool ok = false;
    const QString code = ZInputDialog::getText(this, tr("Input code to unlock some features"), tr("Feature code"),
                                               QLineEdit::Normal, QString(), &ok);
    if (ok && !code.isEmpty())
        ZHidedFeaturesManager::instance()->handleFeatureKey(code);
}

void MainWindow::addModelViewTableEntry()
{
    connect(menu_->addAction(tr("Show ModelView Table")), &QAction::triggered, this,
            &MainWindow::showModelViewTable);
}

void MainWindow::addColorSchemeEntry()
{
    QAction* action = menu_->addAction(ZIconsManager::schemeIcon(EIconGeneral::kColorPalette), tr("Color Scheme"));
    connect(action, &QAction::triggered, this, [this] {
        if (!ZUiColorSchemeManager::me)
            ZUiColorSchemeManager::createInstance(this);
        if (ZUiColorSchemeManager::me) {
            ZUiColorSchemeManager::me->show();
            ZUiColorSchemeManager::me->raise();
            ZUiColorSchemeManager::me->activateWindow();
        }
    });
}

void MainWindow::addProtocolSelectorEntry()
{
    auto* combo = new QComboBox(this);
    combo->setAccessibleName(tr("Protocol"));
    combo->addItems(protocolNames());
    connect(combo, &QComboBox::textActivated, this, &MainWindow::switchProtocol);
    auto* action = new QWidgetAction(this);
    action->setDefaultWidget(combo);
    menu_->addAction(action);
}

// ---------------------------------------------------------------- tool bars

void MainWindow::initToolBar()
{
    plugSerialToolBarItems();
    plugDataPlayerActions();
    auto* spacer = new QLabel(this);
    spacer->setFixedWidth(30);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolBar()->addWidget(spacer);

    bottomToolBar_ = new QToolBar(this);
    bottomToolBar_->setMovable(false);
    addToolBar(Qt::BottomToolBarArea, bottomToolBar_);
    bottomToolBar_->setVisible(false);
    plugDataPlayerBarWidget();

    plugProductToolBar();
    plugRecognitionToolBar();
    plugCustomizedProtocolSelector();
}

void MainWindow::addWidgetToolBar(QWidget* widget)
{
    if (!widget)
        return;
    auto* bar = new ZToolBar(this);
    bar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    bar->layout()->setContentsMargins(0, 0, 0, 0);
    bar->addWidget(widget);
    addToolBar(Qt::TopToolBarArea, bar);
    widgetToolBars_ << bar;
    // A widget that grows (a device's versions shown) may no longer fit.
    bar->installEventFilter(this);
}

void MainWindow::arrangeToolBars()
{
    if (widgetToolBars_.isEmpty())
        return;
    int row = 0;
    for (QToolBar* bar : findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (bar->isHidden() || toolBarArea(bar) != Qt::TopToolBarArea)
            continue;
        // as the main window's layout reckons it: a bar of a fixed width
        // does not shrink
        const bool fixed = bar->sizePolicy().horizontalPolicy() == QSizePolicy::Fixed;
        row += qMax(bar->minimumWidth(), fixed ? bar->sizeHint().width() : bar->minimumSizeHint().width());
    }
    const bool wrap = row > ZScreenFit::largestSize(this).width();
    if (wrap == toolBarsWrapped_)
        return;
    toolBarsWrapped_ = wrap;
    if (wrap)
        insertToolBarBreak(widgetToolBars_.first());
    else
        removeToolBarBreak(widgetToolBars_.first());
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest && widgetToolBars_.contains(qobject_cast<QToolBar*>(watched)))
        arrangeToolBars();
    return ZMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------- serial link slots

void MainWindow::handleAutoConnect()
{
    if (!autoConnectAction_ || !autoConnectAction_->isChecked())
        return;
    QTimer::singleShot(kAutoConnectDelayMs, this, &MainWindow::openSerialPort);
}

void MainWindow::handleAutoRecognize(bool connected)
{
    if (connected && autoRecognizeAction_ && autoRecognizeAction_->isChecked())
        recognizeDevice(kRecognizeAfterDataMs);
}

// ---------------------------------------------------------------- life cycle

void MainWindow::showEvent(QShowEvent* event)
{
    arrangeToolBars();
    // The focus starts on the menu button (see initMenuBar).
    if (!shownOnce_ && menuButton_)
        menuButton_->setFocus(Qt::OtherFocusReason);
    shownOnce_ = true;
    ZMainWindow::showEvent(event);
    QTimer::singleShot(kFirstShowDelayMs, this, &MainWindow::runFirstShowJobs);
}

void MainWindow::runFirstShowJobs()
{
    // Taken out first: a job that waits may see another show event meanwhile.
    const QList<std::function<void()>> jobs = std::move(firstShowJobs_);
    firstShowJobs_.clear();
    for (const std::function<void()>& job : jobs)
        job();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    closing_ = true;
    // The recorder goes with its thread: what it holds is saved first; the
    // export is saved while its decoders are all there.
    finishRecordingAndExport();
    if (waitForSaves()) {
        event->ignore();
        return;
    }
    endDeviceWork();
    setFrameExtractionEnabled(false);
    // A close that comes while a wait runs in a nested event loop (a
    // download, a time-out of the timer manager, a request to a worker) must
    // not stop the workers under it: the timer thread would take the wait's
    // time limit with it. Quitting ends every local loop; the workers stop
    // when the event loop has ended, that is after every wait has returned.
    if (QThread::currentThread()->loopLevel() > 1) {
        if (!closeDeferred_) {
            closeDeferred_ = true;
            connect(qApp, &QCoreApplication::aboutToQuit, this, &MainWindow::stopWorkers);
        }
    } else {
        stopWorkers();
    }
    ZMainWindow::closeEvent(event);
    QCoreApplication::quit();
}

void MainWindow::endDeviceWork()
{
    // Every wait ends now and every later one at once, told apart from a
    // time-out: the loops that talk to a device stop instead of sending
    // the rest of their commands at once.
    ZTimerManager::beginClosing();
    // The other windows close as their close buttons close them, so that
    // each ends its work as it does then (the settings page asks its node
    // back into the stored local mode); what they send is the last that
    // goes to the device.
    {
        const ZSerialPortInterface::ClosingSends closingSends;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* window = qobject_cast<ZMainWindow*>(widget);
            if (window && window != this && window->isVisible())
                window->close();
        }
    }
}

void MainWindow::closeUnattended(const QString& reason)
{
    ZMessageManager::setUnattended(true);
    if (WidgetDataPlayerBar::me && WidgetDataPlayerBar::me->saveProgress())
        WidgetDataPlayerBar::me->saveProgress()->answerUnattended();
    if (waitingForSaves_) {
        zWarning().noquote() << reason << "while the program waits for its saves: it closes when they are done";
        return;
    }
    if (closing_) {
        zWarning().noquote() << reason << "while the program closes: the close goes on";
        // Ends a question the close may still ask; its code takes the
        // answer that loses nothing.
        QCoreApplication::quit();
        return;
    }
    zInfo().noquote() << reason << ": the program closes";
    close();
}

void MainWindow::initSessionEnd()
{
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!application)
        return;
    connect(application, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager&) { saveForSessionEnd(); });
    connect(application, &QGuiApplication::saveStateRequest, this,
            [this](QSessionManager&) { saveLayoutsAndSettings(); });
}

void MainWindow::saveForSessionEnd()
{
    zInfo() << "the desktop session ends: the work is saved";
    const bool unattended = ZMessageManager::isUnattended();
    ZMessageManager::setUnattended(true);
    finishRecordingAndExport();
    saveLayoutsAndSettings();
    ZMessageManager::setUnattended(unattended);
    ZWidgetLogger::flush();
}

void MainWindow::saveLayoutsAndSettings()
{
    if (ModelViewManagers::me)
        ModelViewManagers::me->saveLayouts();
    settings_.sync();
    if (settings_.status() != QSettings::NoError)
        zWarning().noquote() << "settings file" << settings_.fileName() << "could not be written";
}

void MainWindow::finishRecordingAndExport()
{
    if (!WidgetDataPlayerBar::me)
        return;
    WidgetDataPlayerBar::me->finishRecordingBeforeExit();
    WidgetDataPlayerBar::me->finishExportBeforeExit();
}

bool MainWindow::waitForSaves()
{
    WidgetDataPlayerBar* bar = WidgetDataPlayerBar::me;
    if (!bar || !bar->isSaving())
        return false;
    if (!waitingForSaves_) {
        waitingForSaves_ = true;
        zInfo() << "the program closes once the recordings and exports are saved";
        WidgetSaveProgress* saves = bar->saveProgress();
        saves->setClosing(true);
        // Queued: the close comes after the save's own handling is over.
        connect(
            saves, &WidgetSaveProgress::busyChanged, this,
            [this](bool busy) {
                if (!busy)
                    close();
            },
            Qt::QueuedConnection);
    }
    return true;
}

void MainWindow::stopWorkers()
{
    if (workersStopped_)
        return;
    workersStopped_ = true;
    if (ZThreadManager::me)
        ZThreadManager::me->quitAll();
    zInfo().noquote() << "worker threads stopped";
}

// ---------------------------------------------------------------- seams
// Places of objects made by other subsystems; an empty one waits for its
// object.

void MainWindow::plugFrameWindows()
{
    Pellaron::installFrameWindows([]() -> ProductHandleBase* { return Pellaron::ProductHandle::me; });
}

void MainWindow::plugFrameExtraction()
{
    // Makes the frame processor and moves it to its thread as well.
    ZThreadManager::moveObjectToThread(ProtocolFrameExtraction::createInstance(nullptr),
                                       ZThreadManager::kThreadFrameExtraction);
}

void MainWindow::plugModelViewManagers()
{
    ModelViewManagers::createInstance(this);
}

void MainWindow::plugProductRegistry()
{
    // Makes the system protocol and the recognition widget as well.
    ProductsManager::createInstance(this);
}

void MainWindow::plugSerialLink()
{
    ZSerialPortCommon::init(this);
}

void MainWindow::plugDataPlayerBar()
{
    // Moves the recorder and the replayer to their thread.
    WidgetDataPlayerBar::createInstance(this);
}

QWidget* MainWindow::modelViewArea() const
{
    return ModelViewManagers::me ? ModelViewManagers::me->stackedWidget() : nullptr;
}

void MainWindow::plugAutoConnect()
{
    if (!ZUiSerialPortAssistant::me)
        return;
    ZSerialPort* port = ZUiSerialPortAssistant::me->serialPortHandle();
    connect(port, &ZSerialPort::singlePortInserted, this, &MainWindow::handleAutoConnect);
    // A line given up while its node stays is watched for its device while
    // auto-connect is on; the device folders show nothing of its return.
    connect(port, &ZSerialPort::givenUpPortAnswers, this, &MainWindow::handleAutoConnect);
    port->setProbingGivenUpPort(autoConnectAction_->isChecked());
    connect(autoConnectAction_, &QAction::toggled, port, &ZSerialPort::setProbingGivenUpPort);
}

void MainWindow::plugAutoRecognize()
{
    if (ZUiSerialPortAssistant::me)
        connect(ZUiSerialPortAssistant::me->serialPortHandle(), &ZSerialPort::statusChanged, this,
                &MainWindow::handleAutoRecognize);
}

bool MainWindow::hasCurrentModelView() const
{
    return ModelViewManagers::me && ModelViewManagers::me->currentManager();
}

void MainWindow::showModelViewTable()
{
    if (ModelViewManager* current = ModelViewManagers::me ? ModelViewManagers::me->currentManager() : nullptr)
        current->viewManager()->setVisible(true);
}

QStringList MainWindow::protocolNames() const
{
    return allProtocolNames();
}

void MainWindow::switchProtocol(const QString& name)
{
    setCurrentProtocol(name, this);
}

void MainWindow::openSerialPort()
{
    // The option may have been switched off since the port showed; a
    // failure is the terminal's to tell, without a box nobody asked for.
    if (ZUiSerialPortAssistant::me && autoConnectAction_ && autoConnectAction_->isChecked())
        ZUiSerialPortAssistant::me->connectAutomatically();
}

void MainWindow::recognizeDevice(int ms)
{
    if (WidgetSystemInfo::me)
        WidgetSystemInfo::me->recognizeDeviceAfterReceivedData(ms);
}

void MainWindow::plugSerialToolBarItems()
{
    ZUiSerialPortAssistant* terminal = ZUiSerialPortAssistant::me;
    if (!terminal)
        return;
    toolBar()->addAction(terminal->actionVisible());
    if (auto* port = qobject_cast<ZComboBox*>(terminal->cmbPortName())) {
        auto* mirror = new ZComboBox(port->parentWidget());
        mirrorComboBox(port, mirror);
        toolBar()->addWidget(mirror);
    }
    if (auto* baudRate = qobject_cast<ZComboBox*>(terminal->cmbBaudRate())) {
        auto* mirror = new ZComboBoxEditable(baudRate->parentWidget());
        mirrorComboBox(baudRate, mirror);
        toolBar()->addWidget(mirror);
    }
    toolBar()->addAction(terminal->actionConnect());
}

void MainWindow::plugDataPlayerActions()
{
    toolBar()->addAction(WidgetDataPlayerBar::me->actionRecording());
    toolBar()->addAction(WidgetDataPlayerBar::me->actionReplay());
    toolBar()->addAction(WidgetDataPlayerBar::me->actionExport());
}

void MainWindow::plugDataPlayerBarWidget()
{
    bottomToolBar_->addWidget(WidgetDataPlayerBar::me);
    connect(WidgetDataPlayerBar::me, &WidgetDataPlayerBar::replayStatusChanged, bottomToolBar_, &QToolBar::setVisible);
    // What is being saved, shown while saves run.
    WidgetSaveProgress* saves = WidgetDataPlayerBar::me->saveProgress();
    statusBar()->addWidget(saves, 1);
    statusBar()->setSizeGripEnabled(false);
    statusBar()->setVisible(saves->isBusy());
    connect(saves, &WidgetSaveProgress::busyChanged, statusBar(), &QStatusBar::setVisible);
}

void MainWindow::plugProductToolBar()
{
    if (ProductsManager::me)
        addToolBar(Qt::TopToolBarArea, ProductsManager::me->toolBar());
}

void MainWindow::plugRecognitionToolBar()
{
    addWidgetToolBar(WidgetSystemInfo::me);
}

void MainWindow::plugCustomizedProtocolSelector()
{
    // The selector loads the protocol file chosen last, if it is still there.
    addWidgetToolBar(new CustomizeProtocol::WidgetProtocolManager(this));
}

void MainWindow::setFrameExtractionEnabled(bool enabled)
{
    if (ProtocolFrameExtraction::me)
        ProtocolFrameExtraction::me->isEnabled_ = enabled;
}

void MainWindow::connectSerialPortToFrameExtraction()
{
    // Direct: every chunk is appended at once in the GUI thread; the
    // extraction guards its input itself.
    if (ZUiSerialPortAssistant::me && ProtocolFrameExtraction::me)
        connect(ZUiSerialPortAssistant::me->serialPortHandle(), &ZSerialPort::dataArrived,
                ProtocolFrameExtraction::me, &ProtocolFrameExtraction::appendNewData, Qt::DirectConnection);
}

void MainWindow::deleteSerialLink()
{
    delete ZUiSerialPortAssistant::me;
}

void MainWindow::deleteModelViewManagers()
{
    // Each pair writes its layout file.
    delete ModelViewManagers::me;
}

void MainWindow::deleteProductRegistry()
{
    // Deletes the product handles; the tool bar goes later.
    delete ProductsManager::me;
}
