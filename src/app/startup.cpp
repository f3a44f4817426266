#include "app/startup.h"

#include "app/mainwindow.h"
#include "app/softwareinfo.h"
#include "app/wizardmanager.h"
#include "app/zapplication.h"
#include "common/widgets/plaintexteditwithfile.h"
#include "common/widgets/plaintexteditwithfilemanager.h"
#include "common/widgets/textviewcopy.h"
#include "common/zcolorschememanager.h"
#include "common/zdownloadmanager.h"
#include "common/zlog.h"
#include "common/zmakerinfo.h"
#include "common/zmessagehandler.h"
#include "common/zpathlocal.h"
#include "common/zsettingswatcher.h"
#include "common/zthreadmanager.h"
#include "common/ztimermanager.h"
#include "common/ztranslatormanager.h"
#include "common/zunixsignalwatcher.h"
#include "common/zwidgetlogger.h"

#include <QFileInfo>
#include <QMetaType>
#include <QPointer>
#include <QScopeGuard>
#include <QSettings>
#include <QTextCodec>
#include <QTimer>
#include <QVector>

#include <exception>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <memory>

QString ZStartup::applicationNameFor(const QString& executablePath)
{
    const QString fileName = QFileInfo(executablePath).fileName();
    return fileName.section(QLatin1Char('.'), 0, 0);
}

void ZStartup::tuneAllocator()
{
#ifdef __GLIBC__
    // By default every thread that allocates gets a malloc arena of its own,
    // and the blocks freed in them keep the resident size growing over a
    // day's session of decoding on worker threads. Two arenas hold it level;
    // MALLOC_ARENA_MAX in the environment still has the last word.
    if (!qEnvironmentVariableIsSet("MALLOC_ARENA_MAX"))
        mallopt(M_ARENA_MAX, 2);
    // The views allocate and free buffers of a few hundred kilobytes each
    // time they draw (the 3-D graphs through a software OpenGL renderer
    // most). Left to adjust itself, the allocator hands such a block back
    // to the system when it is freed at the top of the heap, or maps it
    // afresh, and the next picture takes the same memory back page by page:
    // the first 3-D tab a session shows cost the GUI thread four times as
    // much. Blocks up to kMmapThreshold come from the heap, so they are
    // reused; free memory at the heap's top is given back from
    // kTrimThreshold on, so no more than that stays resident unused. The
    // environment's settings win.
    if (!qEnvironmentVariableIsSet("MALLOC_MMAP_THRESHOLD_") && !qEnvironmentVariableIsSet("GLIBC_TUNABLES"))
        mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
    if (!qEnvironmentVariableIsSet("MALLOC_TRIM_THRESHOLD_") && !qEnvironmentVariableIsSet("GLIBC_TUNABLES"))
        mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
#endif
}

int ZStartup::run(int argc, char** argv, const Hooks& hooks)
{
    tuneAllocator();
    installMessageHandle();
    try {
        ZApplication application(argc, argv);
        // SIGTERM, SIGINT and SIGHUP (a shutdown, Ctrl+C, a closed terminal)
        // end the program as its close button does; watched from the start,
        // so that none of them ends it half-way.
        ZUnixSignalWatcher signalWatcher;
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

        std::unique_ptr<ZTranslatorManager> translatorManager(ZTranslatorManager::createInstance(nullptr));
        QCoreApplication::installTranslator(translatorManager->translator());
        std::unique_ptr<ZColorSchemeManager> colorSchemeManager(
            ZColorSchemeManager::createInstance(ZPathLocal::kColorScheme, nullptr));
        colorSchemeManager->applyColorScheme(settings->value(QStringLiteral("ColorScheme")).toString());
        PlainTextEditWithFileManager::createInstance(textViewParent.get());

        // The log window opens the log file of this run. The main window puts
        // it into its layout and deletes it; if no main window took it, it
        // goes here.
        QPointer<ZWidgetLogger> logWindow(ZWidgetLogger::createInstance(ZPathLocal::kLog, nullptr));
        const auto releaseLogWindow = qScopeGuard([&logWindow] {
            if (logWindow && !logWindow->parent())
                delete logWindow.data();
        });
        zInfo().noquote() << QCoreApplication::applicationName() << SoftwareInfo::version().toString() << "started";
        // What the text views of a killed run left in the temporary folder
        // goes; the copies of a run still going (this one's included) stay.
        TextViewCopy::removeStale(PlainTextEditWithFile::copyFolder());
        // Lines of the settings file that cannot be read are left out; the
        // rest is used and written back.
        if (settings->status() != QSettings::NoError)
            zWarning().noquote() << "settings file" << settings->fileName()
                                 << "holds lines that cannot be read, they are ignored";

        // Settings that cannot be written are told once, and written as soon
        // as they can be.
        std::unique_ptr<ZSettingsWatcher> settingsWatcher(ZSettingsWatcher::createInstance(nullptr));

        std::unique_ptr<WizardManager> wizardManager(WizardManager::createInstance(nullptr));
        std::unique_ptr<ZThreadManager> threadManager(ZThreadManager::createInstance(nullptr));
        // Time limits must run before anything can wait: the timer manager
        // goes to its thread, which starts now, ahead of the other workers.
        ZThreadManager::moveObjectToThread(ZTimerManager::createInstance(nullptr), ZThreadManager::kThreadTimer);
        threadManager->startThread(ZThreadManager::kThreadTimer);
        std::unique_ptr<ZDownloadManager> downloadManager(ZDownloadManager::createInstance(nullptr));

        if (hooks.beforeMainWindow)
            hooks.beforeMainWindow();
        MainWindow mainWindow;
        const auto closeOnSignal = [&mainWindow](int signalNumber) {
            mainWindow.closeUnattended(ZUnixSignalWatcher::signalName(signalNumber) + QStringLiteral(" received"));
        };
        QObject::connect(&signalWatcher, &ZUnixSignalWatcher::received, &mainWindow, closeOnSignal);
        // A signal read while the window was being made found nobody.
        if (const int early = signalWatcher.firstSignal())
            QTimer::singleShot(0, &mainWindow, [closeOnSignal, early] { closeOnSignal(early); });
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
    ZWidgetLogger::flush();
    return 1;
}
