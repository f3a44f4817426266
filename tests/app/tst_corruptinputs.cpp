// Every file the program reads, truncated, oversized and full of garbage: the
// settings file (through the real start-up), layout files, recordings, the
// user's colour schemes, downloaded release notes and the messages file.
// Each gives its message, nothing crashes, what was readable is kept, and a
// file that is only read is left as it was.
#include "app/widgetcheckupdate.h"
#include "common/advertisemanager.h"
#include "common/zcolorschememanager.h"
#include "common/zdownloadmanager.h"
#include "common/zpathlocal.h"
#include "device_link/recording/replaycharger.h"
#include "ModelView/Model/Container/basecontainermodel.h"
#include "ModelView/Model/Resource/baseresourcemodel.h"
#include "ModelView/Model/Window/windowmodel.h"
#include "ModelView/Model/modelmanager.h"
#include "loopbackhttpserver.h"
#include "testenvironment.h"

#include "../device_link/recordingfile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Warnings and worse of this process while a capture lives.
class Messages
{
public:
    Messages()
    {
        lines().clear();
        previous_ = qInstallMessageHandler(&Messages::handle);
    }
    ~Messages() { qInstallMessageHandler(previous_); }

    bool has(const QString& part) const
    {
        QMutexLocker locker(&mutex());
        for (const QString& line : qAsConst(lines())) {
            if (line.contains(part))
                return true;
        }
        return false;
    }
    QString all() const
    {
        QMutexLocker locker(&mutex());
        return lines().join(QLatin1Char('\n'));
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (type == QtDebugMsg || type == QtInfoMsg)
            return;
        QMutexLocker locker(&mutex());
        lines() << text;
    }
    static QStringList& lines()
    {
        static QStringList all;
        return all;
    }
    static QMutex& mutex()
    {
        static QMutex m;
        return m;
    }
    QtMessageHandler previous_ = nullptr;
};

// Binary garbage, the same for a seed.
QByteArray noise(int size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

const QList<ResourceType> kAllTypes{ResourceType::Data, ResourceType::Line, ResourceType::Scatter,
                                    ResourceType::Attitude, ResourceType::Scatter3D};

QString probePath()
{
    return qEnvironmentVariable("ZARVOLIN_TEST_BINARY_DIR") + QStringLiteral("/tests/startup_probe");
}

} // namespace

