// Every file the program reads, truncated, oversized and full of garbage: the
// settings file (through the real start-up), layout files, recordings, the
// user's colour schemes, downloaded release notes, the messages file,
// customized protocol files (nested past reason, importing in circles or
// out of their folder, asking for arrays of any size, any field of any
// type), their script modules and scripts (bad text, huge, importing in
// circles, out of the folder or from pipes, endless at load, allocating
// without end, failing on every frame), the send snapshots of a protocol's
// window and firmware images.
// Each gives its message, nothing crashes, what was readable is kept, and a
// file that is only read is left as it was.
#include "app/widgetcheckupdate.h"
#include "ModelView/Model/Resource/dataresourceitem.h"
#include "ModelView/Model/Resource/lineresourceitem.h"
#include "ModelView/View/currentmodelmanager.h"
#include "ModelView/Model/Resource/datawidgetbasefactory.h"
#include "ModelView/View/Resource/datawidgetbase.h"
#include "ModelView/View/modelviewmanagers.h"
#include "common/zthreadmanager.h"
#include "customize_protocol/customizejson.h"
#include "customize_protocol/generalprotocol.h"
#include "customize_protocol/protocolglobals.h"
#include "customize_protocol/widgetgeneralprotocol.h"
#include "customize_protocol/widgetprotocolmanager.h"
#include "device_link/protocol/protocoldataprocessor.h"
#include "device_link/protocol/protocolframeextraction.h"
#include "device_link/recording/recordingcharger.h"
#include "device_link/serial/widgetsinglesend.h"
#include "products/pellaron/firmware/firmwareupdater.h"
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
#include <QtConcurrent>

#include <sys/stat.h>

#include <memory>

namespace {

// Warnings and worse of this process while a capture lives.
class Messages
{
public:
    // The store is static, because a Qt message handler is a plain function without an object to
    // write to. A new capture therefore empties what an earlier one gathered, and it does so
    // before the handler is installed, so that no message of its own is lost.
    Messages()
    {
        lines().clear();
        previous_ = qInstallMessageHandler(&Messages::handle);
    }
    // Puts back the handler found at construction, so captures that overlap must end in the
    // reverse order of their making.
    ~Messages() { qInstallMessageHandler(previous_); }

    // Looks at one message at a time: a part has to lie within a single message, but it may span a
    // line break inside it, as the expected text of the "empty" script row does.
    bool has(const QString& part) const
    {
        // The handler also runs on the threads that log, for example while scriptModule() decodes
        // on a pool thread, so reading takes the same lock as writing.
        QMutexLocker locker(&mutex());
        for (const QString& line : qAsConst(lines())) {
            if (line.contains(part))
                return true;
        }
        return false;
    }
    // Joins the captured messages for the text of a failed check; callers shorten it where a log
    // may be huge.
    QString all() const
    {
        QMutexLocker locker(&mutex());
        return lines().join(QLatin1Char('\n'));
    }

private:
    // Runs on whichever thread logs. Debug and info messages are dropped, the others are stored
    // and not passed to the previous handler, so they do not appear in the test's output unless a
    // failed check prints them.
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (type == QtDebugMsg || type == QtInfoMsg)
            return;
        QMutexLocker locker(&mutex());
        lines() << text;
    }
    // A function-local static exists from its first use on; the constructor calls this before it
    // installs the handler.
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
    // A null value is valid here: given back to qInstallMessageHandler(), it restores Qt's default
    // handler.
    QtMessageHandler previous_ = nullptr;
};

// Binary garbage, the same for a seed.
QByteArray noise(int size, quint32 seed)
{
    // A generator built from a fixed seed gives the same sequence on each run, so a row that fails
    // can be repeated. Each caller uses a seed of its own, which gives the rows different garbage.
    QRandomGenerator random(seed);
    // The bytes may start uninitialized because the loop below overwrites each of them.
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

// A file that cannot be opened gives the same empty array as an empty file, so a comparison with
// non-empty content also proves that the file is still there.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes missing parent folders first, then replaces the whole content. True means that every byte
// was accepted; the file is closed on return, so the code under test reads the complete content.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// goodLayout() saves with this list and layoutFile() loads with it, so that the tables in the file
// and the tables the manager asks for are the same.
const QList<ResourceType> kAllTypes{ResourceType::Data, ResourceType::Line, ResourceType::Scatter,
                                    ResourceType::Attitude, ResourceType::Scatter3D};

// Customized protocol files, written into the protocol folder.
bool writeProtocolFile(const QString& name, const QByteArray& content)
{
    // The bytes are written as given, with no check that they are JSON or text, which is what the
    // damaged rows need.
    return writeFile(QDir(ZPathLocal::kProtocol).filePath(name), content);
}

// A read protocol: a header byte and n reserved bytes.
QByteArray protocolText(const QByteArray& name, const QByteArray& header, int reserved)
{
    // Gives one description, which the callers place in a "protocols" list. protocolText("Fine",
    // "B1", 2) describes frames of 3 bytes: B1 and two reserved ones. Rows later replace the exact
    // text "bytes":2 in it, so spaces added here would make those replacements find nothing.
    return "{\"name\":\"" + name + "\",\"block\":[{\"use\":\"frame_header\",\"hex\":\"" + header +
           R"("},{"use":"reserved","bytes":)" + QByteArray::number(reserved) + "}]}";
}

// Keeps the order of registration, and the tests compare whole lists, so a protocol that is
// missing, left over or out of place fails them.
QStringList registeredNames()
{
    QStringList names;
    for (ProtocolBase* protocol : ProtocolBase::allUsedProtocols())
        names << protocol->name();
    return names;
}

// The frames the two worker threads would take from the stream, taken here.
void runPipeline(const QByteArray& bytes)
{
    // The order matters: the extraction has to see the new bytes before the processor has frames
    // to handle. All passes run on the calling thread, so the results are there on return. The
    // instances must exist, see initTestCase().
    ProtocolFrameExtraction::me->appendNewData(bytes);
    ProtocolFrameExtraction::me->handleData();
    ProtocolDataProcessor::me->handleData();
}

// Values nested depth levels deep: [[[...]]] or {"a":{"a":...}}.
QByteArray nested(int depth, bool objects)
{
    // nested(2, false) gives [[1]] and nested(1, true) gives {"a":1}. The innermost 1 is a plain
    // value and adds no level.
    QByteArray text;
    // An object level takes five characters to open and one to close, six in all; a list level
    // takes two. The buffer so hardly has to grow, even for 100000 levels.
    text.reserve(depth * 6);
    for (int i = 0; i < depth; ++i)
        text += objects ? "{\"a\":" : "[";
    text += "1";
    for (int i = 0; i < depth; ++i)
        text += objects ? '}' : ']';
    return text;
}

// Where every member and element of a JSON value lies, outermost first.
void collectPointers(const CustomizeProtocol::Json& value, const std::string& at, std::vector<std::string>* pointers)
{
    // Pushes a path before it descends, so {"import":["lib.json"]} gives "/import" and then
    // "/import/0". The root itself is not listed, and plain values end the recursion. Keys are
    // joined without the escapes a JSON pointer needs for "/" and "~", so the document walked must
    // not use these in its keys.
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            pointers->push_back(at + "/" + it.key());
            collectPointers(it.value(), at + "/" + it.key(), pointers);
        }
    } else if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i) {
            pointers->push_back(at + "/" + std::to_string(i));
            collectPointers(value.at(i), at + "/" + std::to_string(i), pointers);
        }
    }
}

// A resource of the current model, or null.
BaseResourceItem* currentResource(ResourceType kind, const QString& belong, const QString& name)
{
    // A kind without a table gives null here, and the loop then runs over an empty list, so the
    // caller gets null instead of a crash.
    const BaseResourceModel* table = currentModelManager()->resourceModels().value(kind);
    for (BaseItem* item : table ? table->items() : QList<BaseItem*>()) {
        // The cast is unchecked; it relies on a resource table holding nothing but resource items.
        auto* resource = static_cast<BaseResourceItem*>(item);
        if (resource->belong() == belong && resource->name() == name)
            return resource;
    }
    return nullptr;
}

