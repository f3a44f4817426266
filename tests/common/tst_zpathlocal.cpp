// The local folder tree: names, creation, shipped layouts, temporary names.
#include "common/zpathlocal.h"
#include "scratchmount.h"
#include "testenvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Lists files and folders, hidden ones too, relative to the folder and with a leading slash: below
// "/b" the entry "/b/log" becomes "/log". The folder must be given without a trailing slash.
QStringList treeBelow(const QString& folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << it.next().mid(folder.size());
    // The iterator promises no order, so sorting is what makes the lists comparable.
    entries.sort();
    return entries;
}

// Creates the parent folders first, since opening a file for writing doesn't make them. A failing
// QVERIFY leaves just this helper; the calling function goes on.
void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A file that cannot be opened gives the same empty result as an empty file, so callers compare
// with text that isn't empty.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Lives outside the test class because recordingOpener is a free function without access to the
// test object.
QStringList openedUrls;
bool recordingOpener(const QString& url)
{
    openedUrls << url;
    return true;
}
} // namespace

class TestZPathLocal : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the test functions. The files must be in place before init(), because
    // init() is what moves the shipped layouts, and the later tests examine its result.
    void initTestCase()
    {
        // A layout shipped beside the executable: one name the user already has,
        // one new layout and one file of another kind.
        shipped_ = QCoreApplication::applicationDirPath() + QStringLiteral("/official_model_data");
        // Clears what an interrupted run may have left beside the executable; it would otherwise
        // be taken for shipped layouts.
        QDir(shipped_).removeRecursively();
        const QString base = TestEnvironment::instance()->localBase();
        // The two files named Existing.ini differ in content, so the content tells which one
        // survived.
        writeFile(base + QStringLiteral("/user_data/model_data/Existing.ini"), "user's own");
        writeFile(shipped_ + QStringLiteral("/Existing.ini"), "shipped");
        writeFile(shipped_ + QStringLiteral("/Fresh.ini"), "shipped fresh");
        writeFile(shipped_ + QStringLiteral("/notes.txt"), "not a layout");
        ZPathLocal::init();
    }

    void cleanupTestCase()
    {
        // After a successful init() the folder is already gone; this matters when it was left
        // behind.
        QDir(shipped_).removeRecursively();
    }

    void pathsFollowTheSettingsFile()
    {
        const QString base = TestEnvironment::instance()->localBase();
        // The base is a folder beside the settings file: settings in /cfg/app.conf would give
        // /cfg/ZarvolinDesk.
        QCOMPARE(QFileInfo(QSettings().fileName()).absolutePath() + QStringLiteral("/ZarvolinDesk"), base);
        QCOMPARE(ZPathLocal::kApplication, QCoreApplication::applicationDirPath());
        QCOMPARE(ZPathLocal::kColorScheme, base + "/color_scheme");
        QCOMPARE(ZPathLocal::kUserData, base + "/user_data");
        QCOMPARE(ZPathLocal::kProtocol, base + "/user_data/customized_protocol");
        QCOMPARE(ZPathLocal::kModels, base + "/user_data/model_data");
        QCOMPARE(ZPathLocal::kLog, base + "/user_data/log");
        QCOMPARE(ZPathLocal::kScreenShot, base + "/user_data/screenshot");
        QCOMPARE(ZPathLocal::kExportData, base + "/user_data/export_data");
        QCOMPARE(ZPathLocal::kHistoryData, base + "/user_data/history_data");
        QCOMPARE(ZPathLocal::kExportCode, base + "/user_data/export_code");
        QCOMPARE(ZPathLocal::kRecording, base + "/user_data/recording_data");
        QCOMPARE(ZPathLocal::kPicture, base + "/user_data/picture");
        // This path is set although the folder isn't made by init(); it is absent from the tree
        // expected in the next test.
        QCOMPARE(ZPathLocal::kUnsavedData, base + "/user_data/unsaved_data");
        QCOMPARE(ZPathLocal::kTemp, TestEnvironment::instance()->tempDir());
    }

    void treeIsCreatedAndStable()
    {
        const QString base = TestEnvironment::instance()->localBase();
        // In sorted order, as treeBelow() returns it. The two layouts are the ones from
        // initTestCase(), so a test placed before this one must not write below the base.
        const QStringList expected {
            "/color_scheme", "/user_data", "/user_data/customized_protocol", "/user_data/export_code",
            "/user_data/export_data", "/user_data/history_data", "/user_data/log", "/user_data/model_data",
            "/user_data/model_data/Existing.ini", "/user_data/model_data/Fresh.ini", "/user_data/picture",
            "/user_data/recording_data", "/user_data/screenshot"};
        QCOMPARE(treeBelow(base), expected);
        // nothing of ours appears in the temporary folder
        QCOMPARE(treeBelow(ZPathLocal::kTemp), QStringList());

        // A second init() finds everything in place and must neither add nor remove an entry.
        ZPathLocal::init();
        QCOMPARE(treeBelow(base), expected);
    }

    void shippedLayoutsMoveWithoutOverwriting()
    {
        // On a clash of names the user's file wins.
        QCOMPARE(readFile(ZPathLocal::kModels + "/Existing.ini"), QByteArray("user's own"));
        QCOMPARE(readFile(ZPathLocal::kModels + "/Fresh.ini"), QByteArray("shipped fresh"));
        QVERIFY(!QFile::exists(ZPathLocal::kModels + "/notes.txt"));
        // The whole folder goes, including the text file and the layout that were not taken over.
        QVERIFY(!QDir(shipped_).exists());
    }

    void downloadServerFolders()
    {
        // The trailing slash of the base must not be doubled in the folders built from it.
        ZPathFtp::setBaseUrl(QStringLiteral("http://127.0.0.1:8080/"));
        QCOMPARE(ZPathFtp::kRoot, QStringLiteral("http://127.0.0.1:8080/software"));
        // The application folder lies directly below the base, not below kRoot as the products do.
        QCOMPARE(ZPathFtp::kApplication, QStringLiteral("http://127.0.0.1:8080/kestrowyn"));
        QCOMPARE(ZPathFtp::kNews, QStringLiteral("http://127.0.0.1:8080/kestrowyn/news"));
        QCOMPARE(ZPathFtp::kRepository, QStringLiteral("http://127.0.0.1:8080/kestrowyn/repository"));
        QCOMPARE(ZPathFtp::kProducts, QStringLiteral("http://127.0.0.1:8080/software/products"));

        // The base set by hand above gives way to the one in the settings when init() runs again.
        QSettings().setValue("DownloadServer/BaseUrl", "http://127.0.0.1:9/");
        ZPathLocal::init();
        QCOMPARE(ZPathFtp::kNews, QStringLiteral("http://127.0.0.1:9/kestrowyn/news"));
        // Keeps the test's address out of any later init().
        QSettings().remove("DownloadServer/BaseUrl");
    }

    void tempFileNameIsFreshAndUncreated()
    {
        // Two calls in a row must differ although neither creates a file, so looking for existing
        // files would not be enough to tell the names apart.
        const QString first = tempFileName();
        const QString second = tempFileName();
        QVERIFY(first != second);
        QVERIFY(first.startsWith(ZPathLocal::kTemp + "/{"));
        QVERIFY(first.endsWith("}"));
        QVERIFY(!QFile::exists(first));
    }

    void openPathHandsTheTextToTheDesktop()
    {
        // The former opener is kept and put back before the comparison, because a failing QCOMPARE
        // returns at once.
        const ZUrlOpener previous = setUrlOpener(recordingOpener);
        openPath(ZPathLocal::kUserData);
        openPath(QStringLiteral("http://example.invalid/page"));
        setUrlOpener(previous);
        // The folder arrives as a plain path without a file scheme, the web address unchanged.
        QCOMPARE(openedUrls, (QStringList {ZPathLocal::kUserData, "http://example.invalid/page"}));
    }

    // A desktop without a program that opens folders: the first opening
    // says so once, naming the folder, the next ones are quiet; nothing
    // speaks of a web browser.
    void desktopWithoutOpenerIsToldOnce()
    {
        // An empty folder as the whole search path means no program can be found by name.
        QTemporaryDir emptyBin;
        QVERIFY(emptyBin.isValid());
        const QByteArray path = qgetenv("PATH");
        const QByteArray browser = qgetenv("BROWSER");
        qputenv("PATH", QFile::encodeName(emptyBin.path()));
        // This variable can name a program for opening addresses, so it has to go as well as the
        // search path.
        qunsetenv("BROWSER");
        // Static because the handler is a plain function pointer: a lambda that captures can't be
        // converted to one, but a static local needs no capture. It also outlives the call, hence
        // the clearing.
        static QStringList messages;
        messages.clear();
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) { messages << text; });
        // Runs on each way out, including the early return of a failed check, so later tests get
        // back their handler and environment.
        const auto restore = qScopeGuard([&] {
            qInstallMessageHandler(previous);
            qputenv("PATH", path);
            // An unset variable reads as empty too; setting it to an empty text would not restore
            // that state.
            if (!browser.isEmpty())
                qputenv("BROWSER", browser);
        });
        openPath(ZPathLocal::kExportData);
        openPath(ZPathLocal::kRecording);
        openPath(QStringLiteral("http://example.invalid/page"));
        // The handler records messages of every type, so three openings may produce one message in
        // total, not just one warning.
        QCOMPARE(messages.size(), 1);
        // The single message belongs to the first opening, so it names the export folder and not
        // the recording one.
        QVERIFY2(messages.first().contains(QDir::toNativeSeparators(ZPathLocal::kExportData)), qPrintable(messages.first()));
        QVERIFY2(!messages.first().contains("browser"), qPrintable(messages.first()));
    }

    // Why a folder cannot be written, for the texts of failed saves: a
    // read-only file system (mounted here), a folder that cannot be made
    // below it or below a file; a folder that can be written passes the
    // system's text on.
    void folderProblems_data()
    {
        // Placeholders are needed because the temporary folder exists only once folderProblems()
        // runs.
        QTest::addColumn<QString>("folder");   // below the read-only mount @ or the writable folder +
        QTest::addColumn<QString>("expected"); // @ and + replaced likewise; empty: the system's text
        QTest::newRow("read-only folder") << "@" << "the folder @ is read-only";
        // Neither user_data nor log exists here, so the text names both the folder wanted and the
        // existing one that prevents it.
        QTest::newRow("folder to make on a read-only file system")
            << "@/user_data/log" << "the folder @/user_data/log cannot be made: @ is read-only";
        QTest::newRow("folder to make below a file") << "+/file/sub" << "the folder +/file/sub cannot be made: +/file is a file";
        // The parent is writable, so the reason is just that the folder is missing.
        QTest::newRow("missing folder that could be made") << "+/gone" << "the folder +/gone does not exist";
        QTest::newRow("writable folder") << "+" << "";
    }
    void folderProblems()
    {
        QFETCH(QString, folder);
        QFETCH(QString, expected);
        // Declared before the mount and therefore destroyed after it, so the folder under the
        // mount point is still there when the mount object goes.
        QTemporaryDir writable;
        const QString readOnly = writable.path() + "/ro";
        QVERIFY(QDir().mkpath(readOnly));
        writeFile(writable.path() + "/file", "not a folder");
        ScratchMount mount(readOnly, "ro,size=1m");
        if (!mount.isMounted())
            QSKIP(qPrintable(mount.error()));
        // Takes the text by value because replace() changes it in place. With the writable folder
        // /t/x, "@/user_data/log" becomes "/t/x/ro/user_data/log".
        const auto place = [&](QString text) {
            return text.replace("@", readOnly).replace("+", writable.path());
        };
        folder = place(folder);
        expected = place(expected);

        QCOMPARE(ZPathLocal::folderProblem(folder), expected);
        // writeFailure() gets the path of a file, while folderProblem() gets its folder; both must
        // arrive at the same reason.
        const QString written = folder + "/file.dat";
        // An empty expectation means the folder has no problem, and then the system's text comes
        // back unchanged.
        QCOMPARE(ZPathLocal::writeFailure(written, "system's text"), expected.isEmpty() ? "system's text" : expected);
    }

private:
    // Set in initTestCase(); the folder beside the executable that init() empties and removes.
    QString shipped_;
};

ZTEST_GUILESS_MAIN(TestZPathLocal)
#include "tst_zpathlocal.moc"
