#pragma once

#include "common/widgets/zmainwindow.h"

#include <QList>
#include <QSettings>
#include <QSize>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class SettingWidget;
class WidgetCheckUpdate;

// The program's main window and its composition root. The constructor makes
// the process-wide objects of the frame pipeline, the data views, the product
// registry and the serial link in a fixed order, builds the window (model/view
// area above the log window), its menu and tool bars, and starts the worker
// threads. Closing it ends the work with the device (no loop sends more;
// the other windows close as their own close buttons close them), stops
// the threads and ends the event loop.
class MainWindow : public ZMainWindow
{
    Q_OBJECT
public:
    MainWindow();
    ~MainWindow() override;

    void setSoftwareName(const QString& name);
    void setAdvertisement(const QString& advertisement);
    QString softwareName() const { return softwareName_; }
    QString advertisement() const { return advertisement_; }

    // Closes the window as its close button does, without asking anything
    // on the way: nobody is there to answer (a signal asked the program to
    // end; reason says which). A second call while the window closes
    // changes nothing but ending a question the close still asks.
    void closeUnattended(const QString& reason);
    bool isClosing() const { return closing_; }

    // What a close keeps, saved while the program goes on, without asking
    // anything: the desktop session ends (its manager may end the program
    // any moment afterwards). A running recording and export are finished
    // and saved, every layout file and the settings are written.
    void saveForSessionEnd();
    // Every layout file and the settings are written now.
    void saveLayoutsAndSettings();

    // A job run once, in the GUI thread, 1000 ms after the window is first
    // shown.
    void addFirstShowJob(const std::function<void()>& job);

    QToolButton* menuButton() const { return menuButton_; }
    QMenu* mainMenu() const { return menu_; }
    QVBoxLayout* centralLayout() const { return centralLayout_; }
    QAction* autoConnectAction() const { return autoConnectAction_; }
    QAction* autoRecognizeAction() const { return autoRecognizeAction_; }
    SettingWidget* settingWidget() const { return settingWidget_; }
    WidgetCheckUpdate* checkUpdateWindow() const { return checkUpdate_; }
    QToolBar* bottomToolBar() const { return bottomToolBar_; }

    // The size the window opens with on a screen whose available area has
    // this size: height 70 % of it, width height / 0.618; invalid when that
    // width is not smaller than the available width. On a small screen
    // (1366 x 768) that size is too small for the data windows (a node frame
    // window needs about 1160 x 470 beside the tool bars and the log), so the
    // window grows towards kLeastInitialSize, up to 90 % of the available
    // width and height (room for the frame the window manager adds).
    static QSize initialSize(const QSize& available);
    static const QSize kLeastInitialSize; // 1200 x 720

    // Feature codes of the hidden menu entries.
    static const QString kModelViewTableFeatureKey;
    static const QString kColorSchemeFeatureKey;
    static const QString kProtocolSelectorFeatureKey;

    static const QString kIs3DEnabledKey;          // "Is3DEnabled"
    static const QString kAutoConnectKey;          // "SerialPort/AutoConnect"
    static const QString kProductAutoRecognizeKey; // "ProductAutoRecognize"

    static constexpr int kFirstShowDelayMs = 1000;
    static constexpr int kAutoConnectDelayMs = 200;
    static constexpr int kRecognizeAfterDataMs = 3000;

signals:
    void newMessageForStatusBar(QString message);
    void newMessageForMessageBox(QString message);

public slots:
    void handleAutoRecognize(bool connected);
    void handleAutoConnect();
    void handleMessageForStatusBar(QString message);
    void handleMessageForMessageBox(QString message);