// The build folder comes from the environment. Without that variable the path points nowhere, the
// process does not start and settingsFile() fails.
QString probePath()
{
    return qEnvironmentVariable("ZARVOLIN_TEST_BINARY_DIR") + QStringLiteral("/tests/startup_probe");
}

} // namespace

// Qt Test runs initTestCase() first, then each test once per row of its _data function, and
// cleanupTestCase() last. The tests share the singletons, the HTTP server, the program's folders
// and its QSettings, so each test has to set up the files and keys it depends on; the protocol
// tests begin by emptying the protocol folder.
class TestCorruptInputs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Comes first because the code below and the tests work with the folders of ZPathLocal.
        ZPathLocal::init();
        ZDownloadManager::createInstance(this);
        // Serves the files that putFile() stores below the test's own root, so the release notes
        // and messages tests need no network.
        server_ = new LoopbackHttpServer(TestEnvironment::instance()->root() + "/served", this);
        QVERIFY(server_->isListening());
        // Points the program's downloads at the local server; this has to happen before a test
        // asks for a file.
        ZPathFtp::setBaseUrl(server_->baseUrl());

        // The frame pipeline, made but not started: the tests run its passes.
        ZThreadManager::createInstance();
        ProtocolFrameExtraction::createInstance(nullptr);
        ModelViewManagers::createInstance(nullptr);
        // Answers the question about an empty folder with no at once; the tests empty the protocol
        // folder again and again, and nobody is there to reply to a dialog.
        CustomizeProtocol::WidgetProtocolManager::emptyFolderQuestion_ = [](QWidget*) { return false; };
    }
    void cleanupTestCase()
    {
        // Takes the hook back before the objects go, so that it does not outlive this test.
        CustomizeProtocol::WidgetProtocolManager::emptyFolderQuestion_ = nullptr;
        // The model managers and the pipeline go before the thread manager, which was made first.
        delete ModelViewManagers::me;
        delete ProtocolFrameExtraction::me;
        delete ProtocolDataProcessor::me;
        delete ZThreadManager::me;
    }

    // The real start-up with a damaged settings file: it starts and ends
    // normally, says when lines could not be read, and the user's readable
    // settings are still in the file afterwards.
    void settingsFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("reported");

        // Every row starts with this text, and settingsFile() looks for its ColorScheme,
        // ReplaySpeed and CurrentBaudrate afterwards. Damage must therefore be added without
        // changing these three.
        const QByteArray good = "[General]\nColorScheme=Dark\nLanguage=English\nReplaySpeed=2.5\n"
                                "[SerialPort]\nCurrentBaudrate=115200\n";
        // The cut falls inside a value, and "LogLevel=Warn" is still a well-formed line, so no
        // unreadable lines are expected to be reported.
        QTest::newRow("truncated") << good + "[Log]\nLogLevel=Warn" << false;
        // The end adds a group header without its closing bracket and a line without a key, so the
        // row does not depend on the noise alone for malformed lines.
        QTest::newRow("garbage") << good + noise(4000, 1) + "\n[[[\n=\n" << true;
        QByteArray wrongKinds = good;
        // The new lines go in front of the [SerialPort] header and so belong to [General], while
        // CurrentBaudrate stays in its own group. The syntax is right and just the values are odd,
        // so nothing is reported as unreadable.
        wrongKinds.replace("[SerialPort]", "DataRefreshFPS=-4\nChartRefreshFPS=fast\nIs3DEnabled=maybe\n"
                                           "HidedFeatures=@Variant(\\0\\0\\0\\x7f\\xff\\xff)\n"
                                           "RecognizedBaudrate=@ByteArray(\\xff\\xfe)\n[SerialPort]");
        // These lines continue the [SerialPort] group, which is the last one in the text, until
        // the [Log] header opens the next.
        wrongKinds += "Baudrates=a, , -3, 99999999999999\nDataBits=Twelve\nParity=@Rect(1 2 3)\n"
                      "Size=@Size(-100000 -5)\n[Log]\nLogLevel=Nothing\nLogWindowSize=@Size(0 0)\n";
        QTest::newRow("values of the wrong kind") << wrongKinds << false;
        QByteArray oversized = good;
        // Group names repeat after 97, so groups are opened again and again: i = 100 writes key100
        // into [Junk3]. At up to 39 bytes a turn the file grows to about 1.5 MB.
        for (int i = 0; i < 40000; ++i)
            oversized += "[Junk" + QByteArray::number(i % 97) + "]\nkey" + QByteArray::number(i) + "="
                + QByteArray(20, 'x') + "\n";
        QTest::newRow("oversized") << oversized << false;
    }
    void settingsFile()
    {
        // Runs the start-up in a process of its own, with a home folder made for the row. A crash
        // or hang there becomes a failed check here, and the settings of whoever runs the tests
        // are not touched.
        QFETCH(QByteArray, content);
        QFETCH(bool, reported);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString configHome = home.path() + "/config";
        // The place where the probe finds its settings once XDG_CONFIG_HOME points to configHome;
        // the file must be there before the process starts.
        const QString settings = configHome + "/Zarvolin/startup_probe.ini";
        QVERIFY(writeFile(settings, content));

        // Starts from the current environment, so that the probe still finds its libraries, and
        // then redirects the folders it writes to.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", configHome);
        env.insert("TMPDIR", home.path());
        env.insert("ZPROBE_MODE", "quit");
        // The offscreen platform lets the widgets start on a machine without a display.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        QProcess probe;
        probe.setProcessEnvironment(env);
        probe.start(probePath(), QStringList());
        // The limit of 60 seconds turns an endless start-up into a failure.
        QVERIFY2(probe.waitForFinished(60000), "the start-up did not end");
        // Checked before the exit code, because the code has a meaning just for a process that
        // ended normally.
        QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
        QCOMPARE(probe.exitCode(), 0);

        QString log;
        // The home folder is new, so a log found below it was written by this run.
        QDirIterator logs(configHome, {"log_*.txt"}, QDir::Files, QDirIterator::Subdirectories);
        QVERIFY(logs.hasNext());
        log = QString::fromUtf8(readFile(logs.next()));
        // Comparing with the flag checks both directions: the warning has to appear for unreadable
        // lines and must be absent when the lines are merely odd.
        QCOMPARE(log.contains("holds lines that cannot be read, they are ignored"), reported);

        // Reads the file anew, after the probe has ended and may have written it back. A program
        // that had started from defaults and saved them would lose these values.
        QSettings after(settings, QSettings::IniFormat);
        QCOMPARE(after.value("ColorScheme").toString(), QString("Dark"));
        QCOMPARE(after.value("ReplaySpeed").toString(), QString("2.5"));
        QCOMPARE(after.value("SerialPort/CurrentBaudrate").toString(), QString("115200"));
    }

    // A layout file: there is always a window, every table that could be
    // read is kept, and the file is not touched by reading it.
    void layoutFile_data()
    {
        // An empty message means that none is checked, and false in resourcesKept means that the
        // resource count is not checked, not that the resources must be gone.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("lineContainers"); // -1: not checked
        QTest::addColumn<bool>("resourcesKept");

        const QByteArray good = goodLayout();
        // Cut inside the resource table of the line kind, after the window
        // tree and the container tables.
        const int cut = good.indexOf("Line\\Items", good.indexOf("[Resource]")) + 30;
        QTest::newRow("truncated") << good.left(cut) << "model version is different" << 3 << false;
        // Nothing can be read from noise, so the one line container expected is the default one,
        // not a saved one.
        QTest::newRow("garbage") << noise(3000, 2) << "model version is different" << 1 << false;
        QTest::newRow("garbage after a good file") << good + noise(3000, 3) << "" << 3 << true;

        // Two thousand line containers: the table takes a hundred.
        QByteArray many = good;
        // Each row has the form of a saved container and ends with a semicolon, so the rows can be
        // put in front of the existing ones within the same quoted value.
        QByteArray rows;
        for (int i = 0; i < 2000; ++i)
            rows += "Extra " + QByteArray::number(i) + ",,false,300,500,-1,11,10,10;";
        // replace() acts on every match, so a resource table that is saved under the same key with
        // a quoted value receives the rows as well.
        many.replace("Line\\Items=\"", "Line\\Items=\"" + rows);
        QTest::newRow("oversized") << many << "container count > 100" << 100 << false;

        QByteArray splitterOnly = good;
        // Replaces the line of the window tree up to, but not including, its line break. All other
        // tables stay as saved, which is why three containers and the resources are still expected
        // although no window is left in the tree.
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

        // Made before the manager, so that whatever is logged while it is built and loads is
        // captured.
        Messages messages;
        ModelManager manager(file, kAllTypes);
        manager.load();
        // Containers need a window to be shown in, so there must be one even when the file gave
        // none.
        QVERIFY(!manager.windowModel()->windowNames().isEmpty());
        if (!message.isEmpty())
            QVERIFY2(messages.has(message), qPrintable(messages.all()));
        if (lineContainers >= 0)
            QCOMPARE(manager.containerModels().value(ResourceType::Line)->items().size(), lineContainers);
        // Every container has a window to be shown in.
        for (BaseContainerModel* table : manager.containerModels()) {
            // A container whose window was lost with the damage must have been moved to an
            // existing one. The splitter row tests this most directly: its containers survive
            // while their windows do not.
            for (const QString& name : table->containerNames())
                QVERIFY(manager.windowModel()->windowNames().contains(table->containerItem(name)->windowName()));
        }
        // goodLayout() asks for three names of each kind, so three lines show that the table was
        // read in full.
        if (resourcesKept)
            QCOMPARE(manager.resourceModels().value(ResourceType::Line)->items().size(), 3);
        // Compared after load() alone; nothing here calls save(), so any difference means that
        // loading wrote to the file.
        QCOMPARE(readFile(file), content);
    }

    // A recording: refused with a reason for the user, the file left as it
    // was.
    void recordingFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");

        // Fifty chunks of 100 bytes, each filled with its own index, with the positions 0, 10, up
        // to 490. That makes a recording that would load, so each row fails for its own damage.
        QList<recfile::Chunk> chunks;
        for (int i = 0; i < 50; ++i)
            chunks << recfile::Chunk{i * 10, QByteArray(100, char(i))};
        const QByteArray good = recfile::build(chunks, {{20, "stamp"}});
        // The header is still whole here, so the refusal has to come from comparing the size it
        // states with the real one. The expected texts are the conditions as the loader logs them,
        // so rewording a condition there means changing it here.
        QTest::newRow("truncated") << good.left(good.size() / 2) << "header_.fileSize != file_.size()";
        // Forty bytes are less than a header, so reading it already comes up short.
        QTest::newRow("truncated header") << good.left(40) << "file.read(&header_,sizeof(header_)) != sizeof(header_)";
        // Long enough to fill a header, so the read succeeds and the checksum has to catch the
        // garbage.
        QTest::newRow("garbage") << noise(5000, 4) << "!ZAlgo::verifyCheckSum8(&header_,sizeof(header_))";
        QTest::newRow("oversized") << good + QByteArray(8 * 1024 * 1024, '\x55') << "header_.fileSize != file_.size()";
        // The two fields agree with each other: 0x07ffffffffffffff frames of 16 bytes give an
        // index of 0x7ffffffffffffff0 bytes, just within a signed 64-bit number. A check of one
        // against the other would pass, so they must be held against the file.
        QByteArray huge = good;
        recfile::setField(huge, recfile::FrameCount, Q_INT64_C(0x7fffffffffffffff) / 16);
        recfile::setField(huge, recfile::IndexSize, Q_INT64_C(0x7ffffffffffffff0));
        // Seals the header after the fields are set, so that the row gets past the checksum to the
        // later check whose message it expects.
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
        // A refused file has to leave three traces: a false result, a reason for the user and no
        // file held by the replayer. The log then tells whether the expected check was the one
        // that refused it.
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

        // Gives two colours, so a kept scheme also has to get all the others from somewhere;
        // colourSchemeFile() checks that each scheme has the full count.
        const QByteArray mine = "[Mine]\ncolors\\foreground_color_normal=#102030\ncolors\\border_color_focus=#405060\n";
        // The text ends inside a key of the second scheme, after [Mine] is complete.
        QTest::newRow("truncated") << mine + "[Other]\ncolors\\foreground_color_no" << true;
        QTest::newRow("garbage") << noise(4000, 5) << false;
        QTest::newRow("garbage after a scheme") << mine + noise(4000, 6) << true;
        QByteArray oversized = mine;
        // Starting at 100000 keeps every colour at six digits: i = 0 gives #100000 and i = 2999
        // gives #102999. The second key in each scheme names a role that does not exist.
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
        // An empty user file gives the built-in schemes alone, the measure for the damaged file
        // below.
        QVERIFY(writeFile(userFile, QByteArray()));
        auto* plain = ZColorSchemeManager::createInstance(folder, nullptr);
        // The list is copied before its manager is deleted, so the second instance can be compared
        // with it.
        QList<ZColorSchemeManager::ColorScheme> builtIn = plain->schemes();
        delete plain;
        QVERIFY(!builtIn.isEmpty());

        QVERIFY(writeFile(userFile, content));
        auto* manager = ZColorSchemeManager::createInstance(folder, nullptr);
        // The built-in schemes must keep their number, places, names and colours, whatever the
        // user's file contains.
        QCOMPARE(manager->internalSchemeCount(), builtIn.size());
        for (int i = 0; i < builtIn.size(); ++i) {
            QCOMPARE(manager->schemes().at(i).name, builtIn.at(i).name);
            QCOMPARE(manager->schemes().at(i).colors, builtIn.at(i).colors);
        }
        // Colours are looked up by their role as an index, as a few lines below, so a scheme with
        // fewer entries would be read past its end.
        for (const ZColorSchemeManager::ColorScheme& scheme : manager->schemes())
            QCOMPARE(scheme.colors.size(), int(ZColorSchemeManager::kColorTypeCount));
        const int index = manager->getSchemeIndex("Mine");
        // The user's schemes follow the built-in ones, so a kept scheme has an index of at least
        // builtIn.size(). Any smaller result counts as not kept.
        QCOMPARE(index >= builtIn.size(), mineKept);
        if (mineKept) {
            const QVector<QColor>& colours = manager->schemes().at(index).colors;
            QCOMPARE(colours.at(ZColorSchemeManager::kForegroundColorNormal), QColor("#102030"));
            QCOMPARE(colours.at(ZColorSchemeManager::kBorderColorFocus), QColor("#405060"));
        }
        // Deleted before the file is read again, so a write at destruction would be noticed too.
        delete manager;
        QCOMPARE(readFile(userFile), content);
    }

    // Downloaded release notes: the silent check offers nothing it cannot
    // read, and the check never fails on the file.
    void releaseNotesFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("latest");

        // The last note spans two lines inside its quotes, which lets the first row cut the file
        // in the middle of a note.
        const QByteArray good = "[public]\n0.0.0=\"first\"\n1.1.0=\"faster\"\n1.2.0=\"new maps\nand more\"\n";
        // Dropping 8 bytes leaves the note ending in "new maps", a line break and "an", without a
        // closing quote. Its version stands before the damage and still counts as the latest.
        QTest::newRow("truncated in a note") << good.left(good.size() - 8) << "1.2.0";
        QTest::newRow("truncated in the group name") << QByteArray("[publ") << "";
        QTest::newRow("garbage") << noise(6000, 7) << "";
        QByteArray oversized = "[public]\n";
        // The versions have to be compared by number: as text, 3.9999.0 would come after
        // 3.19999.0.
        for (int i = 0; i < 20000; ++i)
            oversized += "3." + QByteArray::number(i) + ".0=\"" + QByteArray(200, 'n') + "\"\n";
        QTest::newRow("oversized") << oversized << "3.19999.0";
        // The first number does not fit an integer. That entry must be passed over without taking
        // the readable 1.4.0 along.
        QTest::newRow("versions too long for a number")
            << QByteArray("[public]\n99999999999999999999999.1=\"x\"\n1.4.0=\"y\"\n") << "1.4.0";
    }
    void releaseNotesFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, latest);
        // The path is the one the check downloads from, and each row replaces the file of the row
        // before.
        QVERIFY(server_->putFile("kestrowyn/repository/releasenotes_zh.txt", content));
        WidgetCheckUpdate window;
        // The silent check shows the window just when there is a version to offer, so its result
        // must agree with whether the row expects one.
        const bool shown = window.checkUpdates(false);
        // An empty text gives a null version number, which is what the rows without a readable
        // version expect.
        QCOMPARE(window.latestVersion(), QVersionNumber::fromString(latest));
        QCOMPARE(shown, !latest.isEmpty());
        // A check the user asks for must succeed on the same file, even if it is pure garbage.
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

        // A key is a number, a point and the display time, so 1.600 is the first message, shown
        // for 600.
        const QByteArray good = "[English]\n1.600=\"first news\"\n2.900=second\n";
        // "3.7" breaks off before its equals sign and is no entry, so the two complete messages
        // remain.
        QTest::newRow("truncated") << good + "3.7" << 2 << "first news";
        QTest::newRow("garbage") << noise(5000, 8) << 0 << "";
        QByteArray oversized = "[English]\n";
        for (int i = 0; i < 20000; ++i)
            oversized += QByteArray::number(i) + ".1000=\"message " + QByteArray::number(i) + "\"\n";
        QTest::newRow("oversized") << oversized << 20000 << "message 0";
        // 99999999999 is more than 2147483647, the most a signed 32-bit number holds, and -5 is
        // negative. Both messages are dropped with their times, and just "c" is left.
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
        // Succeeds for garbage too: a file without usable messages gives empty lists, not a failed
        // download.
        QVERIFY(manager.pullMessages());
        QCOMPARE(manager.messages().size(), count);
        // The two lists belong together entry by entry, so a message dropped for its time must be
        // missing from both.
        QCOMPARE(manager.displayTimes().size(), count);
        if (count > 0)
            QVERIFY(manager.messages().contains(first));
    }

    // A protocol file chosen in the selector: refused with "parse error: "
    // and its cause, or, where nothing in it is wrong (imports in a circle),
    // loaded with each file read once. Either way nothing crashes or hangs,
    // the protocols chosen before go on decoding, the layout and the
    // remembered choice stay, and a recording under way keeps every chunk.
    void protocolFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message"); // empty: it loads
        QTest::addColumn<QStringList>("loaded");

        const QByteArray good = "{\"protocols\":[" + protocolText("Fine", "B1", 2) + "]}";
        // The %1 stands for the data type, which the rows below fill in to ask for arrays of
        // different sizes.
        const QByteArray withValue = "{\"protocols\":[{\"name\":\"Huge\",\"block\":[{\"use\":\"frame_header\",\"hex\":\"B2\"},"
                                     "{\"use\":\"value\",\"name\":\"v\",\"data_type\":\"%1\"}]}]}";
        QTest::newRow("empty") << QByteArray() << "bad.json: [json.exception.parse_error.101]" << QStringList();
        QTest::newRow("truncated") << good.left(good.size() / 2) << "bad.json: [json.exception.parse_error.101]" << QStringList();
        QTest::newRow("garbage") << noise(5000, 9) << "bad.json: [json.exception.parse_error.101]" << QStringList();
        // The bytes FF and FE do not occur in UTF-8, so the name is ill-formed although the JSON
        // around it is intact.
        QByteArray badUtf8 = good;
        badUtf8.replace("Fine", "Fi\xff\xfe");
        QTest::newRow("ill-formed UTF-8") << badUtf8 << "bad.json: [json.exception.parse_error.101]" << QStringList();

        // Walks over the values go down a call per level.
        QByteArray deepField = good;
        // The extra "note" goes into the reserved item, so the nesting lies in a field of an
        // otherwise good description.
        deepField.replace("\"bytes\":2", "\"bytes\":2,\"note\":" + nested(100000, false));
        // An item is the fifth level: file, "protocols", protocol, "block",
        // item.
        QByteArray deepest = good;
        // 5 levels down to the item and 123 lists make 128, the deepest that still loads. With 124
        // in the next row it is 129 and refused, so the pair marks the limit from both sides.
        deepest.replace("\"bytes\":2", "\"bytes\":2,\"note\":" + nested(123, false));
        QTest::newRow("nested 128 levels") << deepest << "" << QStringList{"Fine"};
        QByteArray pastDeepest = good;
        pastDeepest.replace("\"bytes\":2", "\"bytes\":2,\"note\":" + nested(124, false));
        QTest::newRow("nested 129 levels") << pastDeepest << "bad.json nests its values deeper than 128 levels"
                                           << QStringList();
        QTest::newRow("100000 nested lists in an item")
            << deepField << "bad.json nests its values deeper than 128 levels" << QStringList();
        // mid(1) drops the opening brace of the good file, so its members follow the new "items"
        // member inside one object.
        QTest::newRow("100000 nested objects in the items library")
            << "{\"items\":{\"deep\":" + nested(100000, true) + "}," + good.mid(1) << "bad.json nests its values deeper than 128 levels"
            << QStringList();
        // The refusal names the depth and not the missing brackets, so the limit must take effect
        // while the text is being read, before its end is reached.
        QTest::newRow("a million lists, never closed")
            << QByteArray(1000000, '[') << "bad.json nests its values deeper than 128 levels" << QStringList();
        // The good file, importing the quoted names first.
        const auto importing = [&good](const QByteArray& names) {
            // Puts the "import" member in front of the members of the good file:
            // importing("\"deep.json\"") gives {"import":["deep.json"],"protocols":[...]}.
            return "{\"import\":[" + names + "]," + good.mid(1);
        };
        QTest::newRow("an imported file nested too deep")
            << importing("\"deep.json\"") << "deep.json nests its values deeper than 128 levels" << QStringList();

        // bad.json imports circle.json, which imports bad.json again. Imported protocols come
        // first, so Circle stands before Fine, and each appears once.
        QTest::newRow("imports in a circle") << importing("\"circle.json\"") << "" << QStringList{"Circle", "Fine"};
        // Two spellings of one file have to be recognized as the same, or Fine would be loaded
        // more than once.
        QTest::newRow("imports itself") << importing("\"bad.json\",\"./bad.json\"") << "" << QStringList{"Fine"};
        QTest::newRow("imports from outside the folder")
            << importing("\"../../../../../../../../../etc/passwd\"")
            << "bad.json: ../../../../../../../../../etc/passwd lies outside the protocol folder" << QStringList();
        // Opening a pipe that nobody writes to waits without end, so it has to be recognized
        // before it is opened.
        QTest::newRow("imports a named pipe") << importing("\"pipe.json\"") << "pipe.json: not a file"
                                              << QStringList();
        QTest::newRow("imports a folder") << importing("\"folder.json\"") << "folder.json: not a file"
                                          << QStringList();

        // Nothing is made for each element or byte of what a description
        // asks for before it is refused.
        QTest::newRow("array of 2^31 elements")
            << QString::fromLatin1(withValue).arg("uint8_t[2147483648]").toUtf8()
            << "bad.json: arrayLength 2147483648 in uint8_t[2147483648] is illegal" << QStringList();
        // This length fits an integer, so it is the limit of 65536 bytes for a frame that has to
        // refuse it.
        QTest::newRow("array of a billion elements")
            << QString::fromLatin1(withValue).arg("uint8_t[1000000000]").toUtf8()
            << "bad.json: arrayLength 1000000000 in uint8_t[1000000000] is illegal, the items of a frame may lay out at most 65536 bytes"
            << QStringList();
        // The header byte makes it 2147483647 + 1 = 2147483648, so the sum must be taken in more
        // than 32 signed bits to be refused for its size.
        QByteArray reserved = good;
        reserved.replace("\"bytes\":2", "\"bytes\":2147483647");
        QTest::newRow("reserved run of 2 GB")
            << reserved << "bad.json: the items lay out frames of at least 2147483648 bytes, more than the 65536 bytes a frame may have"
            << QStringList();
        // The header and 100000 values of a byte each would be 100001 bytes. The message speaks of
        // at least 65537 because counting ends at the first byte past the limit.
        QByteArray million = "{\"protocols\":[{\"name\":\"Many\",\"block\":[{\"use\":\"frame_header\",\"hex\":\"B3\"}";
        for (int i = 0; i < 100000; ++i)
            million += ",{\"use\":\"value\",\"name\":\"v" + QByteArray::number(i) + "\",\"data_type\":\"uint8_t\"}";
        million += "]}]}";
        QTest::newRow("a hundred thousand items") << million << "bad.json: the items lay out frames of at least 65537 bytes" << QStringList();
        QTest::newRow("import of a number") << QByteArray(R"({"import":[5]})") << "bad.json: \"import\" lists a JSON number where a file name belongs"
                                            << QStringList();
        QTest::newRow("protocols as a text")
            << QByteArray(R"({"protocols":"Fine"})") << "bad.json: \"protocols\" is a JSON string, not a list of protocol descriptions" << QStringList();
    }
    void protocolFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QFETCH(QStringList, loaded);
        // Each row needs an empty folder: mkfifo() below fails on a name that exists, and no file
        // of an earlier row may be left to import.
        QDir(ZPathLocal::kProtocol).removeRecursively();
        QVERIFY(QDir().mkpath(ZPathLocal::kProtocol));
        QVERIFY(writeProtocolFile("good.json", "{\"protocols\":[" + protocolText("Good", "A7", 2) + "]}"));
        QVERIFY(writeProtocolFile("circle.json", "{\"import\":[\"bad.json\"],\"protocols\":[" +
                                                     protocolText("Circle", "C1", 1) + "]}"));
        // A file of 5000 levels, met just by the row that imports it; its name and not that of
        // bad.json must be in the message.
        QVERIFY(writeProtocolFile("deep.json", "{\"items\":{\"x\":" + nested(5000, false) + "}}"));
        QVERIFY(QDir(ZPathLocal::kProtocol).mkpath("folder.json"));
        QCOMPARE(::mkfifo(QFile::encodeName(QDir(ZPathLocal::kProtocol).filePath("pipe.json")).constData(), 0600), 0);
        QVERIFY(writeProtocolFile("bad.json", content));

        // Without a remembered choice the selector starts with none, so the "good" found in the
        // settings later was stored by this row.
        QSettings().remove("CurrentProtocol");
        CustomizeProtocol::WidgetProtocolManager selector;
        selector.chooseProtocol("good");
        CustomizeProtocol::GeneralProtocol* good = selector.protocols("good").value(0);
        // value(0) gives null for an empty list, so a good file that failed to load stops the row
        // here.
        QVERIFY(good);
        RecordingCharger recorder;
        // The recording runs across the choice of the bad file, with one chunk before and one
        // after it.
        QVERIFY(recorder.startRecording());
        recorder.appendData("before");

        // Starts after the good protocol is chosen, so just the messages of the second choice are
        // searched.
        Messages messages;
        selector.chooseProtocol("bad");
        recorder.appendData("after");
        if (message.isEmpty()) {
            QVERIFY2(!messages.has("parse error"), qPrintable(messages.all()));
            QStringList names;
            for (CustomizeProtocol::GeneralProtocol* protocol : selector.protocols("bad"))
                names << protocol->name();
            QCOMPARE(names, loaded);
            // A choice replaces the protocols in use and does not add to them, so Good must be
            // gone while the other file is chosen.
            QCOMPARE(registeredNames(), loaded);
            // Returns to the good file, so that the checks after the branches hold for both
            // outcomes.
            selector.chooseProtocol("good");
        } else {
            QVERIFY2(messages.has("parse error: " + message), qPrintable(messages.all().left(2000)));
            // After a refusal nothing of the bad file may be kept, and the stored choice and the
            // layout must still be those of the good file.
            QVERIFY(selector.protocols("bad").isEmpty());
            QCOMPARE(QSettings().value("CurrentProtocol").toString(), QString("good"));
            QCOMPARE(ModelViewManagers::me->currentName(), QString("good"));
        }
        QCOMPARE(registeredNames(), QStringList{"Good"});
        // A stray 00 followed by two frames of the good protocol, A7 01 02 and A7 03 04. The count
        // of 2 shows that the stray byte is skipped and that the same protocol object is still the
        // one decoding.
        runPipeline(QByteArray::fromHex("00a70102a70304"));
        QCOMPARE(good->receivedFrameCount(), 2);

        QVERIFY(recorder.finishRecording());
        QCOMPARE(recorder.header().frameCount, qint64(2));
        QFile::remove(recorder.savedFileName());
        QCOMPARE(readFile(QDir(ZPathLocal::kProtocol).filePath("bad.json")), content);
    }

    // A script module that is no good module, and scripts that fail at run
    // time: the set-up of the scripts ends with its message, or the script
    // is stopped or reported frame by frame. Either way the file's
    // protocols go on decoding (the scripted one without its scripts), the
    // window refreshes while a script runs, and a recording under way keeps
    // every chunk.
    void scriptModule_data()
    {
        QTest::addColumn<QByteArray>("source");  // of m.mjs
        QTest::addColumn<QString>("module");     // the "import" entry
        QTest::addColumn<QString>("message");    // in the log
        QTest::addColumn<bool>("runs");          // the script is set up

        const QString setUp = "init script failed : ";
        const QString failed = setUp + "import script module failed, ";
        const QByteArray f = "\nexport function f(x) { return x + 1; }\n";
        // An empty module loads without an error; it is the set-up's use of f that fails, as
        // nothing exports it.
        QTest::newRow("empty") << QByteArray() << "m.mjs"
                               << setUp + "evaluate javascript failed, check the format in file: ,line: 1\n"
                                          "ReferenceError: f is not defined"
                               << false;
        QTest::newRow("truncated") << f.left(25) << "m.mjs" << "m.mjs,line: 2\nSyntaxError: " << false;
        QTest::newRow("binary garbage") << noise(5000, 13) << "m.mjs" << failed + "m.mjs is not UTF-8 text" << false;
        // E9 opens a sequence of three bytes in UTF-8, but a line break follows. It stands in a
        // comment, so the text has to be checked before the engine would pass over it.
        QTest::newRow("ill-formed UTF-8") << "// caf\xe9" + f << "m.mjs" << failed + "m.mjs is not UTF-8 text"
                                          << false;
        QByteArray huge = f;
        // Two bytes repeated 25 * 1024 * 1024 times make 50 MB, far more than the 256 KB a module
        // may have.
        huge += "const table = [" + QByteArray("1,").repeated(25 * 1024 * 1024) + "];\n";
        QTest::newRow("50 MB") << huge << "m.mjs" << failed + "m.mjs is larger than 256 KB" << false;
        QTest::newRow("syntax error") << QByteArray("export function f(x) { return x +; }") << "m.mjs"
                                      << "m.mjs,line: 1\nSyntaxError: " << false;
        // JavaScript allows modules to import each other in a circle, so this row and the next
        // have to run like a plain module.
        QTest::newRow("imports itself") << "import { f as g } from './m.mjs';" + f << "m.mjs" << "" << true;
        // m.mjs imports a.mjs, which imports b.mjs, which imports m.mjs again; scriptModule()
        // writes the other two.
        QTest::newRow("modules in a circle") << "import { a } from './a.mjs';" + f << "m.mjs" << "" << true;
        QTest::newRow("outside the folder")
            << f << "../outside.mjs" << failed + "../outside.mjs lies outside the protocol folder" << false;
        QTest::newRow("imports from outside the folder")
            << QByteArray("import { f } from '../outside.mjs'; export { f };") << "m.mjs"
            << failed + "m.mjs imports ../outside.mjs, which lies outside the protocol folder" << false;
        // The absolute path is known when the test runs, so scriptModule() replaces OUTSIDE in the
        // source, the module name and the expected message.
        QTest::newRow("imports an absolute path")
            << QByteArray("import { f } from 'OUTSIDE'; export { f };") << "m.mjs"
            << failed + "m.mjs imports OUTSIDE, which lies outside the protocol folder" << false;
        QTest::newRow("absolute path") << f << "OUTSIDE" << failed + "OUTSIDE not existed" << false;
        // The link itself lies in the folder, so the refusal has to look at where it leads and not
        // at its name.
        QTest::newRow("link out of the folder")
            << f << "link.mjs" << failed + "link.mjs lies outside the protocol folder" << false;
        QTest::newRow("named pipe") << f << "pipe.mjs" << failed + "pipe.mjs not existed" << false;
        QTest::newRow("imports a named pipe") << "import './pipe.mjs';" + f << "m.mjs"
                                              << failed + "m.mjs imports ./pipe.mjs, which is no file" << false;
        QTest::newRow("folder") << f << "folder.mjs" << failed + "folder.mjs not existed" << false;
        QTest::newRow("imports a folder") << "import './folder.mjs';" + f << "m.mjs"
                                          << failed + "m.mjs imports ./folder.mjs, which is no file" << false;
        // This loop runs when the module is evaluated, during the set-up, which has a limit of
        // 1000 ms, not the 100 ms of a frame.
        QTest::newRow("loops at load") << "while (true) {}" + f << "m.mjs"
                                       << setUp + "script module m.mjs ran longer than 1000 ms and was stopped" << false;
        // Loading is harmless here, each call runs without end. Every call is stopped after 100
        // ms, and the third in a row switches the script off, which the four frames sent are
        // enough to reach.
        QTest::newRow("grows an array without end")
            << QByteArray("const kept = [];\nexport function f(x) { for (;;) kept.push([x, x, x]); }") << "m.mjs"
            << "P: script S is switched off, it ran longer than 100 ms on 3 frames in a row" << true;
        // Built-ins that make all at once, where the time budget cannot
        // reach.
        QTest::newRow("allocates in one step")
            << QByteArray("export function f(x) {\n"
                          "  const made = [() => new Array(1e9).fill(x), () => 'x'.repeat(2 ** 30),\n"
                          "                () => new Float64Array(1e9), () => new Array(1e9).join(), () => 1];\n"
                          "  return made[x - 1]();\n}")
            << "m.mjs" << "P: script S failed, RangeError: fill of 1000000000 is more than the 4194304 a script may make at once"
            << true;
        // The text is that of the first frame, whose x is 1.
        QTest::newRow("throws on every frame")
            << QByteArray("export function f(x) { throw new Error('no frame for me ' + x); }") << "m.mjs"
            << "P: script S failed, Error: no frame for me 1 (" << true;
    }
    void scriptModule()
    {
        QFETCH(QByteArray, source);
        QFETCH(QString, module);
        QFETCH(QString, message);
        QFETCH(bool, runs);
        QDir(ZPathLocal::kProtocol).removeRecursively();
        QVERIFY(QDir().mkpath(ZPathLocal::kProtocol));
        const QDir folder(ZPathLocal::kProtocol);
        // A sibling of the protocol folder, written out without the "..", so that it reads the
        // same as the path in the expected messages.
        const QString outside = QDir::cleanPath(folder.absoluteFilePath("../outside.mjs"));
        QVERIFY(writeFile(outside, "export function f(x) { return x; }\n"));
        QVERIFY(QFile::link(outside, folder.filePath("link.mjs")));
        QCOMPARE(::mkfifo(QFile::encodeName(folder.filePath("pipe.mjs")).constData(), 0600), 0);
        QVERIFY(folder.mkpath("folder.mjs"));
        QVERIFY(writeProtocolFile("a.mjs", "import { b } from './b.mjs';\nexport const a = 1;\n"));
        QVERIFY(writeProtocolFile("b.mjs", "import { f } from './m.mjs';\nexport const b = 2;\n"));
        // Done on the fetched copies and before m.mjs is written, so the comparison at the end of
        // the test is with what was really stored.
        source.replace("OUTSIDE", outside.toUtf8());
        module.replace("OUTSIDE", outside);
        message.replace("OUTSIDE", outside);
        QVERIFY(writeProtocolFile("m.mjs", source));
        // The scripted protocol P and the plain Q in one file.
        const QByteArray file = "{\"protocols\":[{\"name\":\"P\",\"block\":[{\"use\":\"frame_header\",\"hex\":\"D5\"},"
                                "{\"use\":\"line\",\"name\":\"x\",\"data_type\":\"uint8_t\"}],\"scripts\":{"
                                "\"global_properties\":[\"g\"],\"import\":[\"" + module.toUtf8() + "\"],\"items\":["
                                "{\"use\":\"line\",\"name\":\"S\",\"function\":\"f\",\"args\":{\"from_frame_data\":[\"x\"]},"
                                "\"outputs\":[\"v\"]}]}},{\"name\":\"Q\",\"block\":[{\"use\":\"frame_header\",\"hex\":\"D6\"},"
                                "{\"use\":\"value\",\"name\":\"q\",\"data_type\":\"uint8_t\"}]}]}";
        QVERIFY(writeProtocolFile("scripted.json", file));

        QSettings().remove("CurrentProtocol");
        CustomizeProtocol::WidgetProtocolManager selector;
        selector.chooseProtocol("scripted");
        QCOMPARE(registeredNames(), (QStringList{"P", "Q"}));
        CustomizeProtocol::GeneralProtocol* scripted = selector.protocols("scripted").value(0);
        RecordingCharger recorder;
        QVERIFY(recorder.startRecording());
        recorder.appendData("before");

        // The capture has to be in place before generateGui(), as the failures of the set-up are
        // logged from there.
        Messages messages;
        scripted->generateGui();
        auto* data = static_cast<DataResourceItem*>(scripted->dataResource());
        QVERIFY(data);
        // The widget is made without a parent, so the unique_ptr is its owner and destroys it at
        // the end of the row.
        std::unique_ptr<DataWidgetBase> window(data->widgetFactory()->createWidget(data, nullptr));
        QCOMPARE(scripted->scripts().size(), runs ? 1 : 0);
        if (!runs)
            QCOMPARE(scripted->scriptEngine(), nullptr);

        // The line of the script's results (kept from earlier rows in the
        // layout), marked: the refreshes take the values it holds.
        const auto resultLine = [] {
            return static_cast<LineResourceItem*>(currentResource(ResourceType::Line, "P_script", "S_v"));
        };
        // No row can compute -1: f(x) would give 2 to 5. A line that still holds -1 at the end has
        // received no result in this row.
        if (resultLine())
            resultLine()->setData(ChartResourceItem::ValueColumn, -1.0);
        // Four frames of each: the window refreshes and a property is set
        // while they decode.
        QByteArray frames;
        // Gives D5 01 D6 EE, then D5 02 D6 EE and so on, 16 bytes in all.
        for (int x = 1; x <= 4; ++x)
            frames += QByteArray::fromHex("d5") + char(x) + QByteArray::fromHex("d6ee");
        // The pipeline runs on a pool thread with its own copy of the bytes, so that a slow script
        // holds up the decoding and not this thread.
        QFuture<void> decoding = QtConcurrent::run([frames] { runPipeline(frames); });
        // Uses the window and the script's property during the decoding. If either waited for the
        // running script, the window would stand still; a race between the threads would also show
        // here.
        while (!decoding.isFinished()) {
            window->updateData();
            scripted->setGlobalProperty("g", 1.0);
            QTest::qWait(5);
        }
        recorder.appendData("after");
        // One more refresh, since the last one in the loop may have come before the last frame.
        window->updateData();
        // Rows made on the decoding thread join the model in this one.
        QCoreApplication::sendPostedEvents();
        if (!message.isEmpty())
            QVERIFY2(messages.has(message), qPrintable(messages.all().left(3000)));
        else
            QVERIFY2(!messages.has("script"), qPrintable(messages.all().left(3000)));
        // The last frame of P carried 4 and must have been decoded even though its script failed
        // or was stopped.
        QCOMPARE(scripted->values().value("x"), QVariant(4));
        QCOMPARE(selector.protocols("scripted").value(1)->values().value("q"), QVariant(0xee));
        // The last frame's result, or nothing.
        QCOMPARE(resultLine() ? resultLine()->value() : -1.0, message.isEmpty() ? 5.0 : -1.0);
        QCOMPARE(registeredNames(), (QStringList{"P", "Q"}));

        QVERIFY(recorder.finishRecording());
        QCOMPARE(recorder.header().frameCount, qint64(2));
        QFile::remove(recorder.savedFileName());
        QCOMPARE(readFile(folder.filePath("m.mjs")), source);
    }

    // Any field of a protocol file given a value of another kind: refused
    // with "parse error: " and the cause, or loaded as far as the odd value
    // allows, and then a protocol that loads shows its window, composes its
    // frame and decodes it. The protocols chosen before go on decoding.
    void protocolFileFieldKinds()
    {
        using CustomizeProtocol::Json;
        QDir(ZPathLocal::kProtocol).removeRecursively();
        QVERIFY(QDir().mkpath(ZPathLocal::kProtocol));
        QVERIFY(writeProtocolFile("good.json", "{\"protocols\":[" + protocolText("Good", "A7", 2) + "]}"));
        // The items "pad" and "id" are imported by name in the description below, which so covers
        // fields that come from another file.
        QVERIFY(writeProtocolFile("lib.json", R"({"items":{"pad":{"use":"reserved","bytes":1},"id":{"data_type":"uint8_t"}}})"));
        // One read-write protocol that uses many kinds of item, with their optional fields written
        // out, so that the sweep below reaches them.
        const Json every = Json::parse(R"({"import":["lib.json"],"items":{"two":{"use":"reserved","bytes":2}},
            "protocols":[{"name":"Every","mode":"read_write","minimum_length":20,"block":[
              {"use":"frame_header","hex":"D1"},
              {"use":"frame_length","data_type":"uint16_t"},
              {"use":"reserved","bytes":1,"placeholder":"0x07"},
              {"import":"pad"},
              {"use":"value","name":"v","data_type":"int16_t/10[2]"},
              {"use":"line","name":"l","data_type":"float"},
              {"use":"flag","name":"f","bit_field":[{"name":"on","bits":1,"elements":["off","on=1"]},{"bits":7}]},
              {"use":"block_with_id","block_id":{"type":"integer_id","data_type":"uint8_t"},
               "block":[{"use":"value","name":"w","data_type":"uint8_t"}]},
              {"use":"group","block_count":{"data_type":"uint8_t"},"block_id":{"import":"id"},
               "block":[{"use":"value","name":"g","data_type":"uint16_t"},{"import":"two"}]},
              {"use":"hex_array","name":"h","length":{"data_type":"uint8_t"}},
              {"use":"frame_tail","check_type":"crc","bytes":2,"polynomial":"0x1021","initial_value":"0xFFFF",
               "final_xor":"0","reflect_input":false,"reflect_output":false}]}]})");
        // The paths are collected once from the intact document, so each change starts from the
        // same list and alters a single place.
        std::vector<std::string> pointers;
        collectPointers(every, "", &pointers);
        // Null, a number of 2^32, which is one more than an unsigned 32-bit integer holds, a text,
        // an empty object and a list within a list. A field that accepts one of these is met by
        // the others as a wrong kind.
        const QList<Json> kinds{Json(nullptr), Json(4294967296.0), Json("text"), Json::object(), Json::array({Json::array()})};

        QSettings().remove("CurrentProtocol");
        CustomizeProtocol::WidgetProtocolManager selector;
        selector.chooseProtocol("good");
        CustomizeProtocol::GeneralProtocol* good = selector.protocols("good").value(0);
        QVERIFY(good);
        {
            // As it stands, the file loads.
            QVERIFY(writeProtocolFile("every.json", QByteArray::fromStdString(every.dump())));
            Messages messages;
            selector.chooseProtocol("every");
            QVERIFY2(!messages.has("parse error"), qPrintable(messages.all()));
            QCOMPARE(registeredNames(), QStringList{"Every"});
        }
        int refused = 0;
        int loaded = 0;
        for (std::size_t p = 0; p < pointers.size(); ++p) {
            for (int k = 0; k < kinds.size(); ++k) {
                // A fresh copy each time, so that changes do not add up.
                Json changed = every;
                changed[Json::json_pointer(pointers[p])] = kinds.at(k);
                // Each variant gets its own file name, so that the selector meets every one as a
                // new choice.
                const QString name = QStringLiteral("kind_%1_%2").arg(p).arg(k);
                const QString what = QString::fromStdString(pointers[p] + " = " + kinds.at(k).dump());
                QVERIFY(writeProtocolFile(name + ".json", QByteArray::fromStdString(changed.dump())));
                // Goes back to the good file before the capture starts. A refusal has to leave
                // Good registered, and the messages of this step must not be taken for those of
                // the variant.
                selector.chooseProtocol("good");

                Messages messages;
                selector.chooseProtocol(name);
                if (messages.has("parse error: ")) {
                    ++refused;
                    QVERIFY2(selector.protocols(name).isEmpty(), qPrintable(what));
                    QVERIFY2(registeredNames() == QStringList{"Good"}, qPrintable(what));
                    continue;
                }
                ++loaded;
                for (CustomizeProtocol::GeneralProtocol* protocol : selector.protocols(name)) {
                    // Holds for variants with changed sizes as well: whatever loads must respect
                    // the limit on the layout of a frame.
                    QVERIFY2(protocol->length() <= CustomizeProtocol::kLargestFrameLayout, qPrintable(what));
                    auto* data = static_cast<DataResourceItem*>(protocol->dataResource());
                    // A variant may load without a data resource; it then has no window, but its
                    // frame is still composed and decoded.
                    std::unique_ptr<DataWidgetBase> window(
                        data ? data->widgetFactory()->createWidget(data, nullptr) : nullptr);
                    // Takes the frame made from the window's values once round: through the
                    // pipeline and back into the controls. The odd field thus passes through
                    // composing, decoding and showing.
                    const QByteArray composed = protocol->updateDataFromGui();
                    runPipeline(composed);
                    protocol->updateGuiForWrite(composed);
                    if (window)
                        window->updateData();
                }
            }
        }
        // If one outcome did not occur, its half of the loop would have checked nothing, and the
        // test would pass without meaning much.
        QVERIFY(refused > 0 && loaded > 0);
        selector.chooseProtocol("good");
        QCOMPARE(registeredNames(), QStringList{"Good"});
        // One frame of the good protocol. The count of 1 also shows that no frame composed by a
        // variant was credited to it.
        runPipeline(QByteArray::fromHex("a70102"));
        QCOMPARE(good->receivedFrameCount(), 1);
    }

    // The send snapshots of a protocol's window, stored with values of any
    // kind and size: the window opens with a panel for each, every value
    // within what its control takes, and when the window goes every
    // snapshot is still stored, the well-formed one as it was.
    void snapshotSettings_data()
    {
        QTest::addColumn<QVariantMap>("odd");   // key to value, for the snapshot "odd"
        QTest::addColumn<int>("extra");         // further snapshots
        QTest::addColumn<QString>("content");   // what the panel of "odd" holds
        // A list is what QSettings gives for a value with unquoted commas. The panel has to show
        // it as the text "a, b" and not lose it.
        QTest::newRow("values of the wrong kind")
            << QVariantMap{{"Content", QStringList{"a", "b"}}, {"Hex", "maybe"}, {"Peried", "fast"},
                           {"ShowDetails", QRect(1, 2, 3, 4)}}
            << 0 << "a, b";
        // Twenty nines are more than a 64-bit integer holds, so converting the period fails and
        // something within the control's range must take its place.
        QTest::newRow("numbers beyond the controls")
            << QVariantMap{{"Content", "0102"}, {"Peried", "99999999999999999999"}, {"Hex", -7}} << 0 << "0102";
        QTest::newRow("negative period") << QVariantMap{{"Content", "0102"}, {"Peried", -5}} << 0 << "0102";
        // The "-" tells the test not to compare the content, as binary bytes need not come back
        // from a text control unchanged.
        QTest::newRow("binary garbage")
            << QVariantMap{{"Content", noise(3000, 10)}, {"Peried", noise(20, 11)}} << 0 << "-";
        // Each line has 25 times two hex digits and a space, and a line break: 76 characters, and
        // 1520000 for the 20000 lines.
        QString big;
        for (int i = 0; i < 20000; ++i)
            big += QStringLiteral("%1 ").arg(i % 256, 2, 16, QLatin1Char('0')).repeated(25) + '\n';
        QTest::newRow("content of 1.5 MB") << QVariantMap{{"Content", big}, {"Peried", 5}} << 0 << big;
        QTest::newRow("five hundred snapshots") << QVariantMap{{"Content", "ab"}} << 500 << "ab";
    }
    void snapshotSettings()
    {
        QFETCH(QVariantMap, odd);
        QFETCH(int, extra);
        QFETCH(QString, content);
        QDir(ZPathLocal::kProtocol).removeRecursively();
        QVERIFY(QDir().mkpath(ZPathLocal::kProtocol));
        const QByteArray description = "{\"protocols\":[{\"name\":\"Snap\",\"mode\":\"read_write\",\"block\":["
                                       "{\"use\":\"frame_header\",\"hex\":\"5A\"},{\"use\":\"value\",\"name\":\"x\",\"data_type\":\"uint8_t\"}]}]}";
        QVERIFY(writeProtocolFile("snap.json", description));
        {
            // The block ends the life of this QSettings object, and with it the open group, before
            // the window reads the snapshots.
            QSettings settings;
            // Removes the snapshots of the row before; the counts of panels and groups below
            // depend on it.
            settings.remove("Snap");
            settings.beginGroup("Snap/Snapshoots");
            settings.setValue("keep/Content", "a1 b2");
            settings.setValue("keep/Hex", true);
            settings.setValue("keep/Peried", 250);
            settings.setValue("keep/ShowDetails", false);
            for (auto it = odd.cbegin(); it != odd.cend(); ++it)
                settings.setValue("odd/" + it.key(), it.value());
            for (int i = 0; i < extra; ++i)
                settings.setValue(QStringLiteral("more %1/Content").arg(i), QString::number(i));
        }
        const QVariant storedContent = QSettings().value("Snap/Snapshoots/odd/Content");

        CustomizeProtocol::WidgetProtocolManager selector;
        selector.chooseProtocol("snap");
        CustomizeProtocol::GeneralProtocol* protocol = selector.protocols("snap").value(0);
        QVERIFY(protocol);
        auto* data = static_cast<DataResourceItem*>(protocol->dataResource());
        QVERIFY(data);
        std::unique_ptr<DataWidgetBase> window(data->widgetFactory()->createWidget(data, nullptr));
        QList<::WidgetSingleSend*> panels = window->findChildren<::WidgetSingleSend*>();
        // The snapshots "keep" and "odd" and the extra ones; a snapshot with bad values still has
        // to get its panel.
        QCOMPARE(panels.size(), 2 + extra);
        for (::WidgetSingleSend* panel : panels) {
            const ::WidgetSingleSend::Data values = panel->data();
            // Whatever was stored, from a negative period to one of twenty digits, the control
            // must end up with a period within its range.
            QVERIFY2(values.period >= 1 && values.period <= 100000000, qPrintable(panel->name()));
            if (values.name == "keep") {
                QCOMPARE(values.content, QString("a1 b2"));
                QCOMPARE(values.period, 250);
                QCOMPARE(values.showDetails, false);
            } else if (values.name == "odd" && content != "-") {
                QCOMPARE(values.content, content);
            }
        }
        // Destroys the window on purpose here: the checks below are about what is left in the
        // settings once it is gone.
        window.reset();

        QSettings after;
        after.beginGroup("Snap/Snapshoots");
        // Closing the window must neither drop the snapshots it could not fully read nor add new
        // ones.
        QCOMPARE(after.childGroups().size(), 2 + extra);
        QCOMPARE(after.value("keep/Content").toString(), QString("a1 b2"));
        QCOMPARE(after.value("keep/Peried").toInt(), 250);
        QCOMPARE(after.value("keep/ShowDetails").toBool(), false);
        if (content != "-")
            QCOMPARE(after.value("odd/Content").toString(), content);
        else
            QVERIFY(after.contains("odd/Content") || storedContent.toString().isEmpty());
    }

    // A firmware image that is no image: each is refused with its reason,
    // by the check of every road an image comes by and by the update
    // itself, at once and without a byte sent; nothing waits on a file that
    // never ends.
    void firmwareImage_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("sha256");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << "empty" << "" << "The firmware file is empty";
        // The image is 4 GB, or 4294967296 bytes, one more than the largest unsigned 32-bit
        // number.
        QTest::newRow("larger than an update can announce") << "huge" << "" << "is larger than an update can carry";
        // 64 hex digits are the right form of a SHA-256, so it is the comparison that refuses this
        // one; the next row has a text that is not a hash at all.
        QTest::newRow("another image's hash")
            << "image" << QString(64, 'a') << "The firmware file does not match its published SHA-256";
        QTest::newRow("hash that is no hash") << "image" << "zz" << "The firmware file does not match its published SHA-256";
        QTest::newRow("named pipe") << "pipe" << "" << "The firmware file cannot be read";
        QTest::newRow("folder") << "folder" << "" << "The firmware file cannot be read";
        QTest::newRow("link to nothing") << "dangling" << "" << "The firmware file cannot be read";
        QTest::newRow("gone") << "gone" << "" << "The firmware file cannot be read";
    }
    // Makes the path in one of several ways and then asks twice: through checkImage() alone and
    // through startUpdate(). For "gone" nothing is made, so the path does not exist.
    void firmwareImage()
    {
        QFETCH(QString, kind);
        QFETCH(QString, sha256);
        QFETCH(QString, message);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.path() + "/fw_v1.2.3.bin";
        if (kind == "empty") {
            QVERIFY(writeFile(path, QByteArray()));
        } else if (kind == "huge") {
            QFile file(path);
            // Resizing sets the length without writing, so the 4 GB take no real space where the
            // file system supports sparse files.
            QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(Q_INT64_C(4) << 30)); // sparse
        } else if (kind == "image") {
            QVERIFY(writeFile(path, noise(3000, 12)));
        } else if (kind == "pipe") {
            // Opening this pipe for reading would wait for a writer that does not come, so the
            // test would hang if the image were opened without a look at its type.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == "folder") {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == "dangling") {
            QVERIFY(QFile::link(folder.path() + "/nothing.bin", path));
        }

        Messages messages;
        // An acceptable image would presumably give no reason; here the reason must contain the
        // text for this kind of damage.
        QVERIFY(FirmwareUpdater::checkImage(path, sha256).contains(message));
        FirmwareUpdater* updater = FirmwareUpdater::createInstance(this);
        // Has to be set before startUpdate(), which is to hold the image against it.
        updater->setExpectedSha256(sha256);
        const QString refused = updater->startUpdate(path);
        QVERIFY2(refused.startsWith("Firmware is not ready"), qPrintable(refused));
        // For paths that are no regular file the update is held to the general refusal above; the
        // exact reason was already checked with checkImage().
        if (kind != "pipe" && kind != "folder" && kind != "dangling" && kind != "gone")
            QVERIFY2(refused.contains(message), qPrintable(refused));
        QVERIFY(!updater->isUpdating());
    }

