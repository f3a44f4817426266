// The program's start-up as a process: folders, log file, exit codes, and the
// end of the process when an exception escapes.
#include "app/softwareinfo.h"
#include "app/startup.h"
#include "scratchmount.h"
#include "testenvironment.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs a separate probe program in a home folder made for the case and judges it by what it
// leaves: exit code, output, log and files. runProbe() picks the behaviour through an environment
// variable, waits for the end and gathers the results in this struct, which the cases then check.
// Cases that need an earlier state, such as leftover files or stored settings, write it into the
// home before the run. Two cases call the name and version functions directly, without a process.
struct ProbeRun
{
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::NormalExit;
    QString configHome;
    QString log;       // content of the single log file of the run
    QString stderrText;
    QString stdoutText;
};

// The build tells the tests where their binaries are through the environment; if the variable is
// not set, the path starts at /tests and the probe is not found.
QString probePath()
{
    return qEnvironmentVariable("ZARVOLIN_TEST_BINARY_DIR") + QStringLiteral("/tests/startup_probe");
}

ProbeRun runProbe(const QString& mode, const QString& home, const QString& program = probePath())
{
    ProbeRun run;
    run.configHome = home + "/config";
    // The child inherits the surrounding environment, with only the four entries below replaced.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    // Sends settings and data below the case's own home, so that a run neither reads nor changes
    // those of the user. TMPDIR does the same for temporary files, which the case of the leftover
    // text copies depends on.
    env.insert("XDG_CONFIG_HOME", run.configHome);
    env.insert("TMPDIR", home);
    env.insert("ZPROBE_MODE", mode);
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, QStringList());
    // A probe that hangs is killed after a minute. The second wait lets the process really end
    // before its exit code and status are read.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
    }
    run.exitCode = process.exitCode();
    run.status = process.exitStatus();
    run.stderrText = QString::fromUtf8(process.readAllStandardError());
    run.stdoutText = QString::fromUtf8(process.readAllStandardOutput());
    // The search covers the subfolders because the log's folder depends on the name of the
    // executable. Without a log file the text stays empty.
    QDirIterator logs(run.configHome, {"log_*.txt"}, QDir::Files, QDirIterator::Subdirectories);
    if (logs.hasNext()) {
        QFile file(logs.next());
        // Opened without text mode, so the line ends stay as written and the cases can check for
        // them.
        if (file.open(QIODevice::ReadOnly))
            run.log = QString::fromUtf8(file.readAll());
    }
    return run;
}

