// Runs the program's real start-up. ZPROBE_MODE selects what happens:
//   quit           the window is shown, then the event loop is quit (exit 0)
//   throw-qstring  a QString is thrown where the main window is made
//   throw-std      a std::runtime_error is thrown there
//   throw-in-slot  a slot throws while the event loop runs
#include "app/startup.h"

#include <QCoreApplication>
#include <QString>
#include <QTimer>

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
    };
    hooks.afterShow = [mode](QWidget*) {
        if (mode == QLatin1String("throw-in-slot"))
            QTimer::singleShot(0, qApp, [] { throw std::runtime_error("slot failure"); });
        else
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    };
    return ZStartup::run(argc, argv, hooks);
}
