// The software update check against the loopback download server: which
// releases are offered, when the silent check shows the window, the ignored
// release, a server that can't be reached, and the three buttons.
#include "app/softwareinfo.h"
#include "app/widgetcheckupdate.h"
#include "common/zdownloadmanager.h"
#include "common/zmakerinfo.h"
#include "common/zpathlocal.h"
#include "loopbackhttpserver.h"
#include "testenvironment.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>

namespace {
const QString kNotesPath = QStringLiteral("kestrowyn/repository/releasenotes_zh.txt");

const QByteArray kNewer = "\xEF\xBB\xBF[beta]\n1.3.0=\"beta only\"\n"
                          "[public]\n0.0.0=\"first\"\n1.1.0=\"faster\"\n1.2.0=\"\xE6\x96\xB0 maps\nand more\"\n";
// The highest public release equals the running version 0.0.0, so nothing is newer.
const QByteArray kUpToDate = "[public]\n0.0.0=\"first\"\n[beta]\n";
const QByteArray kNoPublic = "<html><body>moved</body></html>\n";

QString opened;
// Keeps only the last URL, so a test clears `opened` before the click it looks at.
bool recordOpen(const QString& url)
{
    opened = url;
    return true;
}
} // namespace

class TestWidgetCheckUpdate : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        ZPathLocal::init();
        ZDownloadManager::createInstance(this);
        server_ = new LoopbackHttpServer(TestEnvironment::instance()->root() + "/served", this);
        QVERIFY(server_->isListening());
        ZPathFtp::setBaseUrl(server_->baseUrl());
        setUrlOpener(recordOpen);
        // The rows rest on this: with 0.0.0 running, 1.1.0 and 1.2.0 are newer and 0.0.0 is up to
        // date.
        QCOMPARE(SoftwareInfo::version(), QVersionNumber(0, 0, 0));
    }

    // Qt Test runs this before each data row too, so a version ignored in one row can't silence
    // the check in the next.
    void init() { QSettings().clear(); }

    void offersWhatIsNewer_data()
    {
        QTest::addColumn<QByteArray>("notes");
        QTest::addColumn<QString>("ignored");
        QTest::addColumn<bool>("userCheck");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("latest");
        QTest::addColumn<QString>("text");

        // Newest release first, each closed by a line of stars; the running 0.0.0 is left out.
        const QString newerText = QString::fromUtf8("[v1.2.0]\n\xE6\x96\xB0 maps\nand more\n"
                                                    "***********************************\n"
                                                    "[v1.1.0]\nfaster\n***********************************\n");
        QTest::newRow("menu, newer") << kNewer << "" << true << true << "1.2.0" << newerText;
        QTest::newRow("start, newer") << kNewer << "" << false << true << "1.2.0" << newerText;
        QTest::newRow("start, newer ignored") << kNewer << "1.2.0" << false << false << "1.2.0" << "";
        // Ignoring 1.1.0 silences that release alone: 1.2.0 still shows the window, and the text
        // still holds the notes of 1.1.0.
        QTest::newRow("start, older ignored") << kNewer << "1.1.0" << false << true << "1.2.0" << newerText;
        QTest::newRow("menu, newer ignored") << kNewer << "1.2.0" << true << true << "1.2.0" << newerText;
        QTest::newRow("start, up to date") << kUpToDate << "" << false << false << "0.0.0" << "";
        QTest::newRow("menu, up to date") << kUpToDate << "" << true << true << "0.0.0" << "";
        // An empty `latest` parses to a null version, which differs from the 0.0.0 of the
        // up-to-date rows.
        QTest::newRow("start, no public notes") << kNoPublic << "" << false << false << "" << "";
        QTest::newRow("menu, no public notes") << kNoPublic << "" << true << true << "" << "";
    }
    void offersWhatIsNewer()
    {
        QFETCH(QByteArray, notes);
        QFETCH(QString, ignored);
        QFETCH(bool, userCheck);
        QFETCH(bool, shown);
        QFETCH(QString, latest);
        QFETCH(QString, text);
        QVERIFY(server_->putFile(kNotesPath, notes));
        if (!ignored.isEmpty())
            QSettings().setValue("IgnoredVersion", ignored);

        WidgetCheckUpdate window;
        // Old text that the check must replace; without it, the rows that expect an empty text
        // would pass even if the check never touched the box.
        window.releaseNotesEdit()->setPlainText("left from before");
        QCOMPARE(window.checkUpdates(userCheck), shown);
        QCOMPARE(window.isVisible(), shown);
        QCOMPARE(window.latestVersion(), QVersionNumber::fromString(latest));
        if (shown)
            QCOMPARE(window.releaseNotesEdit()->toPlainText(), text);
        // The check itself must not change the setting; a missing key reads as an empty string
        // here.
        QCOMPARE(QSettings().value("IgnoredVersion").toString(), ignored);
    }

    void unreachableServerShowsNothing_data()
    {
        QTest::addColumn<QString>("baseUrl");
        QTest::addColumn<bool>("userCheck");
        // An empty base URL keeps the loopback server, which then answers "not found".
        QTest::newRow("not found, menu") << "" << true;
        QTest::newRow("not found, start") << "" << false;
        QTest::newRow("nobody listening, menu") << "http://127.0.0.1:1" << true;
    }
    void unreachableServerShowsNothing()
    {
        QFETCH(QString, baseUrl);
        QFETCH(bool, userCheck);
        QVERIFY(server_->putFile(kNotesPath, kNewer));
        WidgetCheckUpdate window;
        // A successful check first leaves 1.2.0 in the window, so the null version at the end
        // proves that a failed check drops the earlier result.
        QVERIFY(window.checkUpdates(true));
        window.hide();

        server_->answerNotFound("/" + kNotesPath);
        if (!baseUrl.isEmpty())
            ZPathFtp::setBaseUrl(baseUrl);
        // The result is kept and checked only after the server is restored: a failing QVERIFY
        // returns at once and would leave the dead address to later tests.
        const bool result = window.checkUpdates(userCheck);
        ZPathFtp::setBaseUrl(server_->baseUrl());
        server_->answerNormally("/" + kNotesPath);
        QVERIFY(!result);
        QVERIFY(!window.isVisible());
        QVERIFY(window.latestVersion().isNull());
    }

    void buttons()
    {
        QVERIFY(server_->putFile(kNotesPath, kNewer));
        WidgetCheckUpdate window;
        QVERIFY(window.checkUpdates(true));

        opened.clear();
        window.getUpdateButton()->click();
        QCOMPARE(opened, QString::fromLatin1(ZMakerInfo::kToolWebPage));
        QVERIFY(window.isVisible());

        window.laterButton()->click();
        QVERIFY(!window.isVisible());
        QVERIFY(!QSettings().contains("IgnoredVersion"));

        // "Later" stored nothing, so the silent check offers 1.2.0 again; after "Ignore" the same
        // check returns false.
        QVERIFY(window.checkUpdates(false));
        window.ignoreButton()->click();
        QVERIFY(!window.isVisible());
        QCOMPARE(QSettings().value("IgnoredVersion").toString(), QString("1.2.0"));
        QVERIFY(!window.checkUpdates(false));
    }

private:
    // Owned by the test object as its QObject parent.
    LoopbackHttpServer* server_ = nullptr;
};

ZTEST_MAIN(TestWidgetCheckUpdate)
#include "tst_widgetcheckupdate.moc"
