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
#include "app/startup.h"
#include "common/zlog.h"
#include "common/ztimermanager.h"
#include "common/ztranslatormanager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <stdexcept>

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
        } else if (mode == QLatin1String("throw-in-slot"))
            QTimer::singleShot(0, qApp, [] { throw std::runtime_error("slot failure"); });
        else
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    };
    return ZStartup::run(argc, argv, hooks);
}
