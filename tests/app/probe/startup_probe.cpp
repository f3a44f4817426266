// Runs the program's real start-up. ZPROBE_MODE selects what happens:
//   quit           the window is shown, then the event loop is quit (exit 0)
//   throw-qstring  a QString is thrown where the main window is made
//   throw-std      a std::runtime_error is thrown there
//   throw-in-slot  a slot throws while the event loop runs
//   services       logs the language and a timed wait made where the main
//                  window is made, then quits like "quit"
//   close          the window is shown, then closed
//   close-in-wait  the window is closed while a timed wait of the GUI thread
//                  runs; logs "probe: wait returned" when the wait is over
//   device         opens the port ZPROBE_PORT names, recognises the device
//                  there, switches the data export and the recording on (as
//                  their tool bar buttons do) and prints "probe: recording
//                  <protocol>" on stdout; the program then runs until it is
//                  closed
//   run            the window is shown; the program runs until it is closed
//   settings       changes a setting, lets the program write its settings
//                  and prints "probe: settings written <true|false>", then
//                  quits like "quit" (message boxes become log lines)
#include "app/startup.h"
#include "ModelView/View/modelviewmanagers.h"
#include "common/zlog.h"
#include "common/zmessagemanager.h"
#include "common/zsettingswatcher.h"
#include "common/ztimermanager.h"
#include "common/ztranslatormanager.h"
#include "device_link/recording/widgetdataplayerbar.h"
#include "device_link/serial/zserialport.h"
#include "device_link/serial/zuiserialportassistant.h"
#include "device_link/system/widgetsysteminfo.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <QTest>

#include <cstdio>
#include <stdexcept>

namespace {

// Opens the port, recognises the device and starts export and recording;
// false with a reason on stdout when a step fails.
bool startRecordingFromDevice(const QString& path)
{
    const auto fail = [](const char* step) {
        std::printf("probe: failed to %s\n", step);
        std::fflush(stdout);
        return false;
    };
    ZSerialPort* port = ZUiSerialPortAssistant::me->serialPortHandle();
    QComboBox* names = ZUiSerialPortAssistant::me->cmbPortName();
    port->addUnlistedPort(path);
    if (!QTest::qWaitFor([&] { return names->findText(path) >= 0; }, 10000))
        return fail("list the port");
    names->setCurrentIndex(names->findText(path));
    if (!ZUiSerialPortAssistant::me->changeStatus(true))
        return fail("open the port");
    if (!WidgetSystemInfo::me->recognizeDevice())
        return fail("recognise the device");
    if (!QTest::qWaitFor([] { return ModelViewManagers::me->currentManager() != nullptr; }, 10000))
        return fail("switch the protocol");
    WidgetDataPlayerBar::me->actionExport()->trigger();
    WidgetDataPlayerBar::me->actionRecording()->trigger();
    if (!WidgetDataPlayerBar::me->actionExport()->isChecked() || !WidgetDataPlayerBar::me->actionRecording()->isChecked())
        return fail("start the export and the recording");
    std::printf("probe: recording %s\n", qPrintable(ModelViewManagers::me->currentName()));
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const QString mode = qEnvironmentVariable("ZPROBE_MODE", QStringLiteral("quit"));
    ZStartup::Hooks hooks;
    hooks.beforeMainWindow = [mode] {
        if (mode == QLatin1String("throw-qstring"))
            throw QStringLiteral("probe failure");
        if (mode == QLatin1String("throw-std"))
            throw std::runtime_error("probe std failure");
        if (mode == QLatin1String("services")) {
            QElapsedTimer clock;
            clock.start();
            ZTimerManager::delay(30);
            zInfo().noquote() << "probe: waited" << clock.elapsed() << "ms, ticking"
                              << (ZTimerManager::me && ZTimerManager::me->isTicking()) << "language"
                              << ZTranslatorManager::me->startupLanguage() << QObject::tr("Language");
        }
    };
    hooks.afterShow = [mode](QWidget* window) {
        if (mode == QLatin1String("close")) {
            QTimer::singleShot(0, window, &QWidget::close);
        } else if (mode == QLatin1String("close-in-wait")) {
            QTimer::singleShot(0, window, [window] {
                QTimer::singleShot(50, window, &QWidget::close);
                ZTimerManager::delay(20000);
                zInfo().noquote() << "probe: wait returned";
            });
        } else if (mode == QLatin1String("device")) {
            QTimer::singleShot(0, window, [] { startRecordingFromDevice(qEnvironmentVariable("ZPROBE_PORT")); });
        } else if (mode == QLatin1String("settings")) {
            QTimer::singleShot(0, window, [] {
                ZMessageManager::setUnattended(true);
                QSettings().setValue(QStringLiteral("Probe/Changed"), true);
                std::printf("probe: settings written %s\n", ZSettingsWatcher::me->check() ? "true" : "false");
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        } else if (mode == QLatin1String("run")) {
            // runs as the user's start does
        } else if (mode == QLatin1String("throw-in-slot"))
            QTimer::singleShot(0, qApp, [] { throw std::runtime_error("slot failure"); });
        else
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    };
    return ZStartup::run(argc, argv, hooks);
}
