// The message handler: time prefix, what reaches the file, flushing, pruning.
#include "common/zlog.h"
#include "common/zmessagehandler.h"
#include "testenvironment.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {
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
        QCOMPARE(prefix.size(), 21);
        QVERIFY(prefix.endsWith("] "));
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
        QVERIFY(!fileContent(logFile_).contains("before the file"));
    }

    void warningIsOnDiskAtOnceWithItsPrefix()
    {
        zWarning() << "disk now" << 42;
        const QByteArray content = fileContent(logFile_);
        QVERIFY(content.endsWith("disk now 42\r\n"));
        const QString lastLine = QString::fromUtf8(content).split("\r\n", Qt::SkipEmptyParts).last();
        QVERIFY2(kPrefix.match(lastLine).hasMatch(), qPrintable(lastLine));
        QCOMPARE(lastLine.mid(21), QStringLiteral("disk now 42"));
    }

    void levelsAndTheDebugSwitch()
    {
        QList<QPair<QtMsgType, QString>> sunk;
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
        zWarning() << "flush";
        QVERIFY(fileContent(logFile_).contains("shown debug"));
        ZMessageHandler::setLogWindowSink({});
    }

    void utf8AndNonAsciiText()
    {
        zWarning().noquote() << QStringLiteral("温度 25 °C");
        QVERIFY(fileContent(logFile_).contains(QStringLiteral("温度 25 °C\r\n").toUtf8()));
    }

    void pruningKeeps365OldFiles()
    {
        const QString folder = TestEnvironment::instance()->root() + "/many";
        QDir().mkpath(folder);
        for (int i = 0; i < 400; ++i) {
            QFile file(QStringLiteral("%1/log_2020%2_000000_000.txt").arg(folder).arg(i, 4, 10, QLatin1Char('0')));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QVERIFY(ZMessageHandler::openLogFile(folder));
        const QStringList left = QDir(folder).entryList(QDir::Files, QDir::Name);
        QCOMPARE(left.size(), 366);
        QCOMPARE(left.first(), QStringLiteral("log_20200035_000000_000.txt"));
        QVERIFY(left.contains(QFileInfo(ZMessageHandler::logFileName()).fileName()));
    }

    void unwritableFolderKeepsLoggingToStderr()
    {
        const QString blocker = TestEnvironment::instance()->root() + "/blocker";
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(!ZMessageHandler::openLogFile(blocker + "/log"));
        QVERIFY(ZMessageHandler::logFileName().isEmpty());
        zWarning() << "still alive";
    }

private:
    QString logFolder_;
    QString logFile_;
};

ZTEST_GUILESS_MAIN(TestZMessageHandler)
#include "tst_zmessagehandler.moc"