    // Whether the widget tool bars (device recognition, customized
    // protocol) stand in a second row.
    bool toolBarsWrapped() const { return toolBarsWrapped_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void initMessageManager();
    void initInstance();
    void initMainWindowWidget();
    void initMenuBar();
    void initToolBar();
    // The desktop session's requests to save reach the window.
    void initSessionEnd();
    // A running recording and export are finished and saved.
    void finishRecordingAndExport();
    // Saves of recordings or exports still run, or wait for an answer: the
    // close waits for them (and comes again when they are done).
    bool waitForSaves();
    // The close begins: every loop that talks to a device stops, and the
    // other windows close as their own close buttons close them.
    void endDeviceWork();

    void updateTitle();
    void runFirstShowJobs();
    // Quits and joins the worker threads 1 to 5, once.
    void stopWorkers();
    void enableFeatures();
    void addModelViewTableEntry();
    void addColorSchemeEntry();
    void addProtocolSelectorEntry();
    // A tool bar of its own in the top area holding one widget.
    void addWidgetToolBar(QWidget* widget);
    // The top tool bars stand in one row where the screen has room for
    // them at their least widths, else the widget tool bars (which cannot
    // shrink below their widget) stand in a second row.
    void arrangeToolBars();

    // Places where objects of other subsystems plug in, in constructor order.
    // The UWB decoders' windows, installed before any decoder can be made.
    void plugFrameWindows();
    // The frame extraction, moved to its thread.
    void plugFrameExtraction();
    // ModelViewManagers::createInstance(this) is made here.
    void plugModelViewManagers();
    // ProductsManager::createInstance(this) is made here.
    void plugProductRegistry();
    // The serial terminal with the one serial port.
    void plugSerialLink();
    // WidgetDataPlayerBar::createInstance(this) is made here.
    void plugDataPlayerBar();
    // The model/view managers' stacked widget of per-protocol views; null
    // until they exist.
    QWidget* modelViewArea() const;
    // The serial port's singlePortInserted and givenUpPortAnswers to
    // handleAutoConnect; the port probes a line it gave up while the option
    // is on.
    void plugAutoConnect();
    // The serial port's statusChanged(bool) to handleAutoRecognize.
    void plugAutoRecognize();
    // Whether the model/view managers hold a manager for their current
    // protocol name.
    bool hasCurrentModelView() const;
    // The current protocol's view manager window is shown here.
    void showModelViewTable();
    // allProtocolNames() of protocol switching.
    QStringList protocolNames() const;
    // setCurrentProtocol(name, this) of protocol switching.
    void switchProtocol(const QString& name);
    // Auto-connect's opening of the port through the serial terminal.
    void openSerialPort();
    // WidgetSystemInfo::me->recognizeDeviceAfterReceivedData(ms) runs here.
    void recognizeDevice(int ms);
    // The terminal's show action, mirrors of its port and baud-rate combo
    // boxes and its connect action, on the top tool bar.
    void plugSerialToolBarItems();
    // The data player bar's "Data Recording", "Data Replay" and "Export
    // Data(Excel)" actions go on the top tool bar here.
    void plugDataPlayerActions();
    // WidgetDataPlayerBar::me goes into the bottom tool bar here, its
    // replayStatusChanged(bool) connected to the bar's setVisible(bool).
    void plugDataPlayerBarWidget();
    // The product registry's tool bar is added in the top area here.
    void plugProductToolBar();
    // addWidgetToolBar(WidgetSystemInfo::me) goes here.
    void plugRecognitionToolBar();
    // The customized-protocol selector, last on the top tool bar.
    void plugCustomizedProtocolSelector();
    void setFrameExtractionEnabled(bool enabled);
    // The serial port's dataArrived directly to the frame extraction.
    void connectSerialPortToFrameExtraction();
    // Deletes the serial terminal (and with it the port).
    void deleteSerialLink();
    // ModelViewManagers::me is deleted here (each manager saves its layout).
    void deleteModelViewManagers();
    // ProductsManager::me is deleted here.
    void deleteProductRegistry();

    QVBoxLayout* centralLayout_ = nullptr;
    QAction* autoRecognizeAction_ = nullptr;
    QAction* autoConnectAction_ = nullptr;
    QList<std::function<void()>> firstShowJobs_;
    QString softwareName_;
    QString advertisement_;
    SettingWidget* settingWidget_ = nullptr;
    QSettings settings_;

    QToolButton* menuButton_ = nullptr;
    QMenu* menu_ = nullptr;
    WidgetCheckUpdate* checkUpdate_ = nullptr;
    QToolBar* bottomToolBar_ = nullptr;
    QList<QToolBar*> widgetToolBars_;
    bool toolBarsWrapped_ = false;
    bool shownOnce_ = false;
    bool workersStopped_ = false;
    bool closeDeferred_ = false;
    bool closing_ = false;
    bool waitingForSaves_ = false;
};
