// The protocol file selector as a user meets it: the files it lists, the
// question about an empty folder, imports read once and kept inside the
// folder, the items library merged file by file, what a choice switches
// (decoders, layout, remembered name), files refused without a trace, and
// the remembered file decoding at the next start.
#include "../products/pellaron/protocols/uwbtestsupport.h"
#include "testenvironment.h"

#include "ModelView/Model/Resource/baseresourcemodel.h"
#include "ModelView/Model/Resource/dataresourceitem.h"
#include "ModelView/Model/modelmanager.h"
#include "ModelView/View/modelviewmanager.h"
#include "ModelView/View/modelviewmanagers.h"
#include "common/zmakerinfo.h"
#include "common/zpathlocal.h"
#include "common/zthreadmanager.h"
#include "customize_protocol/generalprotocol.h"
#include "customize_protocol/itemslib.h"
#include "customize_protocol/widgetprotocolmanager.h"
#include "device_link/protocol/protocoldataprocessor.h"
#include "device_link/protocol/protocolframeextraction.h"

#include <QComboBox>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QSettings>
#include <QtTest>

#include <memory>

using namespace CustomizeProtocol;

namespace {

// Collects the URLs that recordOpen() is handed, in call order. The list is shared by the whole
// test program, so init() empties it before each test, and a test that checks twice clears it in
// between.
QStringList opened;
bool recordOpen(const QString& url)
{
    opened << url;
    return true;
}

// Empties the protocol folder by removing its entries one by one, so the folder itself stays in
// place.
void clearFolder()
{
    QDir dir(ZPathLocal::kProtocol);
    // QDir::System is needed because Qt lists broken symbolic links only with it. A link.json
    // whose target was deleted would otherwise stay behind for the next test.
    for (const QFileInfo& info : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
        // isDir() follows links, so without the isSymLink() check a link to a folder would have
        // the contents of its target deleted. A link goes to QFile::remove(), which removes only
        // the link.
        if (info.isDir() && !info.isSymLink())
            QDir(info.filePath()).removeRecursively();
        else
            QFile::remove(info.filePath());
    }
}

// Creates or replaces a file in the protocol folder; the content reaches the disk when the QFile
// closes at the end of the function. A failing QVERIFY leaves only this helper: the test is marked
// failed but its next lines still run.
void writeFile(const QString& name, const QByteArray& content)
{
    QFile file(QDir(ZPathLocal::kProtocol).filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

QStringList comboTexts(const WidgetProtocolManager& selector)
{
    QStringList texts;
    for (int i = 0; i < selector.comboBox()->count(); ++i)
        texts << selector.comboBox()->itemText(i);
    return texts;
}

// Keeps the order of the list, so comparisons with the result check the loading order as well as
// the contents.
QStringList names(const QList<GeneralProtocol*>& protocols)
{
    QStringList out;
    for (GeneralProtocol* protocol : protocols)
        out << protocol->name();
    return out;
}

// Log lines without their time prefix.
QStringList untimed(QStringList lines)
{
    // The list was passed by value, so it is edited in place. The pattern is anchored to the start
    // and removes one bracket pair at most, which leaves a later one such as
    // "[json.exception.parse_error.101]" in the text.
    for (QString& line : lines)
        line.remove(QRegularExpression("^\\[[^\\]]*\\] "));
    return lines;
}

// The one critical line of the log, or all of them joined when there is not
// exactly one (which no expected text matches).
QString onlyError(const LogCapture& log)
{
    const QStringList errors = log.lines(QtCriticalMsg);
    return errors.size() == 1 ? errors.first() : "errors: " + errors.join(" | ");
}

// Reads the static list of ProtocolBase, so the result covers every decoder registered for reading
// at that moment, from whichever selector or device, in list order.
QStringList registeredNames()
{
    QStringList out;
    for (ProtocolBase* protocol : ProtocolBase::allUsedProtocols())
        out << protocol->name();
    return out;
}

// A protocol description with a header and n reserved bytes.
QByteArray protocolText(const QString& name, const QString& header, int reserved, const QString& mode = "read")
{
    // The first arg() call fills %1 and %2 in one step, the next fills the lowest marker left, %3,
    // and the last fills %4. The frame length is the header bytes plus the reserved ones: header
    // "51" with 3 reserved bytes makes 4.
    return QStringLiteral(R"({"name":"%1","mode":"%4","block":[{"use":"frame_header","hex":"%2"},
                              {"use":"reserved","bytes":%3}]})")
        .arg(name, header)
        .arg(reserved)
        .arg(mode)
        .toUtf8();
}

// Wraps descriptions into one file text. extra is a run of object members without outer braces,
// such as "import":["b.json"], and is placed before "protocols" with a comma only when it is not
// empty.
QByteArray fileWith(const QList<QByteArray>& protocols, const QByteArray& extra = QByteArray())
{
    QByteArray text = "{" + extra + (extra.isEmpty() ? "" : ",") + "\"protocols\":[";
    for (int i = 0; i < protocols.size(); ++i)
        text += (i ? "," : "") + protocols.at(i);
    return text + "]}";
}

// A built-in decoder of a connected device, reading before a file is chosen.
class DeviceDecoder : public ProtocolBase
{
public:
    DeviceDecoder()
        : ProtocolBase("Device")
    {
        header_ = QByteArray("\x7E", 1);
        length_ = 4;
    }
    // Withdraws while the object is still whole, so that the static list read by registeredNames()
    // is not left with a pointer to a destroyed decoder.
    ~DeviceDecoder() override { withdrawFromReading(); }
    void handleData(const QByteArray&) override {}
};

} // namespace

