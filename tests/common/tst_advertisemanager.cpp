// Rotating messages fetched from the loopback download server.
#include "common/advertisemanager.h"
#include "common/zdownloadmanager.h"
#include "common/zpathlocal.h"
#include "common/ztranslatormanager.h"
#include "loopbackhttpserver.h"
#include "testenvironment.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

// Runs an AdvertiseManager against message files served by a loopback HTTP server and checks which
// messages it takes, how long each stays up and what a failed download does. initTestCase sets up
// the server, base URL, download manager and language once. After that each test writes its file
// with putMessages before calling pullMessages on a manager of its own.
class TestAdvertiseManager : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        ZPathLocal::init();
        server_ = new LoopbackHttpServer(TestEnvironment::instance()->root() + "/served", this);
        QVERIFY(server_->isListening());
        ZPathFtp::setBaseUrl(server_->baseUrl());
        ZDownloadManager::createInstance(this);
        // The tests expect lines of the [English] section; the [Chinese] one served below must not
        // show up.
        QSettings().setValue("Language", "English");
        ZTranslatorManager::createInstance(this);
    }

    void messagesRotateWithTheirOwnDisplayTimes()
    {
        // In 1.600 the part after the dot is the display time, 600 ms. Keys 7 (no time) and 3.0
        // (zero time) are dropped, which leaves two messages.
        putMessages("[Chinese]\n1.700=\"中文\"\n"
                    "[English]\n1.600=\"first <b>news</b>\"\n2.900=second\n7=no time\n3.0=zero time\n");
        AdvertiseManager manager;
        // what is shown, and for how long, read once each rotation step has ended
        QList<QPair<QString, int>> shown;
        // Queued, so the interval is read after the emitting code has finished, even if it sets
        // the timer after the signal.
        connect(&manager, &AdvertiseManager::advertisementChanged, this, [&](const QString& text) {
            auto* timer = manager.findChild<QTimer*>();
            shown.append({text, timer ? timer->interval() : -1});
        }, Qt::QueuedConnection);

        QVERIFY(manager.pullMessages());
        QCOMPARE(manager.messages(), (QStringList {"first <b>news</b>", "second"}));
        QCOMPARE(manager.displayTimes(), (QVector<int> {600, 900}));
        QVERIFY(QTest::qWaitFor([&] { return shown.size() >= 3; }, 10000));
        QCOMPARE(shown.mid(0, 3), (QList<QPair<QString, int>> {
                                      {"first <b>news</b>", 600}, {"second", 900}, {"first <b>news</b>", 600}}));
    }

    void oneMessageStaysWithoutTimer()
    {
        putMessages("[English]\n10.4000=only one\n7=skipped\n");
        AdvertiseManager manager;
        QSignalSpy changed(&manager, &AdvertiseManager::advertisementChanged);
        QVERIFY(manager.pullMessages());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toString(), QString("only one"));
        QCOMPARE(manager.findChild<QTimer*>(), nullptr);
    }

    void keysAreTakenInTextOrder()
    {
        // As text "10.4000" sorts before "2.6000", so ten comes first despite the numbers and the
        // file order.
        putMessages("[English]\n2.6000=two\n10.4000=ten\n");
        AdvertiseManager manager;
        QVERIFY(manager.pullMessages());
        QCOMPARE(manager.messages(), (QStringList {"ten", "two"}));
    }

    void failedDownloadShowsNothingAndStopsTheRotation()
    {
        putMessages("[English]\n1.5000=a\n2.5000=b\n");
        AdvertiseManager manager;
        QSignalSpy changed(&manager, &AdvertiseManager::advertisementChanged);
        QVERIFY(manager.pullMessages());
        // With two messages the first signal comes from the event loop, after pullMessages has
        // returned.
        QVERIFY(changed.wait(5000));
        server_->answerNotFound("/kestrowyn/news/messages.txt");
        QVERIFY(!manager.pullMessages());
        // Restored before the remaining checks, because a failing QVERIFY leaves the function and
        // the server is shared.
        server_->answerNormally("/kestrowyn/news/messages.txt");
        QVERIFY(manager.messages().isEmpty());
        auto* timer = manager.findChild<QTimer*>();
        QVERIFY(timer && !timer->isActive());
        QCOMPARE(changed.count(), 1);
    }

private:
    void putMessages(const QByteArray& text)
    {
        QCOMPARE(AdvertiseManager::messagesUrl(), server_->url("/kestrowyn/news/messages.txt"));
        QVERIFY(server_->putFile("kestrowyn/news/messages.txt", text));
    }

    LoopbackHttpServer* server_ = nullptr;
};

ZTEST_MAIN(TestAdvertiseManager)
#include "tst_advertisemanager.moc"
