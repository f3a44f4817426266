// The log strip and its history window: level filter, colours and escaping,
// the advertisement in between, the settings, and the log file it opens.
#include "common/advertisemanager.h"
#include "common/zhidedfeaturesmanager.h"
#include "common/zlog.h"
#include "common/zmessagehandler.h"
#include "common/zmessagemanager.h"
#include "common/zpathlocal.h"
#include "common/zwidgetlogger.h"
#include "scratchmount.h"
#include "testenvironment.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QScopeGuard>
#include <QSettings>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>

namespace {
// Kept outside the class because recordOpen() is a plain function and has no object to store the
// address in.
QString opened;
// Stands in for the real opener: it notes the address and reports success without opening
// anything.
bool recordOpen(const QString& url)
{
    opened = url;
    return true;
}

// A file that cannot be opened gives empty content, so a check that something is absent says
// little alone; pair it with one for a text that is present. Read in binary mode, which keeps the
// line ends as they are.
QByteArray fileContent(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

// Each test makes the one logger, logs through the usual macros and waits until the text shows up
// in the history. Message handler, log file and settings are shared by the whole process, so what
// one test leaves there reaches the next, and the order of the tests matters.
class TestZWidgetLogger : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        ZPathLocal::init();
        installMessageHandle();
    }

    void cleanup()
    {
        // Does nothing for a test that has deleted its logger already, as the destructor clears
        // this pointer.
        delete ZWidgetLogger::me;
        QCOMPARE(ZWidgetLogger::me, nullptr);
        // Destroying the window puts Qt's default handler back, so without this the next test
        // would start with its messages going past the log.
        installMessageHandle();
    }

    void opensTheLogFileAndFillsTheHistory()
    {
        const QString folder = TestEnvironment::instance()->root() + "/logs";
        zWarning() << "before the window";
        ZWidgetLogger* logger = ZWidgetLogger::createInstance(folder);
        QCOMPARE(ZWidgetLogger::createInstance(folder), logger);
        const QString file = ZMessageHandler::logFileName();
        QCOMPARE(QFileInfo(file).absolutePath(), folder);
        QCOMPARE(logger->windowTitle(), QString("Logger "));
        QVERIFY(!logger->isShowingMessage());

        // One message here and ten from the loop make the eleven blocks counted below.
        zInfo().noquote() << "ten" << "messages:";
        for (int i = 0; i < 10; ++i)
            zInfo() << "burst" << i;
        // Messages reach the history through the event loop, not at the call. Waiting for the last
        // one is enough, since they arrive in order.
        QVERIFY(QTest::qWaitFor([&] { return logger->historyView()->toPlainText().contains("burst 9"); }, 3000));
        const QString history = logger->historyView()->toPlainText();
        QVERIFY(!history.contains("before the window"));
        QVERIFY(history.indexOf("burst 0") < history.indexOf("burst 9"));
        // One block for each message, with no empty one in front.
        QCOMPARE(logger->historyView()->document()->blockCount(), 11);
        QVERIFY(logger->isShowingMessage());
        QVERIFY(logger->messageLabel()->text().contains("burst 9"));
        QVERIFY(logger->messageLabel()->text().contains("#4e9a06"));

        // Writes out what is still pending before the file is read.
        ZWidgetLogger::flush();
        QVERIFY(fileContent(file).contains("burst 9\r\n"));
        QVERIFY(!fileContent(file).contains("before the window"));

        // after its display time the advertisement is back
        emit logger->advertiseManager()->advertisementChanged("<i>news</i>");
        // Checked without waiting: the label has to change while the signal is being emitted.
        QCOMPARE(logger->advertisementLabel()->text(), QString("<i>news</i>"));
        // The display time of an info message plus three seconds of slack for a slow machine.
        QVERIFY(QTest::qWaitFor([&] { return !logger->isShowingMessage(); }, ZWidgetLogger::displayTime(QtInfoMsg) + 3000));
        QVERIFY(logger->messageLabel()->text().isEmpty());

        // the window gone, the handler is Qt's default again
        delete logger;
        zWarning() << "after the window";
        ZMessageHandler::flush();
        // Flushed first, so a line that was only late would have been found.
        QVERIFY(!fileContent(file).contains("after the window"));
    }

