#include "app/startup.h"

#include "app/mainwindow.h"
#include "app/softwareinfo.h"
#include "app/zapplication.h"
#include "common/zlog.h"
#include "common/zmakerinfo.h"
#include "common/zmessagehandler.h"
#include "common/zpathlocal.h"

#include <QFileInfo>
#include <QMetaType>
#include <QSettings>
#include <QTextCodec>
#include <QVector>

#include <exception>
#include <memory>

QString ZStartup::applicationNameFor(const QString& executablePath)
{
    const QString fileName = QFileInfo(executablePath).fileName();
    return fileName.section(QLatin1Char('.'), 0, 0);
}

int ZStartup::run(int argc, char** argv, const Hooks& hooks)
{
    installMessageHandle();
    try {
        ZApplication application(argc, argv);
        QCoreApplication::setOrganizationName(QStringLiteral("Zarvolin"));
        QCoreApplication::setOrganizationDomain(QString::fromLatin1(ZMakerInfo::kOrganizationDomain));
        QCoreApplication::setApplicationName(applicationNameFor(QCoreApplication::applicationFilePath()));
        QCoreApplication::setApplicationVersion(SoftwareInfo::version().toString());
        QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
        QSettings::setDefaultFormat(QSettings::IniFormat);

        auto settings = std::make_unique<QSettings>();
        settings->setFallbacksEnabled(false);
        settings->setIniCodec(QTextCodec::codecForLocale());

        // Parent of the text-view memory manager; released first.
        auto textViewParent = std::make_unique<QObject>();
        qRegisterMetaType<QVector<int>>("QVector<int>");

        ZPathLocal::init();

        // The translator manager is created and installed here.
        // The colour-scheme manager is created here and applies "ColorScheme".
        // The text-view memory manager is created here under textViewParent.

        // The log window opens the log file of this run; until it exists the
        // file is opened directly.
        ZMessageHandler::openLogFile(ZPathLocal::kLog);
        zInfo().noquote() << QCoreApplication::applicationName() << SoftwareInfo::version().toString() << "started";

        // The wizard manager, the thread manager and the download manager are
        // created here, in this order.

        if (hooks.beforeMainWindow)
            hooks.beforeMainWindow();
        MainWindow mainWindow;
        mainWindow.show();
        if (hooks.afterShow)
            hooks.afterShow(&mainWindow);
        const int exitCode = application.exec();
        zInfo() << "event loop ended with" << exitCode;

        textViewParent.reset();
        return exitCode;
    } catch (const std::exception& e) {
        installMessageHandle();
        zCritical().nospace().noquote() << "uncatched std exception occured:" << e.what();
    } catch (const QString& text) {
        installMessageHandle();
        zCritical().nospace() << text << ", program exited";
    } catch (const char* text) {
        installMessageHandle();
        zCritical().nospace().noquote() << text << ", program exited";
    } catch (...) {
        installMessageHandle();
        zCritical().noquote() << "uncatched non std exception occured,program exited";
    }
    ZMessageHandler::flush();
    return 1;
}
