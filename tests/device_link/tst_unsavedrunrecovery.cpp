// Saving what a run left behind: a kill at any step of a save leaves the run
// or the saved file, never both and never neither; a damaged run is saved
// with every intact byte, or kept where it is and named to the user once.
// A kill is a child process (this program started again with "--child")
// that ends itself at the chosen step of the save.
#include "recordingfile.h"
#include "scratchmount.h"
#include "testenvironment.h"
#include "xlsxreadback.h"

#include "ModelView/View/currentmodelmanager.h"
#include "common/zpathlocal.h"
#include "device_link/export/exportjournal.h"
#include "device_link/recording/recordingcharger.h"
#include "device_link/recording/unsavedrun.h"
#include "device_link/recording/unsavedrunrecovery.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QtEndian>
#include <QScopeGuard>
#include <QtTest>

#include <unistd.h>

namespace {

const QString kProtocol = QStringLiteral("Zolta_Test_Rec");
const QList<QByteArray> kChunks{"abc", QByteArray(), "defg", "h", "ijklmn"};
const QStringList kTitles{"n", "name"};
constexpr int kRows = 5;

QList<QVariant> row(int n)
{
    return {n, QStringLiteral("row %1").arg(n)};
}

QStringList rowText(int n)
{
    return {QString::number(n), QStringLiteral("row %1").arg(n)};
}

// Records kChunks, a millisecond or more apart.
void record(RecordingCharger& recorder)
{
    QVERIFY(recorder.startRecording());
    for (const QByteArray& chunk : kChunks) {
        recorder.appendData(chunk);
        QTest::qWait(2);
    }
}

// Exports kRows rows into one sheet.
void exportRows(ExportJournal& journal)
{
    QVERIFY(journal.start(kProtocol + QStringLiteral("_20260101_120000.xlsx")));
    QCOMPARE(journal.addSheet(kProtocol, kTitles), kProtocol);
    for (int n = 0; n < kRows; ++n)
        QVERIFY(journal.writeRow(kProtocol, row(n)));
}

UnsavedRun::Step stepNamed(const QByteArray& name)
{
    const QList<QByteArray> names{"copy-made", "marked", "published", "hidden"};
    return UnsavedRun::Step(names.indexOf(name));
}

// The child: "--child save <recording|export> <step>" records or exports
// and saves, ending at step; "--child leave <recording|export>" ends while
// recording or exporting; "--child recover <step>" recovers, ending at step.
int childMain(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TestEnvironment::applyProgramIdentity();
    ZPathLocal::init();
    setCurrentProtocolNameProvider([] { return kProtocol; });
    const QByteArray what = argv[2];
    const QByteArray kind = argc > 3 ? QByteArray(argv[3]) : QByteArray();
    const QByteArray step = what == "recover" ? kind : (argc > 4 ? QByteArray(argv[4]) : QByteArray());
    if (!step.isEmpty()) {
        const UnsavedRun::Step end = stepNamed(step);
        UnsavedRun::setStepHook([end](UnsavedRun::Step reached) {
            if (reached == end)
                _exit(0);
        });
    }
    if (what == "recover") {
        UnsavedRunRecovery::recoverAll();
        return 3; // the step was never reached
    }
    if (kind == "recording") {
        RecordingCharger recorder;
        record(recorder);
        if (what == "save")
            recorder.finishRecording();
    } else {
        ExportJournal journal;
        exportRows(journal);
        QString kept;
        if (what == "save" && journal.save(ZPathLocal::kExportData + QLatin1Char('/') + journal.targetName(), &kept))
            journal.remove();
    }
    _exit(what == "leave" ? 0 : 3);
}

int runChild(const QStringList& arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), QStringList{"--child"} + arguments);
    if (!child.waitForFinished(120000))
        return -1;
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
}