    void levelFilterAndColours()
    {
        // Without a stored level the choice has to start at "Info".
        QSettings().remove("Log/LogLevel");
        ZWidgetLogger* logger = ZWidgetLogger::createInstance(ZPathLocal::kLog);
        QComboBox* levels = logger->levelChoice();
        QCOMPARE(levels->currentText(), QString("Info"));
        QStringList items;
        // Pairs each entry with its data, a QtMsgType. These numbers do not rise with severity:
        // info is 4 but the mildest entry here, so levels cannot be compared by number alone.
        for (int i = 0; i < levels->count(); ++i)
            items << levels->itemText(i) + '=' + QString::number(levels->itemData(i).toInt());
        QCOMPARE(items, (QStringList {"Info=4", "Warning=1", "Error=2", "Fatal=3"}));

        levels->setCurrentText("Warning");
        // The choice is stored at once, not when the window closes.
        QCOMPARE(QSettings().value("Log/LogLevel").toString(), QString("Warning"));
        zInfo() << "quiet info";
        zDebug() << "quiet debug";
        zWarning() << "loud warning";
        zCritical() << "loud error";
        QVERIFY(QTest::qWaitFor([&] { return logger->historyView()->toPlainText().contains("loud error"); }, 3000));
        const QString history = logger->historyView()->toPlainText();
        QVERIFY(history.contains("loud warning"));
        // Both messages below the level start with "quiet", so one check covers them.
        QVERIFY(!history.contains("quiet"));
        QVERIFY(logger->messageLabel()->text().contains("#cc0000;\">Error  : </span>"));
        // The level filters the window only; the file still receives the info message.
        QVERIFY(fileContent(ZMessageHandler::logFileName()).contains("quiet info"));
        QCOMPARE(ZWidgetLogger::displayTime(QtWarningMsg), 8000);
        QCOMPARE(ZWidgetLogger::displayTime(QtCriticalMsg), 10000);
        QCOMPARE(ZWidgetLogger::displayTime(QtFatalMsg), 12000);
    }

    void messagesAreEscaped()
    {
        ZWidgetLogger* logger = ZWidgetLogger::createInstance(ZPathLocal::kLog);
        const QString nasty = "<b>bold</b> & <img src=x> MSG_TYPE MESSAGE";
        // Without noquote() the string would be logged in quotation marks and no longer match as a
        // whole.
        zWarning().noquote() << nasty;
        // The plain text has to equal what was logged, so the tags are shown and not interpreted,
        // and the words MSG_TYPE and MESSAGE come through unchanged.
        QVERIFY(QTest::qWaitFor([&] { return logger->historyView()->toPlainText().contains(nasty); }, 3000));
        QVERIFY(logger->messageLabel()->text().contains("&lt;b&gt;bold&lt;/b&gt; &amp; &lt;img src=x&gt;"));
        QCOMPARE(ZWidgetLogger::formatLine(QtInfoMsg, "a<b"),
                 QString("<html><head/><body><p><span style=\" font-weight:600; color:#4e9a06;\">Info   : "
                         "</span>a&lt;b</span></p></body></html>"));
    }

    void settingsPersist()
    {
        // Stored before the logger is made, which takes both values over when it is created.
        QSettings().setValue("Log/LogLevel", "Error");
        QSettings().setValue("Log/LogWindowSize", QSize(640, 300));
        ZWidgetLogger* logger = ZWidgetLogger::createInstance(ZPathLocal::kLog);
        QCOMPARE(logger->levelChoice()->currentText(), QString("Error"));
        QCOMPARE(logger->historyWindow()->size(), QSize(640, 300));
        logger->historyWindow()->resize(700, 333);
        // The size is stored when the logger is destroyed, so it can be read back only after this.
        delete logger;
        QCOMPARE(QSettings().value("Log/LogWindowSize").toSize(), QSize(700, 333));

        // a saved "Debug" while the feature is off: "Info" shows, the text stays
        QSettings().setValue("Log/LogLevel", "Debug");
        logger = ZWidgetLogger::createInstance(ZPathLocal::kLog);
        QCOMPARE(logger->levelChoice()->currentText(), QString("Info"));
        // Choosing a level normally stores it; falling back to "Info" must not, or the saved
        // "Debug" would be lost.
        QCOMPARE(QSettings().value("Log/LogLevel").toString(), QString("Debug"));
        QCOMPARE(logger->historyWindow()->size(), QSize(700, 333));
    }

    void historyWindowActions()
    {
        ZWidgetLogger* logger = ZWidgetLogger::createInstance(ZPathLocal::kLog);
        zWarning() << "to be cleared";
        // Makes sure there is something to clear.
        QVERIFY(QTest::qWaitFor([&] { return !logger->historyView()->toPlainText().isEmpty(); }, 3000));
        // The map sorts by text, so the comparison below does not depend on the order in the tool
        // bar.
        QMap<QString, QAction*> actions;
        for (QAction* action : logger->historyWindow()->findChild<QToolBar*>()->actions())
            actions.insert(action->text(), action);
        QCOMPARE(actions.keys(), (QStringList {"Clear History", "Open Log Dir"}));
        actions["Clear History"]->trigger();
        QVERIFY(logger->historyView()->toPlainText().isEmpty());
        // Replaced so that no file manager opens during the test; the previous opener is put back
        // right after the trigger.
        const ZUrlOpener previous = setUrlOpener(recordOpen);
        actions["Open Log Dir"]->trigger();
        setUrlOpener(previous);
        QCOMPARE(opened, ZPathLocal::kLog);

        QAction* show = logger->actionVisible();
        // The same action on each call, so several menus can share it.
        QCOMPARE(logger->actionVisible(), show);
        QCOMPARE(show->text(), QString("Logger "));
    }