// The time prefix of a log line, followed by at least one character of text: "[01.02 10:20:30.456]
// started" matches.
const QRegularExpression kLine(QStringLiteral(R"(^\[\d\d\.\d\d \d\d:\d\d:\d\d\.\d\d\d\] .+$)"));

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void applicationNameStopsAtTheFirstDot_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "/opt/z/ZarvolinDesk" << "ZarvolinDesk";
        QTest::newRow("windows") << "/opt/z/ZarvolinDesk.exe" << "ZarvolinDesk";
        // Only dots in the file name count: the one in the folder z.d is passed over, and
        // Zarvolin.Desk.v2.exe is cut to Zarvolin.
        QTest::newRow("dots") << "/opt/z.d/Zarvolin.Desk.v2.exe" << "Zarvolin";
    }
    void applicationNameStopsAtTheFirstDot()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QCOMPARE(ZStartup::applicationNameFor(path), name);
    }

    void versionComesFromTheReleaseNotes()
    {
        QTemporaryDir dir;
        const QString notes = dir.path() + "/notes.txt";
        QFile file(notes);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[public]\n0.0.0=\"first\"\n1.2.0=\"second\"\n[beta]\n1.3.0=\"third\"\n");
        // Closing writes out the buffered text before the file is read by its path.
        file.close();
        // The greatest version is taken across the sections: 1.3.0 under beta wins over 1.2.0
        // under public.
        QCOMPARE(SoftwareInfo::greatestVersionIn(notes), QVersionNumber(1, 3, 0));
        QVERIFY(!SoftwareInfo::version().isNull());
        QCOMPARE(SoftwareInfo::name(), "Kestrowyn V" + SoftwareInfo::version().toString());
    }

    void normalRunMakesFoldersAndLog()
    {
        QTemporaryDir home;
        const ProbeRun run = runProbe("quit", home.path());
        QCOMPARE(run.status, QProcess::NormalExit);
        QCOMPARE(run.exitCode, 0);
        // The last folder is the name of the executable, so it changes when the probe is run under
        // another name.
        const QString base = run.configHome + "/Zarvolin/startup_probe";
        for (const char* sub : {"/color_scheme", "/user_data/customized_protocol", "/user_data/model_data",
                                "/user_data/log", "/user_data/screenshot", "/user_data/export_data",
                                "/user_data/history_data", "/user_data/export_code",
                                "/user_data/recording_data", "/user_data/picture"})
            QVERIFY2(QDir(base + sub).exists(), sub);
        QVERIFY(!run.log.isEmpty());
        // The log ends with a line break, which would otherwise leave an empty last entry.
        const QStringList lines = run.log.split("\r\n", Qt::SkipEmptyParts);
        QVERIFY(run.log.endsWith("\r\n"));
        // our own lines carry the time prefix (Qt's platform notes come as they are)
        for (const QString& line : lines) {
            if (line.startsWith('['))
                QVERIFY2(kLine.match(line).hasMatch(), qPrintable(line));
        }
        // The loop passes over lines without a bracket, so this makes sure that at least one line
        // with the prefix was there.
        QVERIFY(kLine.match(lines.first()).hasMatch());
        QVERIFY(run.log.contains("started"));
    }

    // The text views' copies that a killed run left in the temporary folder
    // go at start; one that a running program holds stays.
    void leftoverTextCopiesGoAtStart()
    {
        QTemporaryDir home;
        const QString left = home.path() + "/zarvolin_text_AbCdEf.txt";
        const QString held = home.path() + "/zarvolin_text_GhIjKl.txt";
        // Both copies get the same size and age, so the lock is the only thing that can make the
        // start-up treat them differently.
        for (const QString& name : {left, held}) {
            QFile file(name);
            // The flush has to come before the time is set, since a later write of buffered data
            // would make the file new again.
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(QByteArray(4096, 'x')) == 4096 && file.flush());
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
        }
        // Held by this process until the case ends, and so during the whole run of the probe. With
        // a timeout of 0 it is taken at once or not at all.
        QLockFile lock(held + ".lock");
        QVERIFY(lock.tryLock(0));
        const ProbeRun run = runProbe("quit", home.path());
        QCOMPARE(run.exitCode, 0);
        QVERIFY(!QFile::exists(left));
        QVERIFY(QFile::exists(held));
        QVERIFY2(run.log.contains("1 text view copies that no running program holds were removed"), qPrintable(run.log));
    }

    // A kill while the folder of a saved run was being removed leaves it
    // under its hidden name, and no run beside it: the next start removes
    // it all the same.
    void folderLeftByAnInterruptedRemovalGoesAtStart()
    {
        QTemporaryDir home;
        // Built by hand before the run, so it must match the folder that the probe works out from
        // its configuration home and its own name.
        const QString unsaved = home.path() + "/config/Zarvolin/startup_probe/user_data/unsaved_data";
        const QString hidden = unsaved + "/.removed_recording_20260101_120000_1_x.dat";
        QVERIFY(QDir().mkpath(hidden));
        // A file inside makes the folder non-empty, so removing it takes more than deleting an
        // empty directory.
        QVERIFY(writeAll(hidden + "/data", QByteArray(65536, 'x')));
        const ProbeRun run = runProbe("close", home.path());
        QCOMPARE(run.status, QProcess::NormalExit);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(!QFileInfo::exists(hidden), qPrintable(run.log));
        // The leading dot hides the folder, so without the Hidden filter one that was left behind
        // would not be seen here.
        QVERIFY(QDir(unsaved).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }

    void servicesRunBeforeTheMainWindow()
    {
        QTemporaryDir home;
        // The settings file lies beside the program's data folder and has the same base name.
        const QString settings = home.path() + "/config/Zarvolin/startup_probe.ini";
        QDir().mkpath(QFileInfo(settings).absolutePath());
        QFile file(settings);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The key stands under no section, where QSettings looks for keys without a group.
        file.write("Language=Chinese\n");
        file.close();
        const ProbeRun run = runProbe("services", home.path());
        QCOMPARE(run.exitCode, 0);
        // The translator is installed and a timed wait ends on the timer thread.
        const QRegularExpression line(QString::fromUtf8("probe: waited (\\d+) ms, ticking true language Chinese 语言"));
        const QRegularExpressionMatch match = line.match(run.log);
        QVERIFY2(match.hasMatch(), qPrintable(run.log));
        // Only a lower limit is checked, because a busy machine may make the wait longer.
        QVERIFY(match.captured(1).toInt() >= 30);
        QVERIFY(!run.log.contains("uses a timer of the waiting thread"));
    }

    void applicationNameFromADottedExecutable()
    {
        QTemporaryDir home;
        const QString copy = home.path() + "/Probe.v1.test";
        QVERIFY(QFile::copy(probePath(), copy));
        // The copy has to be executable to be started as a process.
        QFile::setPermissions(copy, QFile::permissions(copy) | QFileDevice::ExeOwner);
        const ProbeRun run = runProbe("quit", home.path(), copy);
        QCOMPARE(run.exitCode, 0);
        // Probe.v1.test is cut at its first dot, so the folder is called Probe.
        QVERIFY(QDir(run.configHome + "/Zarvolin/Probe/user_data/log").exists());
    }

    void exceptionDuringStartUp_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("lineEnd");
        // The expected ends begin with the bracket that closes the time prefix, so the message
        // must follow it directly. The QString text is logged in quotes, the std text without
        // them.
        QTest::newRow("QString") << "throw-qstring" << "] \"probe failure\", program exited";
        QTest::newRow("std") << "throw-std" << "] uncatched std exception occured:probe std failure";
    }
    void exceptionDuringStartUp()
    {
        QFETCH(QString, mode);
        QFETCH(QString, lineEnd);
        QTemporaryDir home;
        const ProbeRun run = runProbe(mode, home.path());
        // An exception during start-up is caught and becomes exit code 1, whereas one thrown in a
        // slot ends the process abnormally, as the last case checks.
        QCOMPARE(run.status, QProcess::NormalExit);
        QCOMPARE(run.exitCode, 1);
        const QStringList lines = run.log.split("\r\n", Qt::SkipEmptyParts);
        QVERIFY2(!lines.isEmpty() && lines.last().endsWith(lineEnd), qPrintable(run.log));
        QVERIFY(kLine.match(lines.last()).hasMatch());
    }

    void closingTheWindowStopsWorkersAndExits_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("inOrder");
        QTest::newRow("close") << "close" << QStringList {"] worker threads stopped", "] event loop ended with 0"};
        // A wait that is still going on when the window closes must return before the workers are
        // stopped.
        QTest::newRow("close in a wait") << "close-in-wait"
                                         << QStringList {"] probe: wait returned", "] worker threads stopped",
                                                         "] event loop ended with 0"};
    }
    void closingTheWindowStopsWorkersAndExits()
    {
        QFETCH(QString, mode);
        QFETCH(QStringList, inOrder);
        QTemporaryDir home;
        const ProbeRun run = runProbe(mode, home.path());
        QCOMPARE(run.status, QProcess::NormalExit);
        QCOMPARE(run.exitCode, 0);
        int at = 0;
        for (const QString& line : inOrder) {
            // Each search starts where the last line was found, so a line that comes too early
            // counts as missing. The added line break keeps "ended with 0" from matching the start
            // of a longer line.
            const int found = run.log.indexOf(line + "\r\n", at);
            QVERIFY2(found >= 0, qPrintable(line + " missing or out of order in:\n" + run.log));
            at = found;
        }
        // The order alone would not show a second stop, so the message is counted as well.
        QCOMPARE(run.log.count("worker threads stopped"), 1);
    }

    // A new user whose settings folder cannot be written: the program runs
    // and says, with the paths, that neither its log nor its settings are
    // kept.
    void unwritableSettingsFolderIsTold()
    {
        QTemporaryDir home;
        // A read-only mount over the configuration folder makes every write there fail. It is
        // declared after the home folder and so is destroyed before it.
        ScratchMount mount(home.path() + "/config", "ro,size=1m");
        // Where such a mount cannot be made, the case is skipped with the reason instead of
        // failing.
        if (!mount.isMounted())
            QSKIP(qPrintable(mount.error()));
        const ProbeRun run = runProbe("settings", home.path());
        QCOMPARE(run.status, QProcess::NormalExit);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.stdoutText.contains("probe: settings written false"), qPrintable(run.stdoutText));
        const QString base = run.configHome + "/Zarvolin/startup_probe";
        const QString settings = run.configHome + "/Zarvolin/startup_probe.ini";
        // With no log file to read, the messages are looked for on standard error, and each must
        // appear exactly once.
        for (const QString& told : {"] the log file " + base + "/user_data/log/log_",
                                    QString("the log of this run is not being kept"),
                                    "] settings file " + settings + " cannot be written",
                                    "The settings cannot be saved: " + QDir::toNativeSeparators(settings)})
            QVERIFY2(run.stderrText.count(told) == 1, qPrintable(told + " not once in:\n" + run.stderrText));
    }

    void exceptionInASlotEndsTheProcess()
    {
        QTemporaryDir home;
        const ProbeRun run = runProbe("throw-in-slot", home.path());
        QCOMPARE(run.status, QProcess::CrashExit);
        // The message must have reached the log file although the process ends abnormally right
        // after.
        QVERIFY2(run.log.contains("] in event handle,uncatched std exception occured:{}slot failure\r\n"),
                 qPrintable(run.log));
        // The event loop must not have returned, so its closing line is absent.
        QVERIFY(!run.log.contains("event loop ended"));
    }
};

// This process opens no window; the program under test runs as its child.
ZTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