// Qt Test calls the private slots in the order they are declared, with init() before each test and
// each data row; a slot ending in _data supplies the rows of its namesake. The singletons made in
// initTestCase() live through the whole run, while the folder, the remembered name and the
// recorded URLs start afresh for each test.
class TestWidgetProtocolManager : public QObject
{
    Q_OBJECT

    int questions_ = 0;
    // What the replaced question returns: true for Yes, false for No. init() resets the counter
    // but not this value, so a test that depends on the answer sets it first.
    bool answer_ = false;

private slots:
    void initTestCase()
    {
        ZPathLocal::init();
        ZThreadManager::createInstance(); // made, not started: the test runs the passes itself
        ProtocolFrameExtraction::createInstance(nullptr);
        ModelViewManagers::createInstance(nullptr);
        setUrlOpener(&recordOpen);
        // Replaces the question about an empty folder with a counter, so no dialog waits for a
        // click. The function captures this and therefore must be taken out again before the test
        // object goes away.
        WidgetProtocolManager::emptyFolderQuestion_ = [this](QWidget*) {
            ++questions_;
            return answer_;
        };
    }
    void cleanupTestCase()
    {
        WidgetProtocolManager::emptyFolderQuestion_ = nullptr;
        // The singletons go in the reverse of the order they were made in, with the thread manager
        // last.
        delete ModelViewManagers::me;
        delete ProtocolFrameExtraction::me;
        delete ProtocolDataProcessor::me;
        delete ZThreadManager::me;
    }
    void init()
    {
        clearFolder();
        // A selector loads the remembered file in its constructor, so the name has to be removed
        // before a test creates one; otherwise the choice of an earlier test or row would be
        // looked up again.
        QSettings().remove("CurrentProtocol");
        opened.clear();
        questions_ = 0;
    }

