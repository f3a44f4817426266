// Downloads over HTTP from the loopback server: names, clashes, overwriting,
// and every way a transfer can fail without leaving a half-written file.
#include "common/zdownloadmanager.h"
#include "loopbackhttpserver.h"
#include "testenvironment.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
// A file that cannot be opened gives an empty array, so comparing it with a body that is not empty
// fails as it should.
QByteArray content(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Hidden files are included so that leftovers cannot go unnoticed. The list is sorted by name, and
// a missing folder gives an empty one.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}
} // namespace

// Runs downloads against a local server and compares the returned path or signal with what is on
// disk. One server and one manager serve the whole class, while init() gives each test and data
// row a new target folder. The blocking calls return a path, empty on failure; startDownload()
// returns a notifier at once, null if the address is refused, and the result arrives later by
// signal. The last test deletes the shared manager, so tests that need it must stand before it.
class TestZDownloadManager : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        server_ = new LoopbackHttpServer(TestEnvironment::instance()->root() + "/served", this);
        QVERIFY(server_->isListening());
        manager_ = ZDownloadManager::createInstance(this);
        // There is a single manager: a second call returns the existing one, even with another
        // parent.
        QCOMPARE(ZDownloadManager::createInstance(nullptr), manager_);
    }

    void init()
    {
        // Replacing the pointer deletes the previous QTemporaryDir and with it the files of the
        // test before.
        target_.reset(new QTemporaryDir);
        // The subfolder is not created here, so a download has to create it. Anything that lands
        // beside it shows that a name led out of the target.
        folder_ = target_->path() + "/in";
    }

    void fileArrivesUnderItsNameThenNumbered_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("suffix") << "notes.txt" << QStringList {"notes.txt", "notes_1.txt", "notes_2.txt"};
        QTest::newRow("two dots") << "a.b.txt" << QStringList {"a.b.txt", "a_1.b.txt", "a_2.b.txt"};
        // The number goes before the first dot, so a.b.txt becomes a_1.b.txt. A name without a dot
        // still gets one after the number, hence news_1. with a trailing dot.
        QTest::newRow("no dot") << "news" << QStringList {"news", "news_1.", "news_2."};
        QTest::newRow("spaces") << "two words.bin" << QStringList {"two words.bin", "two words_1.bin", "two words_2.bin"};
    }
    void fileArrivesUnderItsNameThenNumbered()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, expected);
        // The body contains the name, so it differs from row to row, and is larger than 64 KiB, so
        // it need not arrive in one piece.
        const QByteArray body = "body of " + name.toUtf8() + QByteArray(70000, 'z');
        QVERIFY(server_->putFile("files/" + name, body));
        const QUrl url(server_->url("files/" + name));
        for (const QString& want : expected) {
            const QString path = manager_->download(url, folder_, false);
            QCOMPARE(path, folder_ + '/' + want);
            QCOMPARE(content(path), body);
        }
        // The names are expected in order of arrival, while filesIn() sorts them, so a sorted copy
        // is compared.
        QStringList sorted = expected;
        sorted.sort();
        QCOMPARE(filesIn(folder_), sorted);
    }

    void overwritingReplacesTheOldFile()
    {
        QVERIFY(server_->putFile("files/fw.bin", "new firmware"));
        QDir().mkpath(folder_);
        // The temporary QFile creates an empty file and closes it at the end of the statement, so
        // the old file is there but not held open.
        QVERIFY(QFile(folder_ + "/fw.bin").open(QIODevice::WriteOnly));
        const QString path = manager_->download(QUrl(server_->url("files/fw.bin")), folder_, true);
        QCOMPARE(path, folder_ + "/fw.bin");
        QCOMPARE(content(path), QByteArray("new firmware"));
        QCOMPARE(filesIn(folder_), QStringList {"fw.bin"});
    }

    void withoutFolderTheFileGoesToTheTemporaryFolder()
    {
        QVERIFY(server_->putFile("files/t.txt", "temporary"));
        const QString path = manager_->download(QUrl(server_->url("files/t.txt")), QString(), false);
        QVERIFY(!path.isEmpty());
        QVERIFY(path.startsWith(QDir::tempPath()));
        QVERIFY(path.endsWith("t.txt"));
        QCOMPARE(content(path), QByteArray("temporary"));
        // This file lies outside target_, so the test has to remove it itself.
        QFile::remove(path);
    }

    // Each ends as a failure: nothing under the final name, no ".downloading"
    // left, downloadFinished(false) once when the transfer had started.
    void failuresLeaveNothingBehind_data()
    {
        QTest::addColumn<QString>("path");
        // Tells whether the address passes the check made before any request; if not, there is no
        // notifier and hence no signal.
        QTest::addColumn<bool>("started");
        QTest::newRow("404") << "/files/missing.txt" << true;
        QTest::newRow("redirect") << "/files/moved.txt" << true;
        QTest::newRow("stall") << "/files/stall.bin" << true;
        QTest::newRow("dot dot") << "/files/.." << false;
        QTest::newRow("encoded dot dot") << "/files/%2E%2E" << false;
        QTest::newRow("encoded slash") << "/files/..%2F..%2Fescaped.txt" << true;
        QTest::newRow("backslash") << "/files/..%5Cescaped.txt" << false;
        QTest::newRow("no file name") << "/files/" << false;
    }
    void failuresLeaveNothingBehind()
    {
        QFETCH(QString, path);
        QFETCH(bool, started);
        server_->answerNotFound("/files/missing.txt");
        QVERIFY(server_->putFile("files/real.txt", "real"));
        server_->answerRedirect("/files/moved.txt", server_->url("/files/real.txt"));
        QVERIFY(server_->putFile("files/stall.bin", QByteArray(4096, 's')));
        server_->answerStall("/files/stall.bin", 100);
        // Far shorter than the 10 seconds waited below, so the stalled transfer is ended by the
        // manager and not by the test's own limit.
        manager_->setStallTimeout(300);

        const QUrl url(server_->baseUrl() + path, QUrl::StrictMode);
        const int requestsBefore = server_->requests().size();
        const QSharedPointer<ZDownloadNotifier> notifier = manager_->startDownload(url, folder_, false);
        if (!started) {
            QVERIFY(!notifier);
            QCOMPARE(manager_->download(url, folder_, false), QString());
            // Neither of the two calls may have sent anything: such an address is refused before
            // the server is contacted.
            QCOMPARE(server_->requests().size(), requestsBefore);
        } else {
            QVERIFY(notifier);
            // The transfer needs the event loop, which has not run since the start, so the spy is
            // connected in time to see the signal.
            QSignalSpy finished(notifier.data(), &ZDownloadNotifier::downloadFinished);
            QVERIFY(finished.wait(10000));
            QCOMPARE(finished.count(), 1);
            QCOMPARE(finished.first().first().toBool(), false);
            QVERIFY(notifier->isDownloadFinished());
        }
        // The manager is shared with the tests that follow, so the short limit must not stay in
        // force.
        manager_->setStallTimeout(ZDownloadManager::kDefaultStallTimeoutMs);
        // nothing outside the target folder, nothing half-written inside it
        QCOMPARE(QDir(target_->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QDir(folder_).exists() ? QStringList {"in"} : QStringList());
        QVERIFY(filesIn(folder_).isEmpty());
    }

    void redirectWithBlockingCallIsEmpty()
    {
        QVERIFY(server_->putFile("files/real.txt", "real"));
        // The target of the redirect exists and could be fetched, so an empty result shows that
        // the redirect was not followed.
        server_->answerRedirect("/files/old.txt", server_->url("/files/real.txt"), 301);
        QCOMPARE(manager_->download(QUrl(server_->url("files/old.txt")), folder_, false), QString());
        QVERIFY(filesIn(folder_).isEmpty());
    }

    void failedDownloadWithOverwriteHasRemovedTheOldFile()
    {
        server_->answerNotFound("/files/gone.txt");
        QDir().mkpath(folder_);
        QVERIFY(QFile(folder_ + "/gone.txt").open(QIODevice::WriteOnly));
        QCOMPARE(manager_->download(QUrl(server_->url("files/gone.txt")), folder_, true), QString());
        // With overwriting, the old file is gone even though the download failed; callers cannot
        // count on it as a fallback.
        QVERIFY(filesIn(folder_).isEmpty());
    }

    void failedFinalMoveIsAFailure()
    {
        QVERIFY(server_->putFile("files/clash.txt", "from server"));
        const QSharedPointer<ZDownloadNotifier> notifier =
            manager_->startDownload(QUrl(server_->url("files/clash.txt")), folder_, false);
        QVERIFY(notifier);
        // someone else takes the final name while the transfer runs
        QFile other(folder_ + "/clash.txt");
        // No events are handled between the start and close(), so the transfer cannot finish
        // before the name is taken. The folder exists already, as startDownload() has created it.
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("someone else's");
        other.close();
        QSignalSpy finished(notifier.data(), &ZDownloadNotifier::downloadFinished);
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.first().first().toBool(), false);
        QVERIFY(!notifier->isDownloadSuccessed());
        QCOMPARE(filesIn(folder_), QStringList {"clash.txt"});
        // The final move must not replace a file that appeared meanwhile, even though the name was
        // free when the download started.
        QCOMPARE(content(folder_ + "/clash.txt"), QByteArray("someone else's"));
    }

    void batchRunsTogetherWithUniqueNames()
    {
        QVERIFY(server_->putFile("a/notes.txt", "notes from a"));
        QVERIFY(server_->putFile("b/notes.txt", "notes from b"));
        QVERIFY(server_->putFile("c/other.txt", "other"));
        server_->answerNotFound("/c/none.txt");
        const QStringList urls {server_->url("a/notes.txt"), server_->url("c/none.txt"), server_->url("b/notes.txt"),
                                server_->url("c/"), server_->url("c/other.txt")};
        const QVector<bool> results = manager_->downloads(urls, folder_, true);
        // Results keep the order of the addresses: the missing file and the address without a file
        // name give false in their places and do not stop the others.
        QCOMPARE(results, (QVector<bool> {true, false, true, false, true}));
        // two files of the same name running at the same time each keep their own body
        QCOMPARE(filesIn(folder_), (QStringList {"notes.txt", "notes_1.txt", "other.txt"}));
        // Compared as a set, because it does not matter which of the two gets the plain name.
        QCOMPARE(QSet<QByteArray>({content(folder_ + "/notes.txt"), content(folder_ + "/notes_1.txt")}),
                 QSet<QByteArray>({"notes from a", "notes from b"}));

        QVERIFY(manager_->downloads({}, folder_, true).isEmpty());
        // Refused addresses still take a place in the result, so its size matches the input even
        // when nothing is started.
        QCOMPARE(manager_->downloads({server_->url("x/"), "http://[bad"}, folder_, true), (QVector<bool> {false, false}));
    }

    void progressIsForwardedWhenAskedFor()
    {
        QVERIFY(server_->putFile("files/big.bin", QByteArray(300000, 'b')));
        const QSharedPointer<ZDownloadNotifier> notifier =
            manager_->startDownload(QUrl(server_->url("files/big.bin")), folder_, true, true);
        QVERIFY(notifier);
        QSignalSpy progress(notifier.data(), &ZDownloadNotifier::downloadProgress);
        QSignalSpy finished(notifier.data(), &ZDownloadNotifier::downloadFinished);
        QVERIFY(finished.wait(10000));
        QVERIFY(!progress.isEmpty());
        // The first argument is the number of bytes received, so the last report must equal the
        // full size of 300000.
        QCOMPARE(progress.last().at(0).toLongLong(), 300000);
        QCOMPARE(QFileInfo(notifier->fileName()).size(), 300000);
    }

    void deletingTheManagerEndsRunningTransfers()
    {
        QVERIFY(server_->putFile("files/slow.bin", QByteArray(2048, 's')));
        server_->answerStall("/files/slow.bin", 10);
        ZDownloadManager* own = manager_;
        const QSharedPointer<ZDownloadNotifier> notifier =
            own->startDownload(QUrl(server_->url("files/slow.bin")), folder_, true);
        QVERIFY(notifier);
        // Waits until the partial file exists, so that deleting the manager really has something
        // to clean up.
        QVERIFY(QTest::qWaitFor([&] { return QFile::exists(notifier->fileNameDownloading()); }, 5000));
        QSignalSpy finished(notifier.data(), &ZDownloadNotifier::downloadFinished);
        delete own;
        manager_ = nullptr;
        QCOMPARE(ZDownloadManager::me, nullptr);
        // No events are handled after the delete, so the signal must have been emitted during the
        // deletion itself.
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toBool(), false);
        QVERIFY(filesIn(folder_).isEmpty());
    }

private:
    LoopbackHttpServer* server_ = nullptr;
    ZDownloadManager* manager_ = nullptr;
    // Set anew by init(), so folder_ is valid only within one test or data row.
    QScopedPointer<QTemporaryDir> target_;
    QString folder_;
};

ZTEST_GUILESS_MAIN(TestZDownloadManager)
#include "tst_zdownloadmanager.moc"
