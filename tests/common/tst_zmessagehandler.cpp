// The message handler: time prefix, what reaches the file, flushing, pruning.
#include "common/zlog.h"
#include "common/zmessagehandler.h"
#include "scratchmount.h"
#include "testenvironment.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

namespace {
// Logs through the process-wide message handler and reads the file back from disk, so a check sees
// only what has really been written. This reader opens the file anew at each call and returns
// nothing when it cannot. The slots build on one another in their order: one installs the handler,
// opens the log file and keeps its path for the slots that follow. Debug output, once enabled,
// stays on for the rest of the run. Later slots point the handler at other folders, and the last
// one returns it to the first folder when it ends.
QByteArray fileContent(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QRegularExpression kPrefix(QStringLiteral(R"(^\[\d\d\.\d\d \d\d:\d\d:\d\d\.\d\d\d\] )"));
} // namespace

class TestZMessageHandler : public QObject
{
    Q_OBJECT
private slots:
    void timePrefixForm()
    {
        const QString before = QDateTime::currentDateTime().toString("[MM.dd hh:mm:ss");
        const QString prefix = zTimePrefix();
        QVERIFY(kPrefix.match(prefix).hasMatch());
        // One bracket, 5 characters of date, a space, 8 of time, 4 of milliseconds, a bracket and
        // a space make 21.
        QCOMPARE(prefix.size(), 21);
        QVERIFY(prefix.endsWith("] "));
        // The first 12 characters end with the minutes, so a second that passes between the two
        // calls does no harm.
        QVERIFY(prefix.startsWith(before.left(12)));
    }

    void messagesBeforeTheFileReachOnlyStderr()
    {
        installMessageHandle();
        zWarning() << "before the file";
        logFolder_ = TestEnvironment::instance()->root() + "/log";
        QVERIFY(ZMessageHandler::openLogFile(logFolder_));
        logFile_ = ZMessageHandler::logFileName();
        QVERIFY(QFileInfo(logFile_).fileName().startsWith("log_"));
        QVERIFY(QRegularExpression(R"(^log_\d{8}_\d{6}_\d{3}\.txt$)").match(QFileInfo(logFile_).fileName()).hasMatch());
        // Lines logged before the file was opened are not added to it afterwards.
        QVERIFY(!fileContent(logFile_).contains("before the file"));
    }

    void warningIsOnDiskAtOnceWithItsPrefix()
    {
        zWarning() << "disk now" << 42;
        const QByteArray content = fileContent(logFile_);
        // The file is read while the handler still has it open, so the line can only be there if
        // the warning was flushed. Lines end in CR LF.
        QVERIFY(content.endsWith("disk now 42\r\n"));
        const QString lastLine = QString::fromUtf8(content).split("\r\n", Qt::SkipEmptyParts).last();
        QVERIFY2(kPrefix.match(lastLine).hasMatch(), qPrintable(lastLine));
        QCOMPARE(lastLine.mid(21), QStringLiteral("disk now 42"));
    }

    void levelsAndTheDebugSwitch()
    {
        QList<QPair<QtMsgType, QString>> sunk;
        // The sink holds a reference to the local list, so it has to be removed before this slot
        // returns; a later message would otherwise write to a list that is gone.
        ZMessageHandler::setLogWindowSink([&](QtMsgType type, const QString& text) { sunk.append({type, text}); });
        zDebug() << "hidden debug";
        zInfo() << "plain info";
        zCritical() << "bad thing";
        QByteArray content = fileContent(logFile_);
        QVERIFY(!content.contains("hidden debug"));
        QVERIFY(content.contains("plain info"));  // flushed along with the critical line
        QVERIFY(content.contains("bad thing"));
        // the window's queue sees everything, debug included
        QCOMPARE(sunk.size(), 3);
        QCOMPARE(sunk[0].first, QtDebugMsg);
        QVERIFY(sunk[0].second.endsWith("hidden debug"));

        ZMessageHandler::enableDebugOutput();
        zDebug() << "shown debug";
        // A debug line alone may still sit in the buffer; the warning after it forces both to
        // disk.
        zWarning() << "flush";
        QVERIFY(fileContent(logFile_).contains("shown debug"));
        ZMessageHandler::setLogWindowSink({});
    }

    void utf8AndNonAsciiText()
    {
        // Without noquote QDebug would put quotation marks round the string and the comparison
        // below would fail.
        zWarning().noquote() << QStringLiteral("温度 25 °C");
        QVERIFY(fileContent(logFile_).contains(QStringLiteral("温度 25 °C\r\n").toUtf8()));
    }

