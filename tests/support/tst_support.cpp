// The shared fixtures work as the later tests expect them to.
#include "loopbackhttpserver.h"
#include "testenvironment.h"
#include "virtualserialdevice.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QSet>
#include <QNetworkReply>
#include <QSerialPort>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

namespace {
// The lines a program prints, or none when it cannot run.
QStringList outputLines(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // The wait is two minutes rather than QProcess's default 30 seconds. A program that is not
    // installed fails at waitForStarted().
    if (!process.waitForStarted() || !process.waitForFinished(120000))
        return {};
    // The exit code is not looked at: dpkg-query fails when one of the packages is not installed,
    // yet still lists the files of the others.
    return QString::fromLocal8Bit(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
} // namespace

// QtTest runs the private slots in the order they are declared; httpAnswers_data() is no test of
// its own but supplies the rows httpAnswers() runs with.
class TestSupport : public QObject
{
    Q_OBJECT
private slots:
    void environmentIsThrowaway()
    {
        TestEnvironment* env = TestEnvironment::instance();
        QVERIFY(env);
        QCOMPARE(qEnvironmentVariable("HOME"), env->home());
        // Without arguments QSettings takes its file from the organisation, application name and
        // default format, so this checks applyProgramIdentity() together with the redirected
        // XDG_CONFIG_HOME.
        QSettings settings;
        settings.setValue(QStringLiteral("probe"), 1);
        settings.sync();
        QCOMPARE(settings.fileName(), env->settingsFile());
        QVERIFY(QFile::exists(env->settingsFile()));
        // Qt takes this location from TMPDIR, which the environment set to a folder below its
        // root.
        QVERIFY(QStandardPaths::writableLocation(QStandardPaths::TempLocation).startsWith(env->root()));
    }

    // A test sees the fonts of the packages the project installs and no
    // other, whatever the machine has besides: a developer's machine with
    // more fonts draws the tests' text as a fresh one does.
    void onlyTheDeclaredPackagesFontsAreSeen()
    {
        QFile list(QStringLiteral(ZARVOLIN_SOURCE_DIR "/scripts/packages.txt"));
        QVERIFY(list.open(QIODevice::ReadOnly | QIODevice::Text));
        QStringList packages;
        for (const QString& line : QString::fromUtf8(list.readAll()).split(QLatin1Char('\n'))) {
            // Blank lines and lines with # in the first column name no package.
            if (!line.trimmed().isEmpty() && !line.startsWith(QLatin1Char('#')))
                packages << line.trimmed();
        }
        const QStringList installedList = outputLines(QStringLiteral("dpkg-query"), QStringList{"-L"} + packages);
        // Without dpkg there is nothing to compare with, so the test is skipped rather than
        // failed.
        if (installedList.isEmpty())
            QSKIP("no Debian package database here");
        const QSet<QString> installed(installedList.begin(), installedList.end());
        const QStringList seen = outputLines(QStringLiteral("fc-list"), {QStringLiteral("--format=%{file}\n")});
        // An empty list would let the loop below pass without checking a single font.
        QVERIFY(!seen.isEmpty());
        // The paths are compared as text, so fc-list must report a font under the very path its
        // package lists.
        for (const QString& file : seen)
            QVERIFY2(installed.contains(file), qPrintable(file + " is seen, but no listed package installed it"));

        // The program's font database is fontconfig's: whatever family it
        // offers (its generic names included) draws in a font seen here.
        QSet<QString> seenFamilies;
        for (const QString& families : outputLines(QStringLiteral("fc-list"), {QStringLiteral("--format=%{family}\n")})) {
            // One font can carry several family names, joined by commas: "DejaVu Sans,DejaVu Sans
            // Light" adds two entries.
            for (const QString& family : families.split(QLatin1Char(',')))
                seenFamilies << family;
        }
        for (const QString& family : QFontDatabase().families()) {
            // QFont holds the family asked for, QFontInfo the one the match ended in; only the
            // second shows a substitute.
            const QString drawn = QFontInfo(QFont(family)).family();
            QVERIFY2(seenFamilies.contains(drawn), qPrintable(family + " draws in " + drawn));
        }
    }

    void serialBytesRoundTrip()
    {
        VirtualSerialDevice device;
        QVERIFY(device.isOpen());
        QSerialPort port;
        port.setPortName(device.portPath());
        port.setBaudRate(115200);
        QVERIFY2(port.open(QIODevice::ReadWrite), qPrintable(port.errorString()));

        // every byte value travels unchanged in both directions
        QByteArray all;
        // The range takes in 0x00, carriage return, line feed and the flow control bytes 0x11 and
        // 0x13, which a terminal not in raw mode would change or swallow.
        for (int i = 0; i < 256; ++i)
            all.append(char(i));
        QVERIFY(device.write(all));
        QByteArray got;
        // The bytes may come in several pieces, so each pass adds what is there; qWaitFor() also
        // runs the event loop that QSerialPort needs to receive.
        QVERIFY(QTest::qWaitFor([&] { got += port.readAll(); return got.size() >= all.size(); }, 3000));
        QCOMPARE(got, all);

        // The return value only says that the port took the 256 bytes; they go out while the next
        // line waits for them.
        QCOMPARE(port.write(all), qint64(all.size()));
        QVERIFY(device.waitForReceived(all.size()));
        QCOMPARE(device.takeReceived(), all);
        // takeReceived() must also have emptied the device's buffer, or bytes would be left over
        // for a later check.
        QVERIFY(device.received().isEmpty());
    }

    void unpluggedDeviceIsNoticed()
    {
        VirtualSerialDevice device;
        QSerialPort port;
        port.setPortName(device.portPath());
        QVERIFY(port.open(QIODevice::ReadWrite));
        device.unplug();
        QVERIFY(!device.write("x"));
        // The device side refuses the write at once, but the port learns of the loss only when the
        // event loop or a read meets the error, hence the polling.
        QVERIFY(QTest::qWaitFor([&] { port.readAll(); return port.error() != QSerialPort::NoError; }, 3000));
    }

    void httpAnswers_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // The first column picks the answer the server is told to give; "file" matches no branch
        // in httpAnswers() and so gets the file as it is served by default.
        QTest::newRow("file") << "file" << 200 << QByteArray("hello\nworld\n");
        QTest::newRow("missing") << "missing" << 404 << QByteArray("not found\n");
        QTest::newRow("redirect") << "redirect" << 302 << QByteArray("moved\n");
    }

    void httpAnswers()
    {
        QFETCH(QString, setup);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QTemporaryDir root;
        LoopbackHttpServer server(root.path());
        QVERIFY(server.isListening());
        // The file exists in each row, so the 404 and the 302 come from the answer set for its
        // path and not from a missing file.
        QVERIFY(server.putFile(QStringLiteral("files/a.txt"), "hello\nworld\n"));
        if (setup == QLatin1String("missing"))
            server.answerNotFound(QStringLiteral("/files/a.txt"));
        if (setup == QLatin1String("redirect"))
            server.answerRedirect(QStringLiteral("/files/a.txt"), server.url(QStringLiteral("/elsewhere")));

        QNetworkAccessManager manager;
        QNetworkRequest request(QUrl(server.url(QStringLiteral("/files/a.txt"))));
        // With redirects followed, the status would be that of /elsewhere and the server would log
        // a second request.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply* reply = manager.get(request);
        // Attaching the spy after get() is early enough, since the reply finishes from the event
        // loop, which first runs in wait().
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(5000));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
        QCOMPARE(reply->readAll(), body);
        // Exactly one entry: the client neither asked again nor went on to the redirect's target.
        QCOMPARE(server.requests(), QStringList {QStringLiteral("/files/a.txt")});
        delete reply;
    }

    void httpStallKeepsTheTransferOpen()
    {
        QTemporaryDir root;
        LoopbackHttpServer server(root.path());
        server.putFile(QStringLiteral("big.bin"), QByteArray(10000, 'z'));
        // The server is to send 100 of the 10000 bytes and then keep the connection open.
        server.answerStall(QStringLiteral("/big.bin"), 100);
        QNetworkAccessManager manager;
        QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(server.url(QStringLiteral("/big.bin")))));
        QByteArray got;
        // The loop ends at 100 bytes or more, so the comparison with exactly 100 below fails if a
        // read brought more.
        QVERIFY(QTest::qWaitFor([&] { got += reply->readAll(); return got.size() >= 100; }, 5000));
        // Gives a reply that is about to end the time to do so, before it is checked to be still
        // running.
        QTest::qWait(300);
        QVERIFY(!reply->isFinished());
        QCOMPARE(got.size(), 100);
        reply->abort();
        delete reply;
    }
};

// The QApplication variant, because the font test uses QFontDatabase and QFontInfo, which need a
// GUI application.
ZTEST_MAIN(TestSupport)
#include "tst_support.moc"
