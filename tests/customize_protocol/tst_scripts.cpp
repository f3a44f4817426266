// The scripts of a customized protocol: JavaScript functions run once per
// decoded frame with the frame's values, the numbers typed for them and the
// protocol's global properties, whose results become line, attitude and
// position resources owned by "<protocol>_script". Their set-up with its
// panes and modules, the failures it reports, and what a script may not do:
// publish an error as values, run without end, import modules from outside
// the protocol folder or reach anything beyond its own engine.
#include "../products/pellaron/protocols/uwbtestsupport.h"
#include "customizetestsupport.h"
#include "testenvironment.h"

#include "ModelView/Model/Resource/attituderesourceitem.h"
#include "ModelView/Model/Resource/lineresourceitem.h"
#include "ModelView/Model/Resource/scatter3dresourceitem.h"
#include "ModelView/Model/Resource/scatterresourceitem.h"
#include "common/widgets/zflowlayout.h"
#include "common/zpathlocal.h"
#include "customize_protocol/generalprotocol.h"
#include "customize_protocol/scriptbase.h"
#include "customize_protocol/scriptmodules.h"
#include "customize_protocol/scriptwatchdog.h"
#include "customize_protocol/widgetgeneralprotocol.h"

#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSplitter>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <QtTest>

#include <memory>

using namespace CustomizeProtocol;
using CustomizeTest::kAllKinds;
using CustomizeTest::make;
using CustomizeTest::refusal;
using CustomizeTest::windowOf;

namespace {

// The protocol "P": header 55, then the values x and y of one byte each,
// with the given "scripts" section.
QString withScripts(const QString& scripts)
{
    return QStringLiteral(R"({"name":"P","block":[{"use":"frame_header","hex":"55"},
        {"use":"value","name":"x","data_type":"uint8_t"},{"use":"value","name":"y","data_type":"uint8_t"}],
        "scripts":%1})")
        .arg(scripts);
}

// A "scripts" section with these items and imports, without global
// properties unless given.
QString section(const QString& items, const QString& imports = "null", const QString& properties = "null")
{
    return QStringLiteral(R"({"global_properties":%1,"import":%2,"items":[%3]})").arg(properties, imports, items);
}

// What a script's box says of it (its state line), empty while it runs
// well; the box is found by its title.
QString boxState(QWidget* window, const QString& title)
{
    for (auto* box : window->findChildren<QGroupBox*>()) {
        if (box->title() != title)
            continue;
        auto* state = box->findChild<QLabel*>(QStringLiteral("scriptState"));
        return state && !state->isHidden() ? state->text() : QString();
    }
    return QStringLiteral("(no box)");
}

QByteArray frame(int x, int y)
{
    return QByteArray("\x55") + char(x) + char(y);
}

void writeModule(const QString& path, const QByteArray& source)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(source);
}

QString inFolder(const QString& name)
{
    return QDir(ZPathLocal::kProtocol).filePath(name);
}

// A protocol and its window, the scripts set up.
struct Scripted
{
    explicit Scripted(const QString& description)
        : protocol(make(description))
        , window(windowOf(protocol.get()))
    {
    }
    ~Scripted()
    {
        window.reset();
        protocol.reset();
    }

    std::unique_ptr<GeneralProtocol> protocol;
    std::unique_ptr<WidgetGeneralProtocol> window;
};

} // namespace

class TestScripts : public QObject
{
    Q_OBJECT

    std::unique_ptr<CustomizeTest::CurrentModel> model_;

    LineResourceItem* line(const QString& name)
    {
        return static_cast<LineResourceItem*>(model_->resource(ResourceType::Line, "P_script", name));
    }

private slots:
    void initTestCase() { ZPathLocal::init(); }
    void init() { model_ = std::make_unique<CustomizeTest::CurrentModel>(kAllKinds, "scripts.ini"); }
    void cleanup()
    {
        model_.reset();
        QFile::remove(TestEnvironment::instance()->tempDir() + "/scripts.ini");
    }