    // Of the six entries made here, three are listed: the text file, the folder and the link are
    // left out. Names end at the first dot, so c.d.json shows as "c", and capitals sort before
    // small letters, which puts "B" ahead of "a".
    void listsDescriptionFilesByName()
    {
        writeFile("a.json", "{}");
        writeFile("B.json", "{}");
        writeFile("c.d.json", "{}");
        writeFile("notes.txt", "{}");
        QDir(ZPathLocal::kProtocol).mkdir("folder.json");
        QFile::link(QDir(ZPathLocal::kProtocol).filePath("a.json"), QDir(ZPathLocal::kProtocol).filePath("link.json"));
        WidgetProtocolManager selector;
        QCOMPARE(comboTexts(selector), (QStringList{"B", "a", "c"}));
        QCOMPARE(selector.comboBox()->currentIndex(), -1); // nothing remembered, nothing chosen

        LogCapture log;
        selector.chooseProtocol("c"); // reads c.json, which is not there
        const QString error = onlyError(log);
        QVERIFY2(error.contains("parse error: c.json is not found in the protocol folder " + ZPathLocal::kProtocol),
                 qPrintable(error));
        QVERIFY(!QSettings().contains("CurrentProtocol"));

        // A rescan keeps the name shown while it is listed.
        selector.comboBox()->setCurrentIndex(0);
        // "0" sorts in front of "B" and moves it from index 0 to 1. The check below thus shows
        // that the selection follows the name and not the position.
        writeFile("0.json", "{}");
        QEvent enter(QEvent::Enter);
        // sendEvent() delivers the event before it returns, so the rescan caused by the mouse
        // entering is finished when the list is compared.
        QApplication::sendEvent(&selector, &enter);
        QCOMPARE(comboTexts(selector), (QStringList{"0", "B", "a", "c"}));
        QCOMPARE(selector.comboBox()->currentText(), QString("B"));
        // With the shown name gone from the folder the selection becomes empty; it does not slide
        // to a neighbour.
        QFile::remove(QDir(ZPathLocal::kProtocol).filePath("B.json"));
        selector.scanLocalProtocol();
        QCOMPARE(selector.comboBox()->currentIndex(), -1);
    }

    void emptyFolderAsksForExamples()
    {
        answer_ = true;
        WidgetProtocolManager selector;
        QTest::qWait(1500);
        QCOMPARE(questions_, 0); // asked 2000 ms after the scan
        // The wait above used up 1500 ms, so the question is due about 500 ms from here and the
        // 2000 ms limit leaves room for a slow machine.
        QTRY_COMPARE_WITH_TIMEOUT(questions_, 1, 2000);
        // After a Yes the examples page is opened first and the protocol folder second. The
        // question is counted before it is answered, but the waiting loop compares only after the
        // timer's handler has returned, so both entries are there by now.
        QCOMPARE(opened, (QStringList{ZMakerInfo::kProtocolExamplesPage, ZPathLocal::kProtocol}));

        // Every scan of the empty folder asks again; No opens nothing.
        answer_ = false;
        opened.clear();
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(&selector, &enter);
        QTRY_COMPARE_WITH_TIMEOUT(questions_, 2, 3000);
        QVERIFY(opened.isEmpty());

        // A folder with a file asks nothing.
        writeFile("x.json", "{}");
        selector.scanLocalProtocol();
        // Waits past the 2000 ms delay, since a question wrongly scheduled by the scan would show
        // up only then.
        QTest::qWait(2300);
        QCOMPARE(questions_, 2);
    }

    // A file imported along two ways is read once, and before the files
    // that import it.
    void importsAreReadOnceAndFirst()
    {
        writeFile("one.json", fileWith({protocolText("One", "01", 1)}, R"("import":["two.json","three.json"])"));
        writeFile("two.json", fileWith({protocolText("Two", "02", 2)}, R"("import":["common.json"])"));
        // The leading "./" spells the same file differently, so the test also shows that files are
        // recognised by where they are and not by the text of the import.
        writeFile("three.json", fileWith({protocolText("Three", "03", 2)}, R"("import":["./common.json"])"));
        writeFile("common.json", fileWith({protocolText("Common", "04", 2)}));
        WidgetProtocolManager selector;
        QList<GeneralProtocol*> loaded;
        QVERIFY(selector.loadProtocol("one.json", &loaded));
        // one.json starts two.json, which reads common.json first: Common, Two. Then three.json
        // finds common.json already read and adds only Three, and One comes last because a file's
        // own protocols follow its imports.
        QCOMPARE(names(loaded), (QStringList{"Common", "Two", "Three", "One"}));
        QVERIFY(!selector.loadProtocol("./one.json", &loaded)); // the same file, read already
        // Protocols loaded straight into a caller's list are deleted by the caller. The choice
        // below builds its own four objects and does not depend on these.
        qDeleteAll(loaded);

        selector.chooseProtocol("one");
        QCOMPARE(names(selector.protocols("one")), (QStringList{"Common", "Two", "Three", "One"}));
        QCOMPARE(registeredNames(), (QStringList{"Common", "Two", "Three", "One"}));
    }