QStringList files(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Every folder below the unsaved runs' folder, hidden ones too.
QStringList runFolders()
{
    return QDir(UnsavedRun::folder()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QList<qint64> indexTimes(const QByteArray& index)
{
    QList<qint64> times;
    for (int at = 0; at + 16 <= index.size(); at += 16)
        times << qFromLittleEndian<qint64>(index.constData() + at);
    return times;
}


// A recording of 30 s: 1,500 chunks of 8 to 107 bytes, 20 ms apart, as the
// recorder's journals hold them.
struct Journals
{
    QList<recfile::Chunk> chunks;
    QList<qint64> offsets;
    QByteArray index;
    QByteArray data;
};

Journals thirtySeconds()
{
    Journals j;
    QRandomGenerator random(47);
    for (int i = 0; i < 1500; ++i) {
        recfile::Chunk chunk;
        chunk.ms = 20 * i;
        chunk.bytes.resize(8 + int(random.bounded(100)));
        for (char& byte : chunk.bytes)
            byte = char(random.bounded(256));
        j.offsets << j.data.size();
        j.index += recfile::le64(chunk.ms) + recfile::le64(j.data.size());
        j.data += recfile::le32(quint32(chunk.bytes.size())) + chunk.bytes;
        j.chunks << chunk;
    }
    return j;
}
} // namespace

class TestUnsavedRunRecovery : public QObject
{
    Q_OBJECT

    void clean()
    {
        QDir(UnsavedRun::folder()).removeRecursively();
        for (const QString& folder : {ZPathLocal::kRecording, ZPathLocal::kExportData}) {
            QDir(folder).removeRecursively();
            QVERIFY(QDir().mkpath(folder));
        }
        QSettings().remove(QLatin1String(UnsavedRunRecovery::kToldKey));
    }

    // The only saved recording, with its chunks.
    QList<recfile::Chunk> savedRecording(QString* name = nullptr)
    {
        const QStringList saved = QDir(ZPathLocal::kRecording).entryList({"*.dat"}, QDir::Files);
        if (saved.size() != 1) {
            qWarning() << "saved recordings:" << saved;
            return {};
        }
        if (name)
            *name = saved.first();
        QString problem;
        const QList<recfile::Chunk> chunks
            = recfile::parse(recfile::load(ZPathLocal::kRecording + '/' + saved.first()), &problem);
        if (!problem.isEmpty())
            qWarning() << problem;
        return chunks;
    }

    // A recording of kChunks left unsaved, its folder unlocked.
    QString leftRecording(RecordingCharger& recorder)
    {
        record(recorder);
        return recorder.keepUnsavedRecording();
    }

private slots:
    void initTestCase()
    {
        ZPathLocal::init();
        setCurrentProtocolNameProvider([] { return kProtocol; });
    }

    void init() { clean(); }

    void cleanupTestCase() { setCurrentProtocolNameProvider(nullptr); }

    // A kill after each step of a save, at the end of a run or during the
    // recovery of one: the next recovery leaves exactly one saved file,
    // holding everything, and no run.
    void killAtEachStepOfASaveLeavesOneSavedFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("duringRecovery");
        QTest::addColumn<QString>("step");
        for (const QString kind : {"recording", "export"}) {
            for (const bool recovery : {false, true}) {
                for (const QString step : {"copy-made", "marked", "published", "hidden"})
                    QTest::addRow("%s, %s, after %s", qPrintable(kind), recovery ? "recovery" : "finish",
                                  qPrintable(step))
                        << kind << recovery << step;
            }
        }
    }
    void killAtEachStepOfASaveLeavesOneSavedFile()
    {
        QFETCH(QString, kind);
        QFETCH(bool, duringRecovery);
        QFETCH(QString, step);
        if (duringRecovery) {
            QCOMPARE(runChild({"leave", kind}), 0);
            QCOMPARE(runChild({"recover", step}), 0);
        } else {
            QCOMPARE(runChild({"save", kind, step}), 0);
        }
        const QStringList told = UnsavedRunRecovery::recoverAll();
        QVERIFY2(runFolders().isEmpty(), qPrintable(runFolders().join(", ")));
        QVERIFY(told.size() <= 1);
        if (kind == "recording") {
            QString name;
            const QList<recfile::Chunk> chunks = savedRecording(&name);
            QCOMPARE(chunks.size(), kChunks.size());
            for (int i = 0; i < chunks.size(); ++i)
                QCOMPARE(chunks.at(i).bytes, kChunks.at(i));
            QVERIFY(name.startsWith(kProtocol) && !name.contains("_2."));
            if (!told.isEmpty())
                QVERIFY2(told.first().contains(name) && told.first().contains("with 5 chunk"), qPrintable(told.first()));
            QVERIFY(files(ZPathLocal::kExportData).isEmpty());
        } else {
            const QStringList saved = files(ZPathLocal::kExportData);
            QCOMPARE(saved.size(), 1);
            QVector<QStringList> expected{kTitles};
            for (int n = 0; n < kRows; ++n)
                expected << rowText(n);
            QCOMPARE(XlsxReadBack(ZPathLocal::kExportData + '/' + saved.first()).rows(kProtocol), expected);
            if (!told.isEmpty())
                QVERIFY2(told.first().contains(saved.first()) && told.first().contains("with 5 row"),
                         qPrintable(told.first()));
            QVERIFY(files(ZPathLocal::kRecording).isEmpty());
        }
        // A further start finds nothing to do.
        QVERIFY(UnsavedRunRecovery::recoverAll().isEmpty());
    }

    // Runs damaged in the ways a kill, a power loss or a stray write leaves
    // them: every intact chunk is saved, and the user learns what was
    // estimated or kept where.
    void damagedRecordingKeepsEveryIntactByte_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("told");
        QTest::newRow("index empty") << "index empty" << "times of 5 of its chunks";
        QTest::newRow("index damaged in the middle") << "index damaged" << "times of 2 of its chunks";
        QTest::newRow("index missing its last record") << "index cut" << "times of 1 of its chunks";
        QTest::newRow("description missing") << "no description" << "with 5 chunk";
        QTest::newRow("description garbage") << "garbage description" << "with 5 chunk";
        QTest::newRow("last chunk cut") << "data cut" << "2 byte(s) are kept";
        QTest::newRow("lock file empty") << "lock empty" << "with 5 chunk";
        QTest::newRow("lock file garbage") << "lock garbage" << "with 5 chunk";
        QTest::newRow("lock file of another computer before the start of the system")
            << "lock old" << "with 5 chunk";
        QTest::newRow("damaged length") << "damaged length" << "could not be read as chunks";
    }
    void damagedRecordingKeepsEveryIntactByte()
    {
        QFETCH(QString, damage);
        QFETCH(QString, told);
        RecordingCharger recorder;
        const QString folder = leftRecording(recorder);
        QVERIFY(!folder.isEmpty());
        const QString indexPath = folder + "/index";
        const QString dataPath = folder + "/data";
        const QByteArray index = readAll(indexPath);
        const QByteArray data = readAll(dataPath);
        QList<qint64> times = indexTimes(index);
        QCOMPARE(times.size(), kChunks.size());
        QList<QByteArray> expected = kChunks;
        QByteArray rest;
        if (damage == "index empty") {
            QVERIFY(writeAll(indexPath, QByteArray()));
        } else if (damage == "index damaged") {
            // 16 bytes across records 2 and 3
            QByteArray damaged = index;
            damaged.replace(2 * 16 + 8, 16, QByteArray(16, char(0x5a)));
            QVERIFY(writeAll(indexPath, damaged));
        } else if (damage == "index cut") {
            QVERIFY(writeAll(indexPath, index.left(index.size() - 16)));
        } else if (damage == "no description") {
            QVERIFY(QFile::remove(folder + "/run.ini"));
        } else if (damage == "garbage description") {
            QVERIFY(writeAll(folder + "/run.ini", "\x01\x02garbage"));
        } else if (damage == "data cut") {
            QVERIFY(writeAll(dataPath, data.left(data.size() - 4)));
            expected.last() = "ij";
        } else if (damage == "lock empty") {
            QVERIFY(writeAll(folder + "/lock", QByteArray()));
        } else if (damage == "lock garbage") {
            QVERIFY(writeAll(folder + "/lock", "\x7f garbage\n"));
        } else if (damage == "lock old") {
            QVERIFY(writeAll(folder + "/lock", "4242\nZarvolinDesk\nsome-other-computer\n"));
            QFile lock(folder + "/lock");
            QVERIFY(lock.open(QIODevice::ReadWrite));
            QVERIFY(lock.setFileTime(QDateTime(QDate(2001, 1, 1), QTime(0, 0)), QFileDevice::FileModificationTime));
        } else if (damage == "damaged length") {
            // the length of the fourth chunk ("h") now tells of 4 GB
            const int at = 7 + 4 + 8;
            QByteArray damaged = data;
            damaged[at + 3] = char(0xF0);
            QVERIFY(writeAll(dataPath, damaged));
            // only that chunk is lost: the index tells where the next begins
            rest = damaged.mid(at, 4 + 1);
            expected.removeAt(3);
            times.removeAt(3);
        }

        const QStringList texts = UnsavedRunRecovery::recoverAll();
        QVERIFY2(runFolders().isEmpty(), qPrintable(runFolders().join(", ")));
        QCOMPARE(texts.size(), 1);
        QVERIFY2(texts.first().contains(told), qPrintable(texts.first()));
        QString name;
        const QList<recfile::Chunk> chunks = savedRecording(&name);
        QVERIFY2(texts.first().contains(name), qPrintable(texts.first()));
        QCOMPARE(QFileInfo(name).completeBaseName(), QFileInfo(recorder.fileName()).completeBaseName());
        QCOMPARE(chunks.size(), expected.size());
        for (int i = 0; i < chunks.size(); ++i) {
            QCOMPARE(chunks.at(i).bytes, expected.at(i));
            if (i > 0)
                QVERIFY(chunks.at(i).ms >= chunks.at(i - 1).ms);
        }
        if (damage == "index damaged") {
            // The good records keep their times, the others lie between.
            for (int i : {0, 1, 4})
                QCOMPARE(chunks.at(i).ms, times.at(i));
        } else if (!damage.startsWith("index")) {
            for (int i = 0; i < chunks.size(); ++i)
                QCOMPARE(chunks.at(i).ms, times.at(i));
        }
        if (!rest.isEmpty()) {
            const QString restFile = ZPathLocal::kRecording + '/' + QFileInfo(name).completeBaseName()
                + "_unreadable.bin";
            QVERIFY2(texts.first().contains(QDir::toNativeSeparators(restFile)), qPrintable(texts.first()));
            QCOMPARE(readAll(restFile), rest);
        }
    }

    // A recording's journals damaged in their middle, or not readable now:
    // what the index tells of each chunk's place and time is used past the
    // damage, only the damaged chunks go to the rest file, and a journal
    // that is there but cannot be read keeps its run.
    void recordingJournalsDamagedInTheMiddle_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("told");
        QTest::newRow("data journal a folder") << "data folder" << "is a directory";
        QTest::newRow("data journal a link that loops") << "data loop" << "Too many levels of symbolic links";
        QTest::newRow("data journal without read rights") << "data unreadable" << "Permission denied";
        QTest::newRow("index a folder") << "index folder" << "is a directory";
        QTest::newRow("4 KB of the data damaged in the middle") << "data damaged" << "could not be read as chunks";
        QTest::newRow("index record duplicated") << "index duplicated" << "with 1500 chunk";
        QTest::newRow("index records out of order") << "index swapped" << "with 1500 chunk";
        QTest::newRow("index record with a wrong time") << "index time" << "times of 1 of its chunks";
        QTest::newRow("data journal missing") << "data missing" << "";
    }
    void recordingJournalsDamagedInTheMiddle()
    {
        QFETCH(QString, damage);
        QFETCH(QString, told);
        if (damage == "data unreadable" && geteuid() == 0)
            QSKIP("read rights do not bind root");
        RecordingCharger recorder;
        QVERIFY(recorder.startRecording());
        const QString folder = recorder.keepUnsavedRecording();
        QVERIFY(!folder.isEmpty());
        const QString indexPath = folder + "/index";
        const QString dataPath = folder + "/data";
        const Journals j = thirtySeconds();
        QByteArray index = j.index;
        QByteArray data = j.data;
        QList<recfile::Chunk> expected = j.chunks;
        QByteArray rest;
        const bool unreadable = damage == "data folder" || damage == "data loop" || damage == "data unreadable"
            || damage == "index folder";
        if (damage == "data damaged") {
            // 4 KB of noise from the middle of a chunk on: the chunks whose
            // lengths it hits are lost, their neighbours kept.
            const int from = int(j.offsets.at(750)) + 6;
            QRandomGenerator noise(7);
            for (int at = from; at < from + 4096; ++at)
                data[at] = char(noise.bounded(256));
            int first = 751;
            int last = first;
            while (j.offsets.at(last + 1) < from + 4096)
                ++last;
            rest = data.mid(int(j.offsets.at(first)), int(j.offsets.at(last + 1) - j.offsets.at(first)));
            for (int i = 750; i < j.chunks.size(); ++i)
                expected[i].bytes = data.mid(int(j.offsets.at(i)) + 4, j.chunks.at(i).bytes.size());
            expected.erase(expected.begin() + first, expected.begin() + last + 1);
            told = QStringLiteral("with %1 chunk").arg(expected.size());
        } else if (damage == "index duplicated") {
            index.insert(16 * 600, index.mid(16 * 600, 16));
        } else if (damage == "index swapped") {
            const QByteArray record = index.mid(16 * 600, 16);
            index.replace(16 * 600, 16, index.mid(16 * 601, 16));
            index.replace(16 * 601, 16, record);
        } else if (damage == "index time") {
            index.replace(16 * 600, 8, recfile::le64(29000));
        }
        QVERIFY(writeAll(indexPath, index));
        QVERIFY(writeAll(dataPath, data));
        if (damage == "data folder" || damage == "index folder") {
            const QString path = damage == "data folder" ? dataPath : indexPath;
            QVERIFY(QFile::remove(path));
            QVERIFY(QDir().mkdir(path));
        } else if (damage == "data loop") {
            QVERIFY(QFile::remove(dataPath));
            QVERIFY(QFile::link(dataPath, dataPath));
        } else if (damage == "data unreadable") {
            QVERIFY(QFile::setPermissions(dataPath, QFileDevice::Permissions()));
        } else if (damage == "data missing") {
            QVERIFY(QFile::remove(dataPath));
        }

        const QStringList texts = UnsavedRunRecovery::recoverAll();
        if (damage == "data missing") {
            // no recorded byte: nothing to save or tell
            QVERIFY(texts.isEmpty());
            QVERIFY2(runFolders().isEmpty(), qPrintable(runFolders().join(", ")));
            QVERIFY(files(ZPathLocal::kRecording).isEmpty());
            return;
        }
        QCOMPARE(texts.size(), 1);
        QVERIFY2(texts.first().contains(told), qPrintable(texts.first()));
        if (unreadable) {
            // The run stays as it was, named with the file and the reason,
            // and is saved whole once the file can be read.
            const QString blocked = damage == "index folder" ? indexPath : dataPath;
            QVERIFY2(texts.first().contains(QDir::toNativeSeparators(blocked)), qPrintable(texts.first()));
            QVERIFY(files(ZPathLocal::kRecording).isEmpty());
            QCOMPARE(runFolders().size(), 1);
            if (damage == "data unreadable")
                QVERIFY(QFile::setPermissions(dataPath, QFile::ReadOwner | QFile::WriteOwner));
            else
                QVERIFY(QFile::remove(blocked) || QDir(blocked).removeRecursively());
            if (damage == "index folder")
                QCOMPARE(readAll(dataPath), data);
            QVERIFY(writeAll(indexPath, index));
            QVERIFY(writeAll(dataPath, data));
            const QStringList later = UnsavedRunRecovery::recoverAll();
            QCOMPARE(later.size(), 1);
            QVERIFY2(later.first().contains("with 1500 chunk"), qPrintable(later.first()));
        }
        QVERIFY2(runFolders().isEmpty(), qPrintable(runFolders().join(", ")));
        QString name;
        const QList<recfile::Chunk> chunks = savedRecording(&name);
        QCOMPARE(chunks.size(), expected.size());
        // Every time is the recorded one; a time out of order is estimated
        // between its neighbours (here, 20 ms apart, the recorded one too).
        for (int i = 0; i < chunks.size(); ++i) {
            QCOMPARE(chunks.at(i).bytes, expected.at(i).bytes);
            QCOMPARE(chunks.at(i).ms, expected.at(i).ms);
        }
        const QString restFile = ZPathLocal::kRecording + '/' + QFileInfo(name).completeBaseName() + "_unreadable.bin";
        QCOMPARE(readAll(restFile), rest);
        const QString restTold = QStringLiteral("%1 byte(s) of it could not be read as chunks and are kept in %2")
                                     .arg(rest.size())
                                     .arg(QDir::toNativeSeparators(restFile));
        QVERIFY2(texts.first().contains(restTold) == !rest.isEmpty(), qPrintable(texts.first()));
        QVERIFY2(texts.first().contains("estimated") == (damage == "index time"), qPrintable(texts.first()));
    }

    // An export whose description is lost is still found and saved, its
    // sheets named after their files; a row whose write was cut is kept.
    void exportWithoutDescriptionIsSaved()
    {
        QString folder;
        {
            ExportJournal journal;
            exportRows(journal);
            folder = journal.keep();
        }
        QVERIFY(QFile::remove(folder + "/run.ini"));
        QFile sheet(folder + "/sheet_1.csv");
        QVERIFY(sheet.open(QIODevice::Append));
        sheet.write("5,\"row");
        sheet.close();
        const QStringList texts = UnsavedRunRecovery::recoverAll();
        QVERIFY(runFolders().isEmpty());
        QCOMPARE(texts.size(), 1);
        QVERIFY2(texts.first().contains("with 6 row"), qPrintable(texts.first()));
        const QStringList saved = files(ZPathLocal::kExportData);
        QCOMPARE(saved, QStringList{kProtocol + "_20260101_120000.xlsx"});
        QVector<QStringList> expected{kTitles};
        for (int n = 0; n < kRows; ++n)
            expected << rowText(n);
        expected << QStringList{"5", "row"};
        QCOMPARE(XlsxReadBack(ZPathLocal::kExportData + '/' + saved.first()).rows("sheet_1"), expected);
    }

    // A run that is left where it is is named once, with the reason, and
    // stays whole; it is saved once that reason has gone.
    void runLeftAloneIsNamedOnce_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("told");
        QTest::newRow("in use on another computer") << "other computer" << "on the computer some-other-computer";
        QTest::newRow("folder read-only") << "read-only" << "read-only";
    }
    void runLeftAloneIsNamedOnce()
    {
        QFETCH(QString, reason);
        QFETCH(QString, told);
        // A run left by a kill: its lock names a process that has gone.
        QCOMPARE(runChild({"leave", "recording"}), 0);
        QCOMPARE(runFolders().size(), 1);
        QString folder = UnsavedRun::folder() + '/' + runFolders().first();
        std::unique_ptr<ScratchMount> mount;
        const QString savedFolder = ZPathLocal::kUnsavedData;
        const auto restore = qScopeGuard([&savedFolder] { ZPathLocal::kUnsavedData = savedFolder; });
        if (reason == "other computer") {
            QVERIFY(writeAll(folder + "/lock", "4242\nZarvolinDesk\nsome-other-computer\n"));
        } else if (geteuid() == 0) {
            // As root only a read-only file system stops writes.
            mount = std::make_unique<ScratchMount>(TestEnvironment::instance()->root() + "/small", "size=4m");
            if (!mount->isMounted())
                QSKIP(qPrintable(mount->error()));
            ZPathLocal::kUnsavedData = mount->folder() + "/unsaved_data";
            QVERIFY(QDir().mkpath(ZPathLocal::kUnsavedData));
            QCOMPARE(QProcess::execute("cp", {"-a", folder, ZPathLocal::kUnsavedData}), 0);
            QVERIFY(QDir(folder).removeRecursively());
            QVERIFY(mount->setReadOnly(true));
        } else {
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        }
        const QString shownFolder = UnsavedRun::folder() + '/' + runFolders().first();

        QStringList texts = UnsavedRunRecovery::recoverAll();
        QCOMPARE(texts.size(), 1);
        QVERIFY2(texts.first().contains(told) && texts.first().contains(QDir::toNativeSeparators(shownFolder)),
                 qPrintable(texts.first()));
        QVERIFY(files(ZPathLocal::kRecording).isEmpty());
        QVERIFY(UnsavedRunRecovery::recoverAll().isEmpty()); // told once

        if (mount)
            QVERIFY(mount->setReadOnly(false));
        else if (reason == "read-only")
            QVERIFY(QFile::setPermissions(shownFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        else
            QVERIFY(QFile::remove(shownFolder + "/lock"));
        texts = UnsavedRunRecovery::recoverAll();
        QCOMPARE(texts.size(), 1);
        QVERIFY2(texts.first().contains("with 5 chunk"), qPrintable(texts.first()));
        QCOMPARE(savedRecording().size(), kChunks.size());
        QVERIFY(runFolders().isEmpty());
    }
};

int main(int argc, char** argv)
{
    if (argc > 2 && QByteArray(argv[1]) == "--child") {
        // in the throwaway home of the parent
        return childMain(argc, argv);
    }
    TestEnvironment environment;
    QCoreApplication app(argc, argv);
    TestEnvironment::applyProgramIdentity();
    TestUnsavedRunRecovery test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_unsavedrunrecovery.moc"