    void pruningKeeps365OldFiles()
    {
        const QString folder = TestEnvironment::instance()->root() + "/many";
        QDir().mkpath(folder);
        for (int i = 0; i < 400; ++i) {
            // The number is padded to four digits, so sorting by name gives the order 0000 to
            // 0399.
            QFile file(QStringLiteral("%1/log_2020%2_000000_000.txt").arg(folder).arg(i, 4, 10, QLatin1Char('0')));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QVERIFY(ZMessageHandler::openLogFile(folder));
        const QStringList left = QDir(folder).entryList(QDir::Files, QDir::Name);
        QCOMPARE(left.size(), 366);
        // Of the 400 files the 35 lowest, 0000 to 0034, are deleted; the 365 left and the newly
        // opened file make 366.
        QCOMPARE(left.first(), QStringLiteral("log_20200035_000000_000.txt"));
        QVERIFY(left.contains(QFileInfo(ZMessageHandler::logFileName()).fileName()));
    }

    void unwritableFolderKeepsLoggingToStderr()
    {
        const QString blocker = TestEnvironment::instance()->root() + "/blocker";
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // A path below a plain file cannot be created whatever the user's rights, so the failure
        // is certain even for root.
        QVERIFY(!ZMessageHandler::openLogFile(blocker + "/log"));
        QVERIFY(ZMessageHandler::logFileName().isEmpty());
        zWarning() << "still alive";
    }

    // A log file that cannot be written, from the start or once the disk is
    // full, holds what is logged meanwhile (the latest lines) and writes it
    // when it can: at a Warning after the retry interval, or when asked.
    void logFileThatCannotBeWrittenIsWrittenLater_data()
    {
        QTest::addColumn<QString>("options");
        QTest::addColumn<bool>("fromTheStart");
        QTest::newRow("read-only folder from the start") << "ro,size=2m" << true;
        QTest::newRow("disk full during the run") << "size=2m" << false;
    }
    void logFileThatCannotBeWrittenIsWrittenLater()
    {
        QFETCH(QString, options);
        QFETCH(bool, fromTheStart);
        const QString folder = TestEnvironment::instance()->root() + "/small" + QString::number(fromTheStart);
        ScratchMount mount(folder, options);
        if (!mount.isMounted())
            QSKIP(qPrintable(mount.error()));
        // Declared after the mount and so run before the mount is destroyed, on early returns too:
        // the handler has left the file on the mount by then.
        const auto detach = qScopeGuard([this] { ZMessageHandler::openLogFile(logFolder_); });
        const QString blocker = folder + "/blocker";
        if (fromTheStart) {
            QVERIFY(!ZMessageHandler::openLogFile(folder + "/log"));
        } else {
            QVERIFY(ZMessageHandler::openLogFile(folder + "/log"));
            zWarning() << "before the disk filled";
            QFile fill(blocker);
            // Unbuffered, so that a full disk shows in the result of the write itself, which ends
            // the loop.
            QVERIFY(fill.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            const QByteArray block(64 * 1024, 'b');
            while (fill.write(block) > 0) {
            }
        }
        const QString wanted = ZMessageHandler::wantedLogFileName();
        QVERIFY(wanted.startsWith(folder + "/log/log_"));
        // more than is held: the oldest lines go
        const QString filler(1000, QLatin1Char('f'));
        for (int i = 0; i < 1100; ++i)
            zInfo().noquote() << "held" << QString::number(i) << filler;
        zWarning() << "last while failing";
        QCOMPARE(ZMessageHandler::takeLogFileNews(), ZMessageHandler::LogFileNews::Failed);
        QVERIFY(ZMessageHandler::logFileName().isEmpty());
        QVERIFY(!ZMessageHandler::retryLogFile());
        zWarning() << "still failing";
        // Taking the news clears it, and further failures in the same outage are not announced
        // again.
        QCOMPARE(ZMessageHandler::takeLogFileNews(), ZMessageHandler::LogFileNews::None);

        if (fromTheStart) {
            QVERIFY(mount.setReadOnly(false));
            // A warning tries the file again only after this interval, so logging sooner would
            // leave the lines held.
            QTest::qWait(ZMessageHandler::kRetryIntervalMs);
            zWarning() << "room again";
        } else {
            QVERIFY(QFile::remove(blocker));
            zInfo() << "room again";
            // Asking directly needs neither the wait nor a warning, so an Info line is enough in
            // this row.
            QVERIFY(ZMessageHandler::retryLogFile());
        }
        QCOMPARE(ZMessageHandler::takeLogFileNews(), ZMessageHandler::LogFileNews::Recovered);
        QCOMPARE(ZMessageHandler::logFileName(), wanted);

        const QString content = QString::fromUtf8(fileContent(wanted));
        QCOMPARE(content.contains("before the disk filled"), !fromTheStart);
        // The count of dropped lines stands before this text, so it can never be found at index 0.
        const int dropped = content.indexOf(" lines of the log were dropped here while the log file could not be written\r\n");
        QVERIFY(dropped > 0);
        // after the note, the held lines follow each other up to the last
        int at = content.indexOf("] held ", dropped);
        QVERIFY(at > 0);
        // "] held " is 7 characters long and the highest number, 1099, has 4 digits. For a shorter
        // one, "735 " is cut at the space and gives 735.
        const int first = content.mid(at + 7, 4).section(' ', 0, 0).toInt();
        QVERIFY(first > 0);
        for (int i = first; i < 1100; ++i) {
            // Each search starts at the line found before, so a gap or a swapped pair fails here.
            const int next = content.indexOf(QStringLiteral("] held %1 f").arg(i), at);
            QVERIFY2(next >= at, qPrintable(QString::number(i)));
            at = next;
        }
        for (const char* line : {"last while failing", "still failing", "room again"}) {
            const int next = content.indexOf(line, at);
            QVERIFY2(next > at, line);
            at = next;
        }
        QVERIFY(content.endsWith("room again\r\n"));
    }

private:
    QString logFolder_;
    QString logFile_;
};

ZTEST_GUILESS_MAIN(TestZMessageHandler)
#include "tst_zmessagehandler.moc"