    // An import that leads back to a file still being read is skipped, each
    // file being read once, and the warning names the files.
    void importCyclesAreReadOnceAndNamed_data()
    {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<QByteArray>("c");
        QTest::addColumn<QStringList>("protocols");
        QTest::addColumn<QString>("warning");
        // Fills b.json or c.json in rows that do not need them for a cycle. Where such a file is
        // not imported, Plain must not appear in the result.
        const QByteArray plain = fileWith({protocolText("Plain", "05", 1)});
        QTest::newRow("itself") << QByteArray(R"({"import":["a.json"]})") << plain << plain << QStringList{"A"}
                                << "a.json imports itself; the import is skipped";
        QTest::newRow("itself under another name")
            << QByteArray(R"({"import":["b.json","./a.json"]})") << plain << plain << QStringList{"Plain", "A"}
            << "a.json imports itself; the import is skipped";
        // While a.json waits for its import, b.json is read and asks for a.json again. That import
        // is skipped, B is added, and then a.json finishes with A.
        QTest::newRow("two files") << QByteArray(R"({"import":["b.json"]})")
                                   << fileWith({protocolText("B", "07", 1)}, R"("import":["a.json"])") << plain
                                   << QStringList{"B", "A"}
                                   << "import cycle: a.json imports b.json, which imports a.json; each file is read once";
        // The cycle runs between b.json and c.json only. The warning therefore starts at b.json
        // and leaves out a.json, although a.json is the chosen file. b.json has no protocols of
        // its own and adds nothing to the result.
        QTest::newRow("three files, below the chosen one")
            << QByteArray(R"({"import":["b.json"]})") << QByteArray(R"({"import":["c.json"]})")
            << fileWith({protocolText("C", "08", 1)}, R"("import":["b.json"])") << QStringList{"C", "A"}
            << "import cycle: b.json imports c.json, which imports b.json; each file is read once";
    }
    void importCyclesAreReadOnceAndNamed()
    {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(QByteArray, c);
        // mid() cuts the outer braces off, turning {"import":["b.json"]} into the bare member that
        // fileWith() expects as extra. The columns b and c are written as whole files.
        writeFile("a.json", fileWith({protocolText("A", "06", 1)}, a.mid(1, a.size() - 2)));
        writeFile("b.json", b);
        writeFile("c.json", c);
        WidgetProtocolManager selector;
        LogCapture log;
        selector.chooseProtocol("a");
        QFETCH(QString, warning);
        // filter() keeps the warnings that contain "import", so an unrelated warning does not
        // disturb the comparison while a second import warning would fail it.
        QCOMPARE(untimed(log.lines(QtWarningMsg)).filter("import"), QStringList{warning});
        QVERIFY(log.lines(QtCriticalMsg).isEmpty());
        QFETCH(QStringList, protocols);
        QCOMPARE(names(selector.protocols("a")), protocols);
    }

    // An import of no file refuses the whole choice, naming both files.
    void missingImportIsNamed()
    {
        writeFile("a.json", fileWith({protocolText("A", "06", 1)}, R"("import":["b.json"])"));
        writeFile("b.json", R"({"import":["gone.json"]})");
        WidgetProtocolManager selector;
        LogCapture log;
        selector.chooseProtocol("a");
        // The message blames b.json, the file that holds the bad import, and not a.json, which was
        // chosen. Protocol A is valid by itself and is still refused with the rest.
        QCOMPARE(untimed(log.lines(QtCriticalMsg)),
                 QStringList{"parse error: b.json: the imported file gone.json is not found in the protocol folder "
                             + ZPathLocal::kProtocol});
        QVERIFY(selector.protocols("a").isEmpty());
        QVERIFY(!registeredNames().contains("A"));
        QVERIFY(!QSettings().contains("CurrentProtocol"));
    }