    // A log file that cannot be written is told once in the window and once
    // in a box, with the file it was to be; the window tries it again on its
    // own and tells when it is written, with what was logged meanwhile.
    void logFileThatCannotBeWrittenIsToldOnce()
    {
        const QString folder = TestEnvironment::instance()->root() + "/read-only";
        ScratchMount mount(folder, "ro,size=1m");
        // Where such a mount cannot be made, the test is skipped and not failed.
        if (!mount.isMounted())
            QSKIP(qPrintable(mount.error()));
        // Set here because earlier tests leave other levels behind.
        QSettings().setValue("Log/LogLevel", "Info");
        QStringList boxes;
        ZMessageManager::showOnMessageBox_ = [&boxes](const QString& text) { boxes << text; };
        // A failing check returns from the function at once, and the hook refers to the local
        // list. The guard clears it on every way out, before the list is destroyed.
        const auto unhook = qScopeGuard([] { ZMessageManager::showOnMessageBox_ = nullptr; });
        // The folder "log" does not exist and cannot be made on a read-only mount, so opening the
        // file fails.
        ZWidgetLogger* logger = ZWidgetLogger::createInstance(folder + "/log");
        const QString wanted = ZMessageHandler::wantedLogFileName();
        QVERIFY(wanted.startsWith(folder + "/log/log_"));
        const auto history = [logger] { return logger->historyView()->toPlainText(); };
        QTRY_VERIFY(history().contains("the log of this run is not being kept"));
        QVERIFY(history().contains("the log file " + wanted + " cannot be written (its folder " + folder
                                   + "/log cannot be made)"));
        QVERIFY(logger->isShowingMessage());
        zWarning() << "a warning meanwhile";
        QTRY_VERIFY(history().contains("a warning meanwhile"));
        // Another message has been logged since, and the notice is still there only once.
        QCOMPARE(history().count("is not being kept"), 1);
        QVERIFY(logger->isRetryingLogFile());
        QTRY_COMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().contains(QDir::toNativeSeparators(wanted) + " cannot be written"),
                 qPrintable(boxes.first()));

        QVERIFY(mount.setReadOnly(false));
        // From here nothing asks for the file; the logger's own retry has to notice. Three
        // intervals leave room for an attempt that just missed the change.
        QTRY_VERIFY_WITH_TIMEOUT(history().contains("the log file " + wanted + " is written again"),
                                 3 * ZWidgetLogger::kLogFileRetryMs);
        QVERIFY(!logger->isRetryingLogFile());
        ZWidgetLogger::flush();
        const QByteArray content = fileContent(wanted);
        // Logged while there was no file, so these lines must have been held back and written
        // later.
        QVERIFY(content.contains("the log of this run is not being kept"));
        QVERIFY(content.contains("a warning meanwhile"));
        // The recovery is told in the window only, without a second box.
        QCOMPARE(boxes.size(), 1);
        // Deleted by hand, and the log moved elsewhere after it, while the mount is still in
        // scope.
        delete logger;
        // the rest of the process logs elsewhere
        ZMessageHandler::openLogFile(ZPathLocal::kLog);
    }

    // Switches debug output on for the rest of the process: keep it last.
    void hiddenFeatureAddsDebug()
    {
        ZWidgetLogger* logger = ZWidgetLogger::createInstance(ZPathLocal::kLog);
        zDebug() << "debug before";
        // Logged after the debug message, so once it shows, the debug message would have shown
        // too.
        zWarning() << "drained";
        QVERIFY(QTest::qWaitFor([&] { return logger->historyView()->toPlainText().contains("drained"); }, 3000));
        QVERIFY(ZHidedFeaturesManager::instance()->handleFeatureKey(ZWidgetLogger::kHidedFeatureKey));
        // Given a second time, the key must not add a second "Debug": four levels and one make the
        // five counted below.
        ZHidedFeaturesManager::instance()->handleFeatureKey(ZWidgetLogger::kHidedFeatureKey);
        QCOMPARE(logger->levelChoice()->itemText(0), QString("Debug"));
        QCOMPARE(logger->levelChoice()->findText("Debug"), 0);
        QCOMPARE(logger->levelChoice()->count(), 5);
        QVERIFY(ZMessageHandler::isDebugOutputEnabled());
        logger->levelChoice()->setCurrentText("Debug");
        zDebug() << "debug after";
        QVERIFY(QTest::qWaitFor([&] { return logger->historyView()->toPlainText().contains("debug after"); }, 3000));
        // Switching the feature on does not bring back debug messages from before.
        QVERIFY(!logger->historyView()->toPlainText().contains("debug before"));
        delete logger;

        // the feature is remembered: the next window starts with "Debug"
        logger = ZWidgetLogger::createInstance(ZPathLocal::kLog);
        // In settingsPersist() the same stored level fell back to "Info"; with the feature on it
        // is taken.
        QCOMPARE(logger->levelChoice()->currentText(), QString("Debug"));
    }
};

ZTEST_MAIN(TestZWidgetLogger)
#include "tst_zwidgetlogger.moc"