class TestCorruptInputs : public QObject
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
    }

    // The real start-up with a damaged settings file: it starts and ends
    // normally, says when lines could not be read, and the user's readable
    // settings are still in the file afterwards.
    void settingsFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("reported");

        const QByteArray good = "[General]\nColorScheme=Dark\nLanguage=English\nReplaySpeed=2.5\n"
                                "[SerialPort]\nCurrentBaudrate=115200\n";
        QTest::newRow("truncated") << good + "[Log]\nLogLevel=Warn" << false;
        QTest::newRow("garbage") << good + noise(4000, 1) + "\n[[[\n=\n" << true;
        QByteArray wrongKinds = good;
        wrongKinds.replace("[SerialPort]", "DataRefreshFPS=-4\nChartRefreshFPS=fast\nIs3DEnabled=maybe\n"
                                           "HidedFeatures=@Variant(\\0\\0\\0\\x7f\\xff\\xff)\n"
                                           "RecognizedBaudrate=@ByteArray(\\xff\\xfe)\n[SerialPort]");
        wrongKinds += "Baudrates=a, , -3, 99999999999999\nDataBits=Twelve\nParity=@Rect(1 2 3)\n"
                      "Size=@Size(-100000 -5)\n[Log]\nLogLevel=Nothing\nLogWindowSize=@Size(0 0)\n";
        QTest::newRow("values of the wrong kind") << wrongKinds << false;
        QByteArray oversized = good;
        for (int i = 0; i < 40000; ++i)
            oversized += "[Junk" + QByteArray::number(i % 97) + "]\nkey" + QByteArray::number(i) + "="
                + QByteArray(20, 'x') + "\n";
        QTest::newRow("oversized") << oversized << false;
    }
    void settingsFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, reported);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString configHome = home.path() + "/config";
        const QString settings = configHome + "/Zarvolin/startup_probe.ini";
        QVERIFY(writeFile(settings, content));

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", configHome);
        env.insert("TMPDIR", home.path());
        env.insert("ZPROBE_MODE", "quit");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        QProcess probe;
        probe.setProcessEnvironment(env);
        probe.start(probePath(), QStringList());
        QVERIFY2(probe.waitForFinished(60000), "the start-up did not end");
        QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
        QCOMPARE(probe.exitCode(), 0);

        QString log;
        QDirIterator logs(configHome, {"log_*.txt"}, QDir::Files, QDirIterator::Subdirectories);
        QVERIFY(logs.hasNext());
        log = QString::fromUtf8(readFile(logs.next()));
        QCOMPARE(log.contains("holds lines that cannot be read, they are ignored"), reported);

        QSettings after(settings, QSettings::IniFormat);
        QCOMPARE(after.value("ColorScheme").toString(), QString("Dark"));
        QCOMPARE(after.value("ReplaySpeed").toString(), QString("2.5"));
        QCOMPARE(after.value("SerialPort/CurrentBaudrate").toString(), QString("115200"));
    }

    // A layout file: there is always a window, every table that could be
    // read is kept, and the file is not touched by reading it.
    void layoutFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("lineContainers"); // -1: not checked
        QTest::addColumn<bool>("resourcesKept");

        const QByteArray good = goodLayout();
        // Cut inside the resource table of the line kind, after the window
        // tree and the container tables.
        const int cut = good.indexOf("Line\\Items", good.indexOf("[Resource]")) + 30;
        QTest::newRow("truncated") << good.left(cut) << "model version is different" << 3 << false;
        QTest::newRow("garbage") << noise(3000, 2) << "model version is different" << 1 << false;
        QTest::newRow("garbage after a good file") << good + noise(3000, 3) << "" << 3 << true;

        // Two thousand line containers: the table takes a hundred.
        QByteArray many = good;
        QByteArray rows;
        for (int i = 0; i < 2000; ++i)
            rows += "Extra " + QByteArray::number(i) + ",,false,300,500,-1,11,10,10;";
        many.replace("Line\\Items=\"", "Line\\Items=\"" + rows);
        QTest::newRow("oversized") << many << "container count > 100" << 100 << false;

        QByteArray splitterOnly = good;
        const int from = splitterOnly.indexOf("Window=\"");
        const int to = splitterOnly.indexOf('\n', from);
        splitterOnly.replace(from, to - from,
                             "Window=\"<?xml version='1.0'?><WindowModel Version='1.2'>"
                             "<Item Type='1' Name='S' Orientation='V' CurrentContainer=''/></WindowModel>\"");
        QTest::newRow("window tree without a window") << splitterOnly << "holds no window" << 3 << true;
    }
    void layoutFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QFETCH(int, lineContainers);
        QFETCH(bool, resourcesKept);
        const QString file = TestEnvironment::instance()->tempDir() + "/corrupt_layout.ini";
        QVERIFY(writeFile(file, content));

        Messages messages;
        ModelManager manager(file, kAllTypes);
        manager.load();
        QVERIFY(!manager.windowModel()->windowNames().isEmpty());
        if (!message.isEmpty())
            QVERIFY2(messages.has(message), qPrintable(messages.all()));
        if (lineContainers >= 0)
            QCOMPARE(manager.containerModels().value(ResourceType::Line)->items().size(), lineContainers);
        // Every container has a window to be shown in.
        for (BaseContainerModel* table : manager.containerModels()) {
            for (const QString& name : table->containerNames())
                QVERIFY(manager.windowModel()->windowNames().contains(table->containerItem(name)->windowName()));
        }
        if (resourcesKept)
            QCOMPARE(manager.resourceModels().value(ResourceType::Line)->items().size(), 3);
        QCOMPARE(readFile(file), content);
    }

    // A recording: refused with a reason for the user, the file left as it
    // was.
    void recordingFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");

        QList<recfile::Chunk> chunks;
        for (int i = 0; i < 50; ++i)
            chunks << recfile::Chunk{i * 10, QByteArray(100, char(i))};
        const QByteArray good = recfile::build(chunks, {{20, "stamp"}});
        QTest::newRow("truncated") << good.left(good.size() / 2) << "header_.fileSize != file_.size()";
        QTest::newRow("truncated header") << good.left(40) << "file.read(&header_,sizeof(header_)) != sizeof(header_)";
        QTest::newRow("garbage") << noise(5000, 4) << "!ZAlgo::verifyCheckSum8(&header_,sizeof(header_))";
        QTest::newRow("oversized") << good + QByteArray(8 * 1024 * 1024, '\x55') << "header_.fileSize != file_.size()";
        QByteArray huge = good;
        recfile::setField(huge, recfile::FrameCount, Q_INT64_C(0x7fffffffffffffff) / 16);
        recfile::setField(huge, recfile::IndexSize, Q_INT64_C(0x7ffffffffffffff0));
        recfile::seal(huge);
        QTest::newRow("header of an enormous file") << huge << "the header does not match the file";
    }
    void recordingFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        const QString file = ZPathLocal::kRecording + "/corrupt.dat";
        QVERIFY(writeFile(file, content));
        Messages messages;
        ReplayCharger replayer;
        QVERIFY(!replayer.startReplay(file));
        QVERIFY(!replayer.errorString().isEmpty());
        QVERIFY(!replayer.hasFile());
        QVERIFY2(messages.has(message), qPrintable(messages.all()));
        QCOMPARE(readFile(file), content);
    }

    // The user's colour schemes: the built-in ones are always there, a
    // scheme written in full before the damage is kept, the file is only
    // read.
    void colourSchemeFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("mineKept");

        const QByteArray mine = "[Mine]\ncolors\\foreground_color_normal=#102030\ncolors\\border_color_focus=#405060\n";
        QTest::newRow("truncated") << mine + "[Other]\ncolors\\foreground_color_no" << true;
        QTest::newRow("garbage") << noise(4000, 5) << false;
        QTest::newRow("garbage after a scheme") << mine + noise(4000, 6) << true;
        QByteArray oversized = mine;
        for (int i = 0; i < 3000; ++i)
            oversized += "[Scheme " + QByteArray::number(i) + "]\ncolors\\background_color_normal=#" + QByteArray::number(100000 + i)
                + "\ncolors\\no_such_role=1\n";
        QTest::newRow("oversized") << oversized << true;
    }
    void colourSchemeFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, mineKept);
        const QString folder = TestEnvironment::instance()->tempDir() + "/colours";
        const QString userFile = folder + "/color_scheme/customized_colorscheme.ini";
        QVERIFY(writeFile(userFile, QByteArray()));
        auto* plain = ZColorSchemeManager::createInstance(folder, nullptr);
        QList<ZColorSchemeManager::ColorScheme> builtIn = plain->schemes();
        delete plain;
        QVERIFY(!builtIn.isEmpty());

        QVERIFY(writeFile(userFile, content));
        auto* manager = ZColorSchemeManager::createInstance(folder, nullptr);
        QCOMPARE(manager->internalSchemeCount(), builtIn.size());
        for (int i = 0; i < builtIn.size(); ++i) {
            QCOMPARE(manager->schemes().at(i).name, builtIn.at(i).name);
            QCOMPARE(manager->schemes().at(i).colors, builtIn.at(i).colors);
        }
        for (const ZColorSchemeManager::ColorScheme& scheme : manager->schemes())
            QCOMPARE(scheme.colors.size(), int(ZColorSchemeManager::kColorTypeCount));
        const int index = manager->getSchemeIndex("Mine");
        QCOMPARE(index >= builtIn.size(), mineKept);
        if (mineKept) {
            const QVector<QColor>& colours = manager->schemes().at(index).colors;
            QCOMPARE(colours.at(ZColorSchemeManager::kForegroundColorNormal), QColor("#102030"));
            QCOMPARE(colours.at(ZColorSchemeManager::kBorderColorFocus), QColor("#405060"));
        }
        delete manager;
        QCOMPARE(readFile(userFile), content);
    }

    // Downloaded release notes: the silent check offers nothing it cannot
    // read, and the check never fails on the file.
    void releaseNotesFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("latest");

        const QByteArray good = "[public]\n0.0.0=\"first\"\n1.1.0=\"faster\"\n1.2.0=\"new maps\nand more\"\n";
        QTest::newRow("truncated in a note") << good.left(good.size() - 8) << "1.2.0";
        QTest::newRow("truncated in the group name") << QByteArray("[publ") << "";
        QTest::newRow("garbage") << noise(6000, 7) << "";
        QByteArray oversized = "[public]\n";
        for (int i = 0; i < 20000; ++i)
            oversized += "3." + QByteArray::number(i) + ".0=\"" + QByteArray(200, 'n') + "\"\n";
        QTest::newRow("oversized") << oversized << "3.19999.0";
        QTest::newRow("versions too long for a number")
            << QByteArray("[public]\n99999999999999999999999.1=\"x\"\n1.4.0=\"y\"\n") << "1.4.0";
    }
    void releaseNotesFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, latest);
        QVERIFY(server_->putFile("kestrowyn/repository/releasenotes_zh.txt", content));
        WidgetCheckUpdate window;
        const bool shown = window.checkUpdates(false);
        QCOMPARE(window.latestVersion(), QVersionNumber::fromString(latest));
        QCOMPARE(shown, !latest.isEmpty());
        QVERIFY(window.checkUpdates(true));
        window.hide();
    }

    // The messages file: whatever can be read is shown, garbage shows
    // nothing.
    void messagesFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("first");

        const QByteArray good = "[English]\n1.600=\"first news\"\n2.900=second\n";
        QTest::newRow("truncated") << good + "3.7" << 2 << "first news";
        QTest::newRow("garbage") << noise(5000, 8) << 0 << "";
        QByteArray oversized = "[English]\n";
        for (int i = 0; i < 20000; ++i)
            oversized += QByteArray::number(i) + ".1000=\"message " + QByteArray::number(i) + "\"\n";
        QTest::newRow("oversized") << oversized << 20000 << "message 0";
        QTest::newRow("display times beyond any timer") << QByteArray("[English]\n1.99999999999=a\n2.-5=b\n3.250=c\n") << 1
                                                        << "c";
    }
    void messagesFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, count);
        QFETCH(QString, first);
        QVERIFY(server_->putFile("kestrowyn/news/messages.txt", content));
        AdvertiseManager manager;
        QVERIFY(manager.pullMessages());
        QCOMPARE(manager.messages().size(), count);
        QCOMPARE(manager.displayTimes().size(), count);
        if (count > 0)
            QVERIFY(manager.messages().contains(first));
    }

private:
    // A layout saved by the program: three windows, three line containers,
    // resources of every kind.
    static QByteArray goodLayout()
    {
        const QString file = TestEnvironment::instance()->tempDir() + "/good_layout.ini";
        QFile::remove(file);
        {
            ModelManager manager(file, kAllTypes);
            manager.load();
            WindowModel* windows = manager.windowModel();
            windows->addNew(windows->item(windows->windowNames().first()));
            windows->addNew(nullptr);
            manager.containerModels().value(ResourceType::Line)->appendNewItem(nullptr);
            manager.containerModels().value(ResourceType::Line)->appendNewItem(nullptr);
            for (ResourceType type : kAllTypes) {
                for (const char* name : {"pos_x(m)", "a,b;c%d", "vel_y(m/s)"})
                    manager.getResourceItem(type, QStringLiteral("Zolta_Pellaron_Node_Frame2"), name);
            }
            manager.tryActivateResource();
            manager.save();
        }
        return readFile(file);
    }

    LoopbackHttpServer* server_ = nullptr;
};

ZTEST_MAIN(TestCorruptInputs)
#include "tst_corruptinputs.moc"
