// The program asked to end by a signal (a shutdown, Ctrl+C, a closed
// terminal) closes as its close button does: what runs is saved whole, the
// layout is written, the port is closed and the exit code is 0. The same
// for the end of the desktop session, which saves while the program goes on.
#include "app/mainwindow.h"
#include "ModelView/View/modelviewmanagers.h"
#include "common/zmessagemanager.h"
#include "common/zpathlocal.h"
#include "device_link/export/dataexportmanager.h"
#include "device_link/recording/recordingcharger.h"
#include "device_link/recording/replaycharger.h"
#include "device_link/recording/unsavedrun.h"
#include "device_link/recording/widgetdataplayerbar.h"
#include "device_link/serial/zserialport.h"
#include "device_link/serial/zuiserialportassistant.h"
#include "../device_link/recordingfile.h"
#include "../device_link/testprotocol.h"
#include "../device_link/xlsxreadback.h"
#include "customize_protocol/widgetprotocolmanager.h"
#include "device_link/system/widgetsysteminfo.h"
#include "dialoganswerer.h"
#include "programrig.h"
#include "scriptabledevice.h"
#include "testenvironment.h"

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QMessageBox>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <memory>

namespace {

const QString kFrame0 = QStringLiteral("Zolta_Quenvira_Frame0");
const QStringList kFrame0Titles{"time(ms)", "distance(m)", "distanceStatus", "signalStrength"};
constexpr int kLongWaitMs = 180000; // a loaded machine; no test relies on it being fast

QString binaryDir()
{
    return qEnvironmentVariable("ZARVOLIN_TEST_BINARY_DIR");
}

// The program as a process in its own throwaway home, with auto-connect off
// (the machine's own ports are not touched).
class ProgramProcess
{
public:
    ProgramProcess(const QString& program, const QString& appName, const QProcessEnvironment& extra = {})
        : base_(home_.path() + "/config/Zarvolin/" + appName)
    {
        QDir().mkpath(home_.path() + "/config/Zarvolin");
        QFile settings(home_.path() + "/config/Zarvolin/" + appName + ".ini");
        if (settings.open(QIODevice::WriteOnly))
            settings.write("[SerialPort]\nAutoConnect=false\n");
        settings.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home_.path());
        env.insert("XDG_CONFIG_HOME", home_.path() + "/config");
        env.insert("TMPDIR", home_.path());
        for (const QString& key : extra.keys())
            env.insert(key, extra.value(key));
        process_.setProcessEnvironment(env);
        program_ = program;
        process_.start(program, QStringList());
    }

    // Starts the program again in the same home once it has ended, with
    // these variables set in place of the first ones.
    void startAgain(const QProcessEnvironment& extra)
    {
        QProcessEnvironment env = process_.processEnvironment();
        for (const QString& key : extra.keys())
            env.insert(key, extra.value(key));
        process_.setProcessEnvironment(env);
        output_.clear();
        process_.start(program_, QStringList());
    }