    void importsStayInsideTheFolder_data()
    {
        QTest::addColumn<QString>("import");
        QTest::addColumn<QString>("message");
        QTest::newRow("parent folder") << "../outside.json" << "parse error: main.json: ../outside.json lies outside the protocol folder";
        // The test replaces "@" with the full path of the outside file, which is known only at run
        // time; for the same reason the expected message leaves the path out.
        QTest::newRow("absolute path") << "@" << "lies outside the protocol folder";
        // The name out.json lies in the folder and only its target does not, so a check of the
        // written path alone would let this row through.
        QTest::newRow("link to outside") << "out.json" << "parse error: main.json: out.json lies outside the protocol folder";
        QTest::newRow("missing inside") << "sub/missing.json"
                                        << "parse error: main.json: the imported file sub/missing.json is not found";
    }
    void importsStayInsideTheFolder()
    {
        QFETCH(QString, import);
        const QString outside = ZPathLocal::kUserData + "/outside.json";
        {
            QFile file(outside);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The outside file is a valid description, so its place is the only reason to refuse
            // it. The enclosing block closes the file, and so writes it out, before the selector
            // reads it.
            file.write(fileWith({protocolText("Outside", "03", 1)}));
        }
        QFile::link(outside, QDir(ZPathLocal::kProtocol).filePath("out.json"));
        if (import == "@")
            import = outside;
        writeFile("main.json", fileWith({protocolText("Main", "04", 1)}, "\"import\":[\"" + import.toUtf8() + "\"]"));
        WidgetProtocolManager selector;
        LogCapture log;
        selector.chooseProtocol("main");
        const QString error = onlyError(log);
        QFETCH(QString, message);
        QVERIFY2(error.contains(message), qPrintable(error));
        QVERIFY(selector.protocols("main").isEmpty());
        QVERIFY(!registeredNames().contains("Outside"));
    }