    void lineScriptPublishesItsResult()
    {
        Scripted scripted(withScripts(section(R"({"use":"line","name":"S","function":"function (a, b) { return a + b; }",
                                                  "args":{"from_frame_data":["x","y"]},"outputs":["sum"]})")));
        GeneralProtocol* protocol = scripted.protocol.get();
        QCOMPARE(protocol->scripts().size(), 1);
        QCOMPARE(protocol->scripts().first()->belong(), QString("P_script"));
        protocol->updateData(frame(2, 3));
        QVERIFY(line("S_sum"));
        QCOMPARE(line("S_sum")->value(), 5.0);
        protocol->updateData(frame(40, 2));
        QCOMPARE(line("S_sum")->values(), (QList<double>{5, 42}));
        QVERIFY(!model_->resource(ResourceType::Line, "P", "S_sum"));

        // The panes: the value names, then the global properties and the
        // scripts, in a splitter of their own beside the item tree.
        auto* panes = qobject_cast<QSplitter*>(protocol->valueNamesView()->parentWidget());
        QVERIFY(panes);
        QCOMPARE(panes->count(), 3);
        QCOMPARE(panes->orientation(), Qt::Vertical);
        QCOMPARE(protocol->valueNamesView()->isReadOnly(), true);
        scripted.window->updateData();
        QCOMPARE(protocol->valueNamesView()->toPlainText(), QString("x ; y ; "));
        QCOMPARE(protocol->scripts().first()->widget()->title(), QString("S"));
        auto* scriptsArea = qobject_cast<QScrollArea*>(panes->widget(2));
        QVERIFY(scriptsArea);
        QCOMPARE(scriptsArea->objectName(), QString("QAbstractScrollArea_WithoutBorder"));
        QVERIFY(scriptsArea->widget()->isAncestorOf(protocol->scripts().first()->widget()));
    }

    void resultsByKind()
    {
        Scripted scripted(withScripts(section(R"({"use":"line","name":"Two","function":"function (x, y) { return [x * 2, y * 3, 99]; }",
             "args":{"from_frame_data":["x","y"]},"outputs":["a","b"]},
            {"use":"attitude","name":"Att","function":"function (x) { return [x, x + 1, x + 2]; }",
             "args":{"from_frame_data":"x"},"outputs":["r","p","h"]},
            {"use":"position","name":"Pos","function":"function (x) { return [x, 2, 3]; }",
             "args":{"from_frame_data":["x"]},"outputs":["x","y","z"]},
            {"use":"position_attitude","name":"PA","function":"function () { return [1, 2, 3, 10, 20, 30]; }",
             "outputs":["x","y","z","r","p","h"]},
            {"use":"attitude","name":"Short","function":"function () { return [1, 2]; }","outputs":["a","b","c"]},
            {"name":"Plain","function":"function () { return 7; }","outputs":"seven"})")));
        LogCapture log;
        GeneralProtocol* protocol = scripted.protocol.get();
        protocol->updateData(frame(4, 5));
        protocol->updateData(frame(4, 5));
        QCOMPARE(line("Two_a")->value(), 8.0);
        QCOMPARE(line("Two_b")->value(), 15.0);
        QCOMPARE(model_->names(ResourceType::Line).filter("Two_").size(), 2); // one per output name
        const auto resource = [this](ResourceType kind, const QString& name) {
            return model_->resource(kind, "P_script", name);
        };
        QCOMPARE(static_cast<AttitudeResourceItem*>(resource(ResourceType::Attitude, "Att"))->value(),
                 QVector3D(4, 5, 6));
        QCOMPARE(line("Att_h")->value(), 6.0);
        const ScatterValue point = static_cast<ScatterResourceItem*>(resource(ResourceType::Scatter, "Pos"))->value();
        QCOMPARE((QList<float>{point.px, point.py, point.ez}), (QList<float>{4, 2, 0}));
        const Scatter3DValue point3D =
            static_cast<Scatter3DResourceItem*>(resource(ResourceType::Scatter3D, "Pos"))->value();
        QCOMPARE((QList<float>{point3D.px, point3D.py, point3D.pz, point3D.ex}), (QList<float>{4, 2, 3, 0}));
        QCOMPARE(static_cast<AttitudeResourceItem*>(resource(ResourceType::Attitude, "PA"))->value(),
                 QVector3D(10, 20, 30));
        const ScatterValue pa = static_cast<ScatterResourceItem*>(resource(ResourceType::Scatter, "PA"))->value();
        QCOMPARE((QList<float>{pa.px, pa.py, pa.ez}), (QList<float>{1, 2, 30}));
        const Scatter3DValue pa3D = static_cast<Scatter3DResourceItem*>(resource(ResourceType::Scatter3D, "PA"))->value();
        QCOMPARE((QList<float>{pa3D.px, pa3D.py, pa3D.pz, pa3D.ex, pa3D.ey, pa3D.ez}),
                 (QList<float>{1, 2, 3, 10, 20, 30}));
        // Two values for an attitude: its lines, no attitude, one warning.
        QCOMPARE(line("Short_b")->value(), 2.0);
        QVERIFY(!resource(ResourceType::Attitude, "Short"));
        QCOMPARE(log.lines(QtWarningMsg, "script Short gave 2 values, its kind needs 3").size(), 1);
        // The plain kind publishes nothing.
        QVERIFY(!line("Plain_seven"));
    }

    void kindsTheModelLacksAreSkipped()
    {
        // A model of lines and attitudes: the position script publishes its
        // lines only.
        model_.reset(); // the current model goes with it
        model_ = std::make_unique<CustomizeTest::CurrentModel>(
            QList<ResourceType>{ResourceType::Data, ResourceType::Line, ResourceType::Attitude}, "scripts.ini");
        {
            Scripted scripted(withScripts(section(R"({"use":"position","name":"Pos",
                "function":"function () { return [1, 2, 3]; }","outputs":["x","y","z"]})")));
            scripted.protocol->updateData(frame(0, 0));
            scripted.protocol->updateData(frame(0, 0));
            QCOMPARE(line("Pos_z")->values(), (QList<double>{3, 3}));
            QCOMPARE(model_->model()->resourceModels().value(ResourceType::Scatter), nullptr);
        }
        // Without lines either: nothing.
        model_.reset();
        model_ = std::make_unique<CustomizeTest::CurrentModel>(QList<ResourceType>{ResourceType::Data},
                                                               "scripts.ini");
        Scripted scripted(withScripts(section(R"({"use":"position","name":"Pos",
            "function":"function () { return [1, 2, 3]; }","outputs":["x","y","z"]})")));
        scripted.protocol->updateData(frame(0, 0));
        scripted.protocol->updateData(frame(0, 0));
        QCOMPARE(model_->names(ResourceType::Data), QStringList{"data"});
        QCOMPARE(model_->model()->resourceModels().value(ResourceType::Line), nullptr);
    }

    void userInputsAndGlobalProperties()
    {
        Scripted scripted(withScripts(section(R"({"use":"line","name":"In","function":"function (x, k, g) { return [x, k, g]; }",
            "args":{"from_frame_data":["x"],"from_user_input":["k"],
            "from_global_properties":["g"]},"outputs":["x","k","g"]})",
                                              "null", R"(["g"])")));
        GeneralProtocol* protocol = scripted.protocol.get();
        QGroupBox* box = protocol->scripts().first()->widget();
        auto* form = qobject_cast<QFormLayout*>(box->layout());
        QVERIFY(form);
        QCOMPARE(form->rowCount(), 2); // the input, then the (hidden) state line
        auto* input = qobject_cast<QLineEdit*>(form->itemAt(0, QFormLayout::FieldRole)->widget());
        QVERIFY(input);
        QLineEdit* property = nullptr;
        for (auto* group : scripted.window->findChildren<QGroupBox*>()) {
            if (group->title() == "g")
                property = group->findChild<QLineEdit*>();
        }
        QVERIFY(property);

        // Untouched: 0.
        protocol->updateData(frame(1, 0));
        QCOMPARE(line("In_k")->value(), 0.0);
        QCOMPARE(line("In_g")->value(), 0.0);
        // Typed: from the next frame on; a text that is no number gives 0.
        input->setText("2.5");
        emit input->editingFinished();
        property->setText("-4");
        emit property->editingFinished();
        protocol->updateData(frame(2, 0));
        QCOMPARE(line("In_k")->value(), 2.5);
        QCOMPARE(line("In_g")->value(), -4.0);
        input->setText("abc");
        emit input->editingFinished();
        protocol->updateData(frame(3, 0));
        QCOMPARE(line("In_k")->values(), (QList<double>{0, 2.5, 0}));
        QCOMPARE(line("In_x")->values(), (QList<double>{1, 2, 3}));
    }

    // A missing value warns once per name, passes 0 and the script runs.
    void missingFrameValuesWarnOnce()
    {
        Scripted scripted(withScripts(section(R"({"use":"line","name":"M","function":"function (a, b, c) { return a + b + c + 1; }",
            "args":{"from_frame_data":["nope","x",""],"from_global_properties":["none"]},
            "outputs":["v"]})")));
        LogCapture log;
        for (int i = 0; i < 5; ++i)
            scripted.protocol->updateData(frame(10, 0));
        QCOMPARE(line("M_v")->values(), (QList<double>{11, 11, 11, 11, 11}));
        QCOMPARE(log.lines(QtWarningMsg, "could not be found"),
                 (QStringList{log.lines(QtWarningMsg, "variant \"nope\" could not be found").value(0),
                              log.lines(QtWarningMsg, "variant \"none\" could not be found").value(0)}));
        QVERIFY(log.lines(QtWarningMsg, "variant \"nope\" could not be found").first().startsWith("["));
    }

    // What a function throws is never published: the frame's results are
    // dropped and the failure logged at most once a second.
    void runtimeErrorsAreNotPublished()
    {
        Scripted scripted(withScripts(section(R"({"use":"line","name":"E","function":
            "function (x) {\n if (x == 1) throw new Error('boom'); if (x == 2) throw 'text'; if (x == 3) return undefined.f; return [x, x]; }",
            "args":{"from_frame_data":["x"]},"outputs":["a","b"]})")));
        LogCapture log;
        for (int x : {5, 1, 2, 3, 6, 1, 1})
            scripted.protocol->updateData(frame(x, 0));
        QCOMPARE(line("E_a")->values(), (QList<double>{5, 6}));
        const QStringList reports = log.lines(QtWarningMsg, "P: script E failed, ");
        QCOMPARE(reports.size(), 1);
        QVERIFY2(reports.first().contains("Error: boom (line 2)"), qPrintable(reports.first()));
        QVERIFY(reports.first().contains("its results of this frame are dropped (0 more reports held back)"));
        QCOMPARE(scripted.protocol->values().value("x"), QVariant(1)); // decoding went on
        // and on the script's own box
        QTRY_VERIFY(boxState(scripted.window.get(), "E").startsWith("E failed at "));
        QVERIFY2(boxState(scripted.window.get(), "E").endsWith(": Error: boom (line 2)"),
                 qPrintable(boxState(scripted.window.get(), "E")));
    }

    // A script that runs past its budget is stopped; decoding goes on and
    // the GUI does not wait for it. Three times in a row switch it off.
    void endlessScriptsAreCutOff()
    {
        Scripted scripted(withScripts(section(R"({"use":"line","name":"Spin","function":
             "function (x) { if (x >= 7) { console.log('spinning'); while (true) {} } return x; }","args":{"from_frame_data":["x"]},"outputs":["v"]},
            {"use":"line","name":"Next","function":"function (x) { return x; }","args":{"from_frame_data":["x"]},
             "outputs":["v"]})")));
        GeneralProtocol* protocol = scripted.protocol.get();
        LogCapture log;
        protocol->updateData(frame(1, 0));
        QFuture<void> spinning = QtConcurrent::run([protocol] { protocol->updateData(frame(7, 0)); });
        QVERIFY(QTest::qWaitFor([&] { return !log.lines(QtDebugMsg, "spinning").isEmpty() ||
                                             !log.lines(QtInfoMsg, "spinning").isEmpty(); }, 5000));
        // While it spins: the window refreshes and a property is set.
        scripted.window->updateData();
        protocol->setGlobalProperty("g", 1.0);
        QVERIFY(!spinning.isFinished());
        spinning.waitForFinished();
        QCOMPARE(log.lines(QtWarningMsg, "P: script Spin ran longer than 100 ms and was stopped").size(), 1);
        // the box says so, with the script's name and why
        QTRY_VERIFY(boxState(scripted.window.get(), "Spin").startsWith("Spin was stopped at "));
        QVERIFY(boxState(scripted.window.get(), "Spin").endsWith(
            ": it ran longer than 100 ms; the results of that frame were dropped."));
        QCOMPARE(boxState(scripted.window.get(), "Next"), QString());
        QCOMPARE(line("Next_v")->values(), (QList<double>{1, 7})); // the next script ran
        QCOMPARE(line("Spin_v")->values(), (QList<double>{1}));
        protocol->updateData(frame(2, 0));
        QCOMPARE(line("Spin_v")->values(), (QList<double>{1, 2}));

        protocol->updateData(frame(8, 0));
        protocol->updateData(frame(9, 0));
        QVERIFY(!protocol->scripts().first()->isSwitchedOff());
        // The box says when it was switched off.
        const QTime before = QTime::fromString(QTime::currentTime().toString("hh:mm:ss"), "hh:mm:ss");
        protocol->updateData(frame(10, 0));
        const QTime after = QTime::currentTime();
        QVERIFY(protocol->scripts().first()->isSwitchedOff());
        const QRegularExpression switchedOff(
            "^Spin was switched off at (\\d\\d:\\d\\d:\\d\\d): it ran longer than 100 ms on 3 frames in a row\\.$");
        QTRY_VERIFY(switchedOff.match(boxState(scripted.window.get(), "Spin")).hasMatch());
        const QTime at = QTime::fromString(switchedOff.match(boxState(scripted.window.get(), "Spin")).captured(1),
                                           "hh:mm:ss");
        QVERIFY2(at.isValid() && before <= at && at <= after, qPrintable(boxState(scripted.window.get(), "Spin")));
        QCOMPARE(log.lines(QtWarningMsg, "P: script Spin is switched off, it ran longer than 100 ms on 3 frames in "
                                         "a row")
                     .size(),
                 1);
        protocol->updateData(frame(3, 0));
        QCOMPARE(line("Spin_v")->values(), (QList<double>{1, 2}));
        QCOMPARE(line("Next_v")->values().last(), 3.0);
    }

    void setUpFailuresLeaveTheProtocolWithoutScripts_data()
    {
        QTest::addColumn<QString>("scripts");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("box"); // the title of the box that tells it, empty: none
        QTest::newRow("missing module") << section(R"({"name":"S","function":"f"})", R"(["nope.mjs"])")
                                        << "init script failed : import script module failed, nope.mjs not existed"
                                        << "nope.mjs";
        QTest::newRow("syntax error")
            << section("{\"name\":\"S\",\"function\":\"function (a { return a; }\"}") // moc reads no raw strings
            << "init script failed : evaluate javascript failed, check the format in file: ,line: 1\nSyntaxError: "
            << "S";
        QTest::newRow("unknown function") << section(R"({"name":"S","function":"nowhere"})")
                                          << "init script failed : evaluate javascript failed, check the format in "
                                             "file: ,line: 1\nReferenceError: nowhere is not defined"
                                          << "S";
        QTest::newRow("no function") << section(R"({"name":"S","function":"42"})")
                                     << "init script failed : function 42 is not a function in" << "S";
        QTest::newRow("no name") << section(R"({"function":"function () {}"})")
                                 << "init script failed : [json.exception.out_of_range.403] key 'name' not found"
                                 << "Script";
        QTest::newRow("no items key") << R"({"global_properties":null,"import":null})"
                                      << "init script failed : [json.exception.out_of_range.403] key 'items' not "
                                         "found"
                                      << "";
        QTest::newRow("function text of 300 KB")
            << section("{\"name\":\"S\",\"function\":\"function () {" + QString(300 * 1024, ' ') + "}\"}")
            << "init script failed : the function of script S is larger than 256 KB" << "S";
        QTest::newRow("set-up without end")
            << section("{\"name\":\"S\",\"function\":\"function () {} && (function () { while (true) {} })()\"}")
            << "init script failed : the function of script S ran longer than 1000 ms and was stopped" << "S";
    }
    void setUpFailuresLeaveTheProtocolWithoutScripts()
    {
        QFETCH(QString, scripts);
        QFETCH(QString, message);
        QFETCH(QString, box);
        LogCapture log;
        Scripted scripted(withScripts(scripts));
        const QStringList critical = log.lines(QtCriticalMsg, "init script failed");
        QCOMPARE(critical.size(), 1);
        QVERIFY2(critical.first().contains(message), qPrintable(critical.first()));
        // on screen too: a box titled with what failed says why
        if (!box.isEmpty()) {
            const QString state = boxState(scripted.window.get(), box);
            QVERIFY2(state.startsWith(box + " was not started: ")
                         && state.contains(message.mid(int(qstrlen("init script failed : ")))),
                     qPrintable(state));
        }
        QVERIFY(scripted.protocol->scripts().isEmpty());
        QCOMPARE(scripted.protocol->scriptEngine(), nullptr);
        scripted.protocol->updateData(frame(4, 2));
        QCOMPARE(scripted.protocol->values().value("y"), QVariant(2));
        QVERIFY(model_->names(ResourceType::Line).isEmpty());
    }

    void scriptKindsAreCheckedWhenTheDescriptionLoads()
    {
        QCOMPARE(refusal(withScripts(section(R"({"use":"Line","name":"S","function":"f"})"))),
                 QString(R"(script use "Line" is not supported: leave "use" out, or give "line", "attitude", )"
                         R"("position" or "position_attitude" in {"use":"Line","name":"S","function":"f"})"));
        QVERIFY(refusal(withScripts(section(R"({"use":"","name":"S","function":"f"})"))).isEmpty());
    }

    void modulesAreImportedFromTheProtocolFolder()
    {
        writeModule(inFolder("lib/sum.mjs"), "import { twice } from './helpers/twice.mjs';\n"
                                             "export function sum(a, b) { return twice(a) + b; }\n");
        writeModule(inFolder("lib/helpers/twice.mjs"), "import { one } from \"../../one.mjs\";\n"
                                                       "export function twice(a) { return a * 2 * one; }\n");
        writeModule(inFolder("one.mjs"), "// nothing from 'elsewhere' is needed\nexport const one = 1;\n");
        Scripted scripted(withScripts(section(R"({"use":"line","name":"S","function":"sum",
            "args":{"from_frame_data":["x","y"]},"outputs":"v"})",
                                              R"("lib/sum.mjs")")));
        QCOMPARE(scripted.protocol->scripts().size(), 1);
        scripted.protocol->updateData(frame(5, 1));
        QCOMPARE(line("S_v")->value(), 11.0);
    }

    void modulesFromOutsideAreRefused_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QString>("message");
        QTest::newRow("import outside") << "../outside.mjs" << QByteArray()
                                        << "import script module failed, ../outside.mjs lies outside the protocol folder";
        QTest::newRow("absolute path") << "OUTSIDE" << QByteArray()
                                       << "import script module failed, OUTSIDE not existed";
        QTest::newRow("imports outside") << "a.mjs" << QByteArray("import { f } from '../outside.mjs';")
                                         << "import script module failed, a.mjs imports ../outside.mjs, which lies "
                                            "outside the protocol folder";
        QTest::newRow("absolute import") << "a.mjs" << QByteArray("export * from /* here */ \"OUTSIDE\";")
                                         << "which lies outside the protocol folder";
        QTest::newRow("through a link") << "a.mjs" << QByteArray("import {f} from './link.mjs';")
                                        << "a.mjs imports ./link.mjs, which lies outside the protocol folder";
        QTest::newRow("other scheme") << "a.mjs" << QByteArray("import 'qrc:/x.mjs';")
                                      << "a.mjs imports qrc:/x.mjs, which lies outside the protocol folder";
        QTest::newRow("escapes") << "a.mjs" << QByteArray("import {f} from '\\x2e./outside.mjs';")
                                 << "module names with escapes are not supported";
    }
    void modulesFromOutsideAreRefused()
    {
        QFETCH(QString, module);
        QFETCH(QByteArray, source);
        QFETCH(QString, message);
        const QString outside = QDir(ZPathLocal::kProtocol).absoluteFilePath("../outside.mjs");
        writeModule(outside, "export function f() { return 1; }\n");
        QFile::remove(inFolder("link.mjs"));
        QVERIFY(QFile::link(outside, inFolder("link.mjs")));
        module.replace("OUTSIDE", QDir::cleanPath(outside));
        source.replace("OUTSIDE", QDir::cleanPath(outside).toUtf8());
        message.replace("OUTSIDE", QDir::cleanPath(outside));
        if (!source.isEmpty())
            writeModule(inFolder(module), source + "\nexport function g() { return 2; }\n");
        LogCapture log;
        Scripted scripted(withScripts(section(R"({"name":"S","function":"f"})", "[\"" + module + "\"]")));
        const QStringList critical = log.lines(QtCriticalMsg, "init script failed : import script module failed, ");
        QCOMPARE(critical.size(), 1);
        QVERIFY2(critical.first().contains(message), qPrintable(critical.first()));
        QVERIFY(scripted.protocol->scripts().isEmpty());
    }

    void moduleRequestsFoundWhereverTheyStand()
    {
        const QString source = "import a from 'one.mjs'; import {b,\n c} from\n\"two.mjs\"; import 'three.mjs';\n"
                               "export * from/*x*/'four.mjs'; export { d } from // here\n 'five.mjs';\n"
                               "const s = \"it's\"; importx('no.mjs'); fromage('no.mjs'); x.import\t'six.mjs';\n"
                               "\ufeffimport\u00a0'seven.mjs'";
        QCOMPARE(moduleRequests(source),
                 (QStringList{"one.mjs", "two.mjs", "three.mjs", "four.mjs", "five.mjs", "six.mjs", "seven.mjs"}));
    }

    // The engine holds the language and the console, nothing that reaches
    // files, ports, settings or the network.
    void theEngineExposesNothingElse()
    {
        Scripted scripted(withScripts(section(R"({"use":"line","name":"G","function":
            "function () { var global = Function('return this')(); var names = ['XMLHttpRequest', 'Qt', 'require', 'gc', 'qsTr', 'fetch', 'process', 'File', 'WebSocket', 'importModule', 'Worker']; return [names.filter(function (n) { return typeof global[n] !== 'undefined'; }).length, typeof console.log === 'function' ? 1 : 0]; }",
            "outputs":["exposed","console"]})")));
        scripted.protocol->updateData(frame(0, 0));
        QVERIFY(line("G_exposed"));
        QCOMPARE(line("G_exposed")->value(), 0.0);
        QCOMPARE(line("G_console")->value(), 1.0);
    }

    // The built-ins that make their result at once keep working below
    // their bound and refuse beyond it.
    void builtInsMakeAtMostTheirBound()
    {
        Scripted scripted(withScripts(section(R"({"use":"line","name":"B","function":
            "function () { const big = 4194305; const refused = [() => [].fill.call({length: big}, 0), () => 'ab'.repeat(big), () => '1'.padStart(big), () => '1'.padEnd(big), () => new Array(big).join(), () => new ArrayBuffer(big), () => new Int32Array(big / 4 + 1), () => new Uint8Array({length: big})].filter(function (f) { try { f(); return false; } catch (e) { return e instanceof RangeError; } }).length; const a = new Float64Array([1.5, 2]); const view = new Uint8Array(new ArrayBuffer(8), 2, 4); const worked = [1, 2, 3].fill(0, 1).join('-') === '1-0-0' && 'ab'.repeat(2) === 'abab' && '7'.padStart(3, '0') === '007' && 'x'.padEnd(2, '.') === 'x.' && a instanceof Float64Array && a[0] === 1.5 && view.length === 4 && Float64Array.BYTES_PER_ELEMENT === 8 && new Array(1000).fill(1).length === 1000; return [refused, worked ? 1 : 0]; }",
            "outputs":["refused","worked"]})")));
        scripted.protocol->updateData(frame(0, 0));
        QVERIFY(line("B_refused"));
        QCOMPARE(line("B_refused")->value(), 8.0);
        QCOMPARE(line("B_worked")->value(), 1.0);
    }

    void theWatchdogStopsOnlyOverrunningRuns()
    {
        QJSEngine engine;
        auto* watchdog = new ScriptWatchdog(&engine, 50);
        QCOMPARE(ScriptWatchdog::of(&engine), watchdog);
        QJSValue spin = engine.evaluate("(function () { while (true) {} })");
        QJSValue quick = engine.evaluate("(function (a) { return a + 1; })");
        bool cutOff = false;
        QVERIFY(watchdog->run([&] { return spin.call(); }, &cutOff).isError());
        QVERIFY(cutOff);
        QVERIFY(!engine.isInterrupted());
        for (int i = 0; i < 2000; ++i) {
            QCOMPARE(watchdog->run([&] { return quick.call({i}); }, &cutOff).toInt(), i + 1);
            QVERIFY(!cutOff);
        }
    }
};

ZTEST_MAIN(TestScripts)
#include "tst_scripts.moc"