    ~ProgramProcess()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }

    // Serves events (the test's device among them) until text shows on the
    // standard output or error, or the program ended.
    bool waitForText(const QString& text)
    {
        const bool ended = QTest::qWaitFor(
            [&] {
                collect();
                return output_.contains(text) || process_.state() == QProcess::NotRunning;
            },
            kLongWaitMs);
        return ended && output_.contains(text);
    }

    void sendSignal(int signalNumber) { ::kill(pid_t(process_.processId()), signalNumber); }

    bool waitForEnd()
    {
        const bool ended = QTest::qWaitFor([&] { return process_.state() == QProcess::NotRunning; }, kLongWaitMs);
        collect();
        return ended;
    }

    int exitCode() const { return process_.exitCode(); }
    QProcess::ExitStatus exitStatus() const { return process_.exitStatus(); }
    QString output() const { return output_; }

    // The files of one local folder ("recording_data" ...) with the suffix.
    QStringList files(const QString& folder, const QString& suffix) const
    {
        QStringList found;
        QDirIterator it(base_ + "/user_data/" + folder, {"*" + suffix}, QDir::Files);
        while (it.hasNext())
            found << it.next();
        return found;
    }

    QString log() const
    {
        const QStringList logs = files("log", ".txt");
        QFile file(logs.value(0));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The log files of every start, one after the other.
    QString logs() const
    {
        QStringList names = files("log", ".txt");
        names.sort();
        QString text;
        for (const QString& name : names) {
            QFile file(name);
            if (file.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(file.readAll());
        }
        return text;
    }

    // The files of the runs that were not saved yet, by name ("data",
    // "sheet_1.csv", ...).
    QStringList unsavedFiles(const QString& name) const
    {
        QStringList found;
        QDirIterator it(base_ + "/user_data/unsaved_data", {name}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next();
        return found;
    }

    QString layoutFile(const QString& protocol) const { return base_ + "/user_data/model_data/" + protocol + ".ini"; }

private:
    void collect()
    {
        output_ += QString::fromUtf8(process_.readAllStandardOutput());
        output_ += QString::fromUtf8(process_.readAllStandardError());
    }

    QTemporaryDir home_;
    QString base_;
    QString program_;
    QProcess process_;
    QString output_;
};

// The recording's chunks read back by its index; empty with a reason when
// the file does not hold what its header says.
QList<recfile::Chunk> recordedChunks(const QString& fileName, QString* problem)
{
    return recfile::parse(recfile::load(fileName), problem);
}

// The file replays: the program's own replayer accepts it.
bool replays(const QString& fileName, QString* problem)
{
    ReplayCharger replayer;
    const bool started = replayer.startReplay(fileName);
    *problem = replayer.errorString();
    replayer.finishReplay();
    return started;
}

bool layoutHoldsAWindowTree(const QString& fileName)
{
    if (!QFileInfo::exists(fileName))
        return false;
    QSettings layout(fileName, QSettings::IniFormat);
    return !layout.value("Window/Window").toString().isEmpty();
}

} // namespace

class TestCloseOnSignal : public QObject
{
    Q_OBJECT
private slots:
    // The real start-up against a streaming sensor: export and recording are
    // running when the signal comes (twice: a second while the first closes).
    void signalClosesAsTheCloseButtonDoes_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second"); // 0: none
        QTest::newRow("SIGTERM") << int(SIGTERM) << 0;
        QTest::newRow("SIGINT") << int(SIGINT) << 0;
        QTest::newRow("SIGHUP") << int(SIGHUP) << 0;
        QTest::newRow("SIGTERM, then SIGINT while closing") << int(SIGTERM) << int(SIGINT);
    }
    void signalClosesAsTheCloseButtonDoes()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        ScriptableDevice device;
        device.becomeTimeOfFlightSensor();
        quint32 time = 0;
        device.setStream(10, [&time] { return ScriptableDevice::timeOfFlightFrame(time += 10, 1500, 1, 900); });
        const int rateBefore = device.port().baudRate();

        QProcessEnvironment extra;
        extra.insert("ZPROBE_MODE", "device");
        extra.insert("ZPROBE_PORT", device.portPath());
        ProgramProcess program(binaryDir() + "/tests/startup_probe", "startup_probe", extra);
        QVERIFY2(program.waitForText("probe: recording " + kFrame0), qPrintable(program.output()));
        const int rateOpen = device.port().baudRate();
        QVERIFY(rateOpen != rateBefore); // so that the close shows in the line's settings
        const int streamed = device.streamedFrames();
        QVERIFY(QTest::qWaitFor([&] { return device.streamedFrames() >= streamed + 30; }, kLongWaitMs));

        const QString name = QString::fromLatin1(first == SIGTERM ? "SIGTERM" : first == SIGINT ? "SIGINT" : "SIGHUP");
        program.sendSignal(first);
        if (second) {
            // sent together, both would be pending at once, and the system
            // hands over the lower-numbered first
            QVERIFY2(program.waitForText(name + " received"), qPrintable(program.output()));
            program.sendSignal(second);
        }
        QVERIFY(program.waitForEnd());
        device.stopStream();
        const QString log = program.log();
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QVERIFY2(program.exitCode() == 0, qPrintable(program.output()));
        QVERIFY2(log.contains("] " + name + " received : the program closes\r\n"), qPrintable(log));
        QVERIFY2(log.contains("] event loop ended with 0\r\n"), qPrintable(log));

        // the recording: whole, the stream in it, and it replays
        const QStringList recordings = program.files("recording_data", ".dat");
        QCOMPARE(recordings.size(), 1);
        QString problem;
        const QList<recfile::Chunk> chunks = recordedChunks(recordings.first(), &problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QByteArray recorded;
        for (const recfile::Chunk& chunk : chunks)
            recorded += chunk.bytes;
        QVERIFY2(recorded.count(QByteArray::fromHex("5700")) >= 30, qPrintable(recorded.toHex()));
        QVERIFY2(replays(recordings.first(), &problem), qPrintable(problem));

        // the export: a valid workbook with the frames' rows
        const QStringList workbooks = program.files("export_data", ".xlsx");
        QCOMPARE(workbooks.size(), 1);
        const QVector<QStringList> rows = XlsxReadBack(workbooks.first()).rows(kFrame0);
        QVERIFY2(rows.size() >= 3, qPrintable(QString::number(rows.size())));
        QCOMPARE(rows.first(), kFrame0Titles);

        // the layout of the sensor's protocol, and the port closed in order
        // (an orderly close gives the line its settings back)
        QVERIFY(layoutHoldsAWindowTree(program.layoutFile(kFrame0)));
        QCOMPARE(device.port().baudRate(), rateBefore);
    }

    // The desktop session ends: what a close keeps is saved at once, without
    // a question, while the program goes on (the session may still be
    // cancelled).
    void sessionEndSavesWhatACloseKeeps()
    {
        ProgramRig program(this);
        ScriptableDevice device;
        device.becomeTimeOfFlightSensor();
        quint32 time = 0;
        device.setStream(10, [&time] { return ScriptableDevice::timeOfFlightFrame(time += 10, 2500, 1, 700); });
        QVERIFY(ProgramRig::openPort(device.portPath()));
        QVERIFY(WidgetSystemInfo::me->recognizeDevice());
        QTRY_COMPARE(ModelViewManagers::me->currentName(), kFrame0);
        WidgetDataPlayerBar* bar = WidgetDataPlayerBar::me;
        bar->actionExport()->trigger();
        bar->actionRecording()->trigger();
        const QString layout = ZPathLocal::kModels + "/" + kFrame0 + ".ini";
        QFile::remove(layout);
        QTRY_VERIFY_WITH_TIMEOUT(bar->recorder()->header().frameCount >= 20, kLongWaitMs);

        DialogAnswerer<QMessageBox> noQuestion([](QMessageBox* box) { box->reject(); });
        program.window()->saveForSessionEnd();
        QTRY_VERIFY_WITH_TIMEOUT(!bar->isSaving(), kLongWaitMs);
        QVERIFY2(noQuestion.seen() == 0, qPrintable(noQuestion.title()));
        QVERIFY(!ZMessageManager::isUnattended()); // questions come again afterwards

        QVERIFY(!bar->actionRecording()->isChecked());
        QVERIFY(!bar->actionExport()->isChecked());
        QString problem;
        const QList<recfile::Chunk> chunks = recordedChunks(bar->savedRecordingFileName(), &problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY(chunks.size() >= 20);
        const QVector<QStringList> rows = XlsxReadBack(bar->savedExportFileName()).rows(kFrame0);
        QVERIFY(rows.size() >= 2);
        QCOMPARE(rows.first(), kFrame0Titles);
        QVERIFY(layoutHoldsAWindowTree(layout));
        // still running: the port open, the window there
        QVERIFY(ZUiSerialPortAssistant::me->serialPortHandle()->isOpen());
        QVERIFY(!program.window()->isClosing());
        device.stopStream();
    }

    // A recording that cannot be saved while nobody attends is not thrown
    // away: with the session's end, and with a signal that comes while the
    // close button's close asks what to do with it.
    void unattendedFailedSaveKeepsTheRecording_data()
    {
        QTest::addColumn<bool>("signalDuringQuestion");
        QTest::newRow("session end") << false;
        QTest::newRow("signal while the close asks") << true;
    }
    void unattendedFailedSaveKeepsTheRecording()
    {
        QFETCH(bool, signalDuringQuestion);
        auto program = std::make_unique<ProgramRig>(this);
        MainWindow* window = program->window();
        WidgetDataPlayerBar* bar = WidgetDataPlayerBar::me;
        const QString folder = ZPathLocal::kRecording;
        ZPathLocal::kRecording = ZPathLocal::kTemp + QStringLiteral("/gone");
        bar->actionRecording()->trigger();
        const QByteArray chunk = QByteArray::fromHex("a55a0102030405060708");
        emit ZUiSerialPortAssistant::me->serialPortHandle()->dataArrived(chunk);
        emit ZUiSerialPortAssistant::me->serialPortHandle()->dataArrived(chunk);

        QString question;
        DialogAnswerer<QMessageBox> signalArrives([&](QMessageBox* box) {
            question = box->text();
            window->closeUnattended("SIGTERM received");
        });
        if (signalDuringQuestion) {
            QTimer::singleShot(0, window, [window] { window->close(); });
            QCOMPARE(QApplication::exec(), 0);
            QVERIFY2(question.contains("could not be saved"), qPrintable(question));
        } else {
            window->saveForSessionEnd();
            QTRY_VERIFY_WITH_TIMEOUT(!bar->isSaving(), kLongWaitMs);
            QCOMPARE(signalArrives.seen(), 0);
        }
        ZPathLocal::kRecording = folder;
        ZMessageManager::setUnattended(false);

        // the recorded bytes stay in the run's folder, which outlives the
        // recorder, and the next start saves them
        program.reset();
        const auto runs = UnsavedRun::abandoned();
        QCOMPARE(int(runs.size()), 1);
        QCOMPARE(runs.front()->kind(), UnsavedRun::Kind::Recording);
        QString saved;
        QString error;
        qint64 count = 0;
        QVERIFY2(RecordingCharger::saveAbandoned(*runs.front(), &saved, &count, &error), qPrintable(error));
        runs.front()->remove();
        QCOMPARE(count, qint64(2));
        QString problem;
        const QList<recfile::Chunk> chunks = recordedChunks(saved, &problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(chunks.size(), 2);
        QCOMPARE(chunks.at(0).bytes, chunk);
        QCOMPARE(chunks.at(1).bytes, chunk);
    }

    // A kill gives the program no chance to save: what reached the disk of
    // the recording and the export is found at the next start and saved in
    // the usual folders.
    void killedRunIsSavedAtTheNextStart()
    {
        ScriptableDevice device;
        device.becomeTimeOfFlightSensor();
        quint32 time = 0;
        device.setStream(10, [&time] { return ScriptableDevice::timeOfFlightFrame(time += 10, 1500, 1, 900); });
        QProcessEnvironment extra;
        extra.insert("ZPROBE_MODE", "device");
        extra.insert("ZPROBE_PORT", device.portPath());
        ProgramProcess program(binaryDir() + "/tests/startup_probe", "startup_probe", extra);
        QVERIFY2(program.waitForText("probe: recording " + kFrame0), qPrintable(program.output()));

        // A hundred frames on disk in both runs' files, then the kill.
        const QByteArray frameStart = QByteArray::fromHex("5700a55a");
        int framesOnDisk = 0;
        int rowsOnDisk = 0;
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QStringList data = program.unsavedFiles("data");
                const QStringList sheet = program.unsavedFiles("sheet_1.csv");
                if (data.size() != 1 || sheet.size() != 1)
                    return false;
                QFile recorded(data.first());
                QFile rows(sheet.first());
                if (!recorded.open(QIODevice::ReadOnly) || !rows.open(QIODevice::ReadOnly))
                    return false;
                framesOnDisk = recorded.readAll().count(frameStart);
                rowsOnDisk = rows.readAll().count('\n') - 1;
                return framesOnDisk >= 100 && rowsOnDisk >= 100;
            },
            kLongWaitMs));
        program.sendSignal(SIGKILL);
        QVERIFY(program.waitForEnd());
        QCOMPARE(program.exitStatus(), QProcess::CrashExit);
        device.stopStream();
        QVERIFY(program.files("recording_data", ".dat").isEmpty());
        QVERIFY(program.files("export_data", ".xlsx").isEmpty());

        // The next start is asked to end at once, as a shutdown does; its
        // close waits for the saves. (A bare quit of the event loop does not
        // wait: the recovery then runs on while the window is torn down, and
        // on a busy machine what it logs after the log window has gone
        // reaches the standard error only, or it has not begun and is left
        // to the start after that.)
        QProcessEnvironment run;
        run.insert("ZPROBE_MODE", "run");
        program.startAgain(run);
        QVERIFY2(program.waitForText(" started"), qPrintable(program.output()));
        program.sendSignal(SIGTERM);
        QVERIFY(program.waitForEnd());
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QVERIFY2(program.exitCode() == 0, qPrintable(program.output()));
        const QString log = program.logs();
        QVERIFY2(log.contains("an interrupted recording was saved as"), qPrintable(log));
        QVERIFY2(log.contains("an interrupted data export was saved as"), qPrintable(log));

        const QStringList recordings = program.files("recording_data", ".dat");
        QCOMPARE(recordings.size(), 1);
        QVERIFY2(QFileInfo(recordings.first()).fileName().startsWith(kFrame0 + "_"), qPrintable(recordings.first()));
        QString problem;
        const QList<recfile::Chunk> chunks = recordedChunks(recordings.first(), &problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QByteArray recorded;
        for (const recfile::Chunk& chunk : chunks)
            recorded += chunk.bytes;
        QVERIFY2(recorded.count(frameStart) >= framesOnDisk, qPrintable(QString::number(recorded.count(frameStart))));
        QVERIFY2(replays(recordings.first(), &problem), qPrintable(problem));

        const QStringList workbooks = program.files("export_data", ".xlsx");
        QCOMPARE(workbooks.size(), 1);
        const QVector<QStringList> rows = XlsxReadBack(workbooks.first()).rows(kFrame0);
        QVERIFY2(rows.size() - 1 >= rowsOnDisk, qPrintable(QString::number(rows.size())));
        QCOMPARE(rows.first(), kFrame0Titles);
        // one row per frame, in order
        for (int i = 2; i < rows.size(); ++i)
            QCOMPARE(rows.at(i).value(0).toDouble() - rows.at(i - 1).value(0).toDouble(), 10.0);

        // nothing is left to save
        QVERIFY(program.unsavedFiles("*").isEmpty());
    }

    // The program as it ships, idle, ends with 0 on each of the signals.
    void shippedProgramEndsCleanlyOnEachSignal_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<QString>("name");
        QTest::newRow("SIGTERM") << int(SIGTERM) << "SIGTERM";
        QTest::newRow("SIGINT") << int(SIGINT) << "SIGINT";
        QTest::newRow("SIGHUP") << int(SIGHUP) << "SIGHUP";
    }
    void shippedProgramEndsCleanlyOnEachSignal()
    {
        QFETCH(int, signalNumber);
        QFETCH(QString, name);
        ProgramProcess program(binaryDir() + "/src/ZarvolinDesk", "ZarvolinDesk");
        QVERIFY2(program.waitForText(" started"), qPrintable(program.output()));
        program.sendSignal(signalNumber);
        QVERIFY(program.waitForEnd());
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QVERIFY2(program.exitCode() == 0, qPrintable(program.output()));
        const QString log = program.log();
        QVERIFY2(log.contains("] " + name + " received : the program closes\r\n"), qPrintable(log));
        QVERIFY2(log.contains("] worker threads stopped\r\n"), qPrintable(log));
        QVERIFY2(log.contains("] event loop ended with 0\r\n"), qPrintable(log));
    }
};

ZTEST_MAIN(TestCloseOnSignal)
#include "tst_closeonsignal.moc"