    void itemsLibraryMergesFileByFile()
    {
        writeFile("lib.json", R"({"items":{"pad":{"use":"reserved","bytes":2},"gone":{"use":"reserved","bytes":1},
                                           "head":{"use":"frame_header","hex":"AA"}}})");
        // The library gives pad 2 bytes and this file changes only "bytes" to 3, keeping "use"
        // from the library. The frame is then 1 header byte plus 3 reserved ones, the length 4
        // checked below.
        writeFile("uses.json", fileWith({R"({"name":"Uses","block":[{"import":"head"},{"import":"pad"}]})"},
                                        R"("import":["lib.json"],"items":{"pad":{"bytes":3}})"));
        // A null removes the library entry for this file, so using "gone" afterwards fails as if
        // it had not been defined.
        writeFile("drops.json", fileWith({R"({"name":"Drops","block":[{"import":"head"},{"import":"gone"}]})"},
                                         R"("import":["lib.json"],"items":{"gone":null})"));
        // Imports no library. Its "head" must be unknown even though lib.json was read for the two
        // choices before, because items reach only the files that import them.
        writeFile("nolib.json", fileWith({R"({"name":"NoLib","block":[{"import":"head"}]})"}));
        WidgetProtocolManager selector;
        selector.chooseProtocol("uses");
        QCOMPARE(selector.protocols("uses").size(), 1);
        QCOMPARE(selector.protocols("uses").first()->length(), 4); // the entry merged member by member
        LogCapture log;
        selector.chooseProtocol("drops");
        selector.chooseProtocol("nolib");
        QCOMPARE(untimed(log.lines(QtCriticalMsg)),
                 (QStringList{R"(parse error: drops.json: gone do not exist in items lib in {"import":"gone"})",
                              R"(parse error: nolib.json: head do not exist in items lib in {"import":"head"})"}));
    }

    void choosingSwitchesDecodersAndLayout()
    {
        writeFile("mixed.json", fileWith({protocolText("Reader", "51", 3), protocolText("Writer", "52", 1, "write"),
                                          protocolText("Both", "53", 2, "read_write")}));
        writeFile("empty.json", R"({"items":{}})");
        // Declared before the selector and so destroyed after it, which keeps the device alive
        // through everything the selector does.
        DeviceDecoder device;
        device.setIsUsingForRead(true);
        WidgetProtocolManager selector;
        LogCapture log;
        selector.chooseProtocol("mixed");
        // The choice takes the device out of reading, although the object still exists, and
        // registers only the protocols that read. Writer is loaded but stays out of this list.
        QCOMPARE(registeredNames(), (QStringList{"Reader", "Both"}));
        QCOMPARE(QSettings().value("CurrentProtocol").toString(), QString("mixed"));
        QCOMPARE(ModelViewManagers::me->currentName(), QString("mixed"));
        ModelViewManager* pair = ModelViewManagers::me->currentManager();
        QCOMPARE(pair->fileName(), ZPathLocal::kModels + "/mixed.ini");
        QCOMPARE(pair->modelManager()->resourceTypes(), QList<ResourceType>{ResourceType::Data});
        // The minimum length is the one header byte plus the reserved bytes: 1 + 3 = 4, 1 + 1 = 2
        // and 1 + 2 = 3.
        QCOMPARE(untimed(log.lines(QtInfoMsg, "Protocol loaded")),
                 (QStringList{"Protocol loaded, name: Reader, mode: read, minimum length: 4",
                              "Protocol loaded, name: Writer, mode: write, minimum length: 2",
                              "Protocol loaded, name: Both, mode: read_write, minimum length: 3"}));
        // The protocols that write have their window from the start.
        const QList<GeneralProtocol*> protocols = selector.protocols("mixed");
        QVERIFY(!protocols.at(0)->dataResource());
        QVERIFY(protocols.at(1)->dataResource());
        QVERIFY(protocols.at(2)->dataResource());
        // The row in the data table is named after the protocol with "data" appended, and it must
        // be the very object the protocol holds.
        QCOMPARE(pair->modelManager()->resourceModels().value(ResourceType::Data)->findItem("Writerdata"),
                 static_cast<BaseItem*>(protocols.at(1)->dataResource()));

        // Again: the same protocols, no new layout; a file without protocols
        // takes every decoder out of reading and shows its own layout.
        selector.chooseProtocol("mixed");
        // The lists hold pointers, so equality means the same objects and not merely protocols
        // with equal names.
        QCOMPARE(selector.protocols("mixed"), protocols);
        QCOMPARE(ModelViewManagers::me->currentManager(), pair);
        selector.chooseProtocol("empty");
        QVERIFY(registeredNames().isEmpty());
        QCOMPARE(ModelViewManagers::me->currentName(), QString("empty"));

        // A file chosen again is not read again.
        writeFile("mixed.json", "broken");
        selector.chooseProtocol("mixed");
        QCOMPARE(registeredNames(), (QStringList{"Reader", "Both"}));
        QVERIFY(log.lines(QtCriticalMsg).isEmpty());
    }

    void refusedFilesChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::newRow("not JSON") << QByteArray("{\"protocols\":[") << "parse error: bad.json: [json.exception.parse_error.101]";
        // The mode is compared with regard to case: "read" is accepted elsewhere in these tests,
        // "READ" is not.
        QTest::newRow("mode")
            << fileWith({protocolText("Bad", "61", 1, "READ")}) << "parse error: bad.json: only support Read|Write|ReadWrite,current is READ";
        QTest::newRow("minimum length")
            << fileWith({R"({"name":"Bad","minimum_length":9,"block":[{"use":"frame_header","hex":"61"}]})"})
            << "parse error: bad.json: length calculated by items is 1,not equal to 9";
        QTest::newRow("unknown data type")
            << fileWith({R"({"name":"Bad","block":[{"use":"frame_header","hex":"61"},{"use":"frame_length","data_type":"word"}]})"})
            << "parse error: bad.json: data type word is not supported";
        QTest::newRow("no header") << fileWith({R"({"name":"Bad","block":[{"use":"reserved","bytes":2}]})"})
                                   << "parse error: bad.json: protocol Bad has no frame_header, its frames cannot be found";
        QTest::newRow("unknown check")
            << fileWith({R"({"name":"Bad","block":[{"use":"frame_header","hex":"61"},{"use":"frame_tail","check_type":"xor"}]})"})
            << R"(parse error: bad.json: check_type xor is not supported in {"use":"frame_tail","check_type":"xor"})";
        // One header byte, one byte for the length field and 254 reserved bytes make 256, one more
        // than a uint8_t can hold.
        QTest::newRow("length field too narrow")
            << fileWith({R"({"name":"Bad","block":[{"use":"frame_header","hex":"61"},{"use":"frame_length","data_type":"uint8_t"},
                           {"use":"reserved","bytes":254}]})"})
            << "parse error: bad.json: frame_length of type uint8_t cannot hold the frame length 256";
        QTest::newRow("two headers")
            << fileWith({R"({"name":"Bad","block":[{"use":"frame_header","hex":"61"},{"use":"frame_header","hex":"62"}]})"})
            << R"(parse error: bad.json: frameHeader already existed in {"use":"frame_header","hex":"62"})";
        // The first protocol is valid and is parsed before the second fails. Nothing of it may
        // remain, neither a decoder nor a log line, so a file is taken over as a whole or not at
        // all.
        QTest::newRow("second protocol bad")
            << fileWith({protocolText("Fine", "63", 1),
                         R"({"name":"Bad","block":[{"use":"value","name":"v","data_type":"uint8_t[n]"}]})"})
            << "parse error: bad.json: arrayLength n in uint8_t[n] is illegal";
        // The message must show the library entry itself, with its members in the order they were
        // written, and not the short {"import":"tail"} from the block.
        QTest::newRow("library item shown as written")
            << fileWith({R"({"name":"Bad","block":[{"use":"frame_header","hex":"61"},{"import":"tail"}]})"},
                        R"("items":{"tail":{"use":"frame_tail","check_type":"crc","bytes":3,"polynomial":"7",)"
                        R"("initial_value":"0","final_xor":"0","reflect_input":false,"reflect_output":false}})")
            << R"(parse error: bad.json: crc of bytes 3 is not supported, only 1, 2, 4 or 8 in {"use":"frame_tail",)"
               R"("check_type":"crc","bytes":3,"polynomial":"7","initial_value":"0","final_xor":"0",)"
               R"("reflect_input":false,"reflect_output":false})";
        QTest::newRow("missing name") << fileWith({R"({"block":[]})"})
                                      << "parse error: bad.json: [json.exception.out_of_range.403] key 'name' not found";
        // Valid JSON of another shape than a description file.
        QTest::newRow("list of protocols") << "[" + protocolText("Bad", "61", 1) + "]"
                                           << R"(parse error: bad.json: the file is a JSON array, not an object)";
        QTest::newRow("number") << QByteArray("42") << "parse error: bad.json: the file is a JSON number, not an object";
        QTest::newRow("protocols as an object")
            << QByteArray(R"({"protocols":{"Bad":{"name":"Bad"}}})")
            << R"(parse error: bad.json: "protocols" is a JSON object, not a list of protocol descriptions)";
        // A null is refused, whereas a file that leaves out "protocols" altogether, like
        // empty.json in the previous test, loads without an error.
        QTest::newRow("protocols as null")
            << QByteArray(R"({"protocols":null})") << R"(parse error: bad.json: "protocols" is a JSON null, not a list)";
        QTest::newRow("import as a text")
            << fileWith({protocolText("Bad", "61", 1)}, R"("import":"good.json")")
            << R"(parse error: bad.json: "import" is a JSON string, not a list of file names)";
        // good.json exists and is listed first, but the number after it still refuses the whole
        // file.
        QTest::newRow("import of a number")
            << QByteArray(R"({"import":["good.json",5]})") << R"(parse error: bad.json: "import" lists a JSON number where a file name belongs)";
        QTest::newRow("items as a list")
            << fileWith({protocolText("Bad", "61", 1)}, R"("items":[{"use":"reserved","bytes":1}])")
            << R"(parse error: bad.json: "items" is a JSON array, not an object of item descriptions)";
    }
    void refusedFilesChangeNothing()
    {
        writeFile("good.json", fileWith({protocolText("Good", "70", 2)}));
        QFETCH(QByteArray, content);
        writeFile("bad.json", content);
        WidgetProtocolManager selector;
        selector.chooseProtocol("good");
        GeneralProtocol* good = selector.protocols("good").first();
        BaseResourceModel* dataTable =
            ModelViewManagers::me->currentManager()->modelManager()->resourceModels().value(ResourceType::Data);
        // Counted after the good file is in place, so a row left behind by the refused file would
        // show as a difference.
        const int dataRows = dataTable->items().size();

        // Capturing starts only now, which keeps the "Protocol loaded" line of good.json out of
        // the check that the refused file logs none.
        LogCapture log;
        selector.chooseProtocol("bad");
        const QString error = onlyError(log);
        QFETCH(QString, message);
        QVERIFY2(error.contains(message), qPrintable(error));
        QVERIFY(error.contains("] parse error: "));
        QCOMPARE(registeredNames(), QStringList{"Good"});
        QCOMPARE(QSettings().value("CurrentProtocol").toString(), QString("good"));
        QCOMPARE(ModelViewManagers::me->currentName(), QString("good"));
        QVERIFY(selector.protocols("bad").isEmpty());
        QCOMPARE(dataTable->items().size(), dataRows);
        QVERIFY(log.lines(QtInfoMsg, "Protocol loaded").isEmpty());

        // The previous protocols go on decoding.
        ProtocolFrameExtraction::me->appendNewData(QByteArray::fromHex("70aabb"));
        ProtocolFrameExtraction::me->handleData();
        ProtocolDataProcessor::me->handleData();
        QCOMPARE(good->receivedFrameCount(), 1);
    }

    void rememberedFileDecodesAtTheNextStart()
    {
        writeFile("live.json", fileWith({protocolText("Live", "A55A", 3)}));
        {
            // The block ends the first selector, and its protocols with it, while the remembered
            // name stays in QSettings for the next one.
            WidgetProtocolManager first;
            first.chooseProtocol("live");
        }
        QVERIFY(registeredNames().isEmpty()); // gone with the selector
        WidgetProtocolManager selector; // the next start
        QCOMPARE(selector.comboBox()->currentText(), QString("live"));
        QCOMPARE(registeredNames(), QStringList{"Live"});
        QCOMPARE(ModelViewManagers::me->currentName(), QString("live"));
        // A frame is the header a5 5a and 3 more bytes. The leading 00 is skipped, a55a010203 is
        // the first frame, and a55a0405 is one byte short until 06 arrives with the next call. The
        // ff after it starts no frame, so the count is 2.
        ProtocolFrameExtraction::me->appendNewData(QByteArray::fromHex("00a55a010203a55a0405"));
        ProtocolFrameExtraction::me->handleData();
        ProtocolFrameExtraction::me->appendNewData(QByteArray::fromHex("06ff"));
        ProtocolFrameExtraction::me->handleData();
        ProtocolDataProcessor::me->handleData();
        GeneralProtocol* live = selector.protocols("live").first();
        QCOMPARE(live->receivedFrameCount(), 2);
        // Live only reads, so unlike a protocol that writes it has no data window from the start;
        // it has one after its frames were processed.
        QVERIFY(live->dataResource());

        // A remembered file that is no description file is refused at the
        // start, by name; what was reading goes on, the choice stays.
        writeFile("list.json", "[" + protocolText("Listed", "A6", 1) + "]");
        // Set directly, because chooseProtocol() does not remember a file it refuses.
        QSettings().setValue("CurrentProtocol", "list");
        {
            DeviceDecoder device;
            device.setIsUsingForRead(true);
            LogCapture log;
            WidgetProtocolManager refused;
            QCOMPARE(untimed(log.lines(QtCriticalMsg)),
                     QStringList{"parse error: list.json: the file is a JSON array, not an object with \"import\", "
                                 "\"items\" and \"protocols\""});
            // Live is still here because its selector is alive, and Device follows as the later
            // registration. The refused start has removed neither.
            QCOMPARE(registeredNames(), (QStringList{"Live", "Device"}));
            QCOMPARE(ModelViewManagers::me->currentName(), QString("live"));
            QCOMPARE(QSettings().value("CurrentProtocol").toString(), QString("list"));
        }
        // The remembered name is still "list" at this point, so deleting this file is what leaves
        // the last selector with a name that has no file.
        QFile::remove(QDir(ZPathLocal::kProtocol).filePath("list.json"));

        // A remembered file that is gone loads nothing.
        QFile::remove(QDir(ZPathLocal::kProtocol).filePath("live.json"));
        // Keeps the folder from being empty, so the last selector has something to list and no
        // reason to ask about examples.
        writeFile("other.json", "{}");
        WidgetProtocolManager later;
        QCOMPARE(later.comboBox()->currentIndex(), -1);
        QVERIFY(later.protocols("live").isEmpty());
    }
};

// The moc include below is needed because a class with Q_OBJECT is defined in this .cpp file;
// without it the generated meta-object code would not be linked in.
ZTEST_MAIN(TestWidgetProtocolManager)
#include "tst_widgetprotocolmanager.moc"