private:
    // A layout saved by the program: three windows, three line containers,
    // resources of every kind.
    static QByteArray goodLayout()
    {
        // Lets the program write the file itself, so the rows damage a layout in the real format
        // and follow it when it changes.
        const QString file = TestEnvironment::instance()->tempDir() + "/good_layout.ini";
        // Without an old file the manager loads its default of one window and one line container,
        // on which the counts below build.
        QFile::remove(file);
        {
            ModelManager manager(file, kAllTypes);
            manager.load();
            WindowModel* windows = manager.windowModel();
            // The default window, one made from it and one from nothing give three; the two line
            // containers appended below also make three with the default one.
            windows->addNew(windows->item(windows->windowNames().first()));
            windows->addNew(nullptr);
            manager.containerModels().value(ResourceType::Line)->appendNewItem(nullptr);
            manager.containerModels().value(ResourceType::Line)->appendNewItem(nullptr);
            for (ResourceType type : kAllTypes) {
                // The second name contains a comma and a semicolon, the characters that separate
                // fields and rows in the saved tables, so the layout also shows that such names
                // survive.
                for (const char* name : {"pos_x(m)", "a,b;c%d", "vel_y(m/s)"})
                    manager.getResourceItem(type, QStringLiteral("Zolta_Pellaron_Node_Frame2"), name);
            }
            manager.tryActivateResource();
            // Saved explicitly, and the manager is gone before the file is read.
            manager.save();
        }
        return readFile(file);
    }

    // Owned by the test object through its parent; null until initTestCase() has run.
    LoopbackHttpServer* server_ = nullptr;
};

// The include below brings in the meta-object code, which the compiler needs here because the
// class with Q_OBJECT is defined in a .cpp file.
ZTEST_MAIN(TestCorruptInputs)
#include "tst_corruptinputs.moc"
