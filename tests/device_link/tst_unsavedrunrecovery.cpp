// Saving what a run left behind: a kill at any step of a save leaves the run
// or the saved file, never both and never neither; a damaged run is saved
// with every intact byte, or kept where it is and named to the user once.
// A kill is a child process (this program started again with "--child")
// that ends itself at the chosen step of the save.
#include "damagedjournals.h"
#include "recordingfile.h"
#include "scratchmount.h"
#include "smalldisk.h"
#include "testenvironment.h"
#include "xlsxreadback.h"

#include "ModelView/View/currentmodelmanager.h"
#include "common/zpathlocal.h"
#include "device_link/export/exportjournal.h"
#include "device_link/recording/recordingcharger.h"
#include "device_link/recording/restfile.h"
#include "device_link/recording/unsavedrun.h"
#include "device_link/recording/unsavedrunrecovery.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <QScopeGuard>
#include <QtTest>

#include <fstream>
#include <functional>
#include <string>
#include <tuple>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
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

// The sheet of an export of exportRows() as its workbook holds it: the
// titles, then each row.
QVector<QStringList> exportedRows()
{
    QVector<QStringList> rows{kTitles};
    for (int n = 0; n < kRows; ++n)
        rows << rowText(n);
    return rows;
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

const QStringList kSteps{"copy-made", "marked", "placed", "published", "hidden"};

UnsavedRun::Step stepNamed(const QByteArray& name)
{
    return UnsavedRun::Step(kSteps.indexOf(QString::fromLatin1(name)));
}

// The child: "--child save <recording|export> <step>" records or exports
// and saves, ending at step; "--child leave <recording|export>" ends while
// recording or exporting; "--child recover <step>" recovers, ending at step
// ("<step>#<n>": where it is reached the n-th time).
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
        const UnsavedRun::Step end = stepNamed(step.split('#').first());
        const int times = step.contains('#') ? step.split('#').last().toInt() : 1;
        UnsavedRun::setStepHook([end, times, reached = 0](UnsavedRun::Step step) mutable {
            if (step == end && ++reached == times)
                _exit(0);
        });
    }
    if (what == "recover") {
        UnsavedRunRecovery::recoverAll();
        return 3; // the step was never reached
    }
    // Left, the process ends as a kill ends it: the run as it is, its lock
    // file too.
    if (kind == "recording") {
        RecordingCharger recorder;
        record(recorder);
        if (what == "leave")
            _exit(0);
        recorder.finishRecording();
    } else {
        ExportJournal journal;
        exportRows(journal);
        if (what == "leave")
            _exit(0);
        QString kept;
        if (journal.save(ZPathLocal::kExportData + QLatin1Char('/') + journal.targetName(), &kept))
            journal.remove();
    }
    _exit(3);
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

// name with "_<n>" put before its suffix.
QString numbered(const QString& name, const QString& n)
{
    const QFileInfo info(name);
    return info.absolutePath() + '/' + info.completeBaseName() + '_' + n + '.' + info.suffix();
}

// Makes every later open of a file fail (too many open files) until the
// guard goes: what a process that has used up its files meets.
class FilesUsedUp
{
public:
    FilesUsedUp() { getrlimit(RLIMIT_NOFILE, &saved_); }
    ~FilesUsedUp() { restore(); }
    void useUp()
    {
        const int lowest = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        ::close(lowest);
        rlimit limit = saved_;
        limit.rlim_cur = rlim_t(lowest);
        used_ = setrlimit(RLIMIT_NOFILE, &limit) == 0;
    }
    void restore()
    {
        if (used_)
            setrlimit(RLIMIT_NOFILE, &saved_);
        used_ = false;
    }

private:
    rlimit saved_{};
    bool used_ = false;
};

// Saves the export of journal as target at its end (way "end"), else
// leaves it and saves it as the next start does ("next start"); told gets
// what the user learns. Ways ending ", folder left": the program ended once
// that save was done, before the run's folder went, and the start after
// tells it.
void saveExport(ExportJournal& journal, const QString& target, const QString& way, QString* told)
{
    const bool folderLeft = way.endsWith(", folder left");
    if (way.startsWith("end")) {
        QString keptFile;
        QVERIFY2(journal.save(target, &keptFile), qPrintable(journal.errorString()));
        if (!folderLeft) {
            journal.remove();
            *told = journal.notes().join(' ');
            return;
        }
    }
    journal.keep();
    if (way == "next start, folder left")
        QCOMPARE(runChild({"recover", "published"}), 0);
    const QStringList texts = UnsavedRunRecovery::recoverAll();
    QCOMPARE(texts.size(), 1);
    *told = texts.first();
}

void saveExport(ExportJournal& journal, const QString& target, bool live, QString* told)
{
    saveExport(journal, target, QString(live ? "end" : "next start"), told);
}

// A sheet whose rows list nodes, as those of node frame 2 and of the
// angle-of-arrival node frame do: the fields up to a node count, then each
// node's; the titles name one node's. Without node fields a row is of the
// titles' width.
struct NodeSheet
{
    QStringList titles;
    int fixed; // fields up to and with the count
    int nodeFields;

    QList<QVariant> row(int n, int nodes) const
    {
        QList<QVariant> values;
        for (int i = 0; i < fixed - (nodeFields > 0 ? 1 : 0); ++i)
            values << n + i / 2.0;
        if (nodeFields > 0)
            values << nodes;
        for (int k = 0; k < nodes; ++k) {
            for (int f = 0; f < nodeFields; ++f)
                values << k * 10 + f;
        }
        return values;
    }
};

NodeSheet nodeSheet(const QString& kind)
{
    if (kind == "angle of arrival")
        return {{"localTime(ms)", "systemTime(ms)", "voltage(V)", "nodeCount", "role", "id", "dis(m)", "angle(deg)",
                 "fpRssi(dB)", "rxRssi(dB)"},
                4,
                6};
    if (kind == "node frame 2") {
        QStringList titles{"localTime(ms)", "systemTime(ms)"};
        for (const char* name : {"eop", "pos", "vel", "g", "a", "angle"}) {
            for (const char* axis : {"x", "y", "z"})
                titles << QStringLiteral("%1_%2").arg(name, axis);
        }
        titles << "q_0" << "q_1" << "q_2" << "q_3" << "voltage(V)" << "nodeCount" << "role" << "id" << "dis(m)"
               << "fpRssi(dB)" << "rxRssi(dB)";
        return {titles, 26, 5};
    }
    return {{"n", "half", "one and a half"}, 3, 0};
}

// The description of the run in folder changed by edit; false when it
// cannot be read or written.
bool editDescription(const QString& folder, const std::function<void(QJsonObject*)>& edit)
{
    QJsonObject description = QJsonDocument::fromJson(readAll(folder + "/run.ini")).object();
    if (description.isEmpty())
        return false;
    edit(&description);
    return writeAll(folder + "/run.ini", QJsonDocument(description).toJson());
}

// The run's description without the entries keys (as an earlier version
// wrote it, or with them lost).
bool forgetInDescription(const QString& folder, const QStringList& keys)
{
    return editDescription(folder, [&keys](QJsonObject* description) {
        for (const QString& key : keys)
            description->remove(key);
    });
}

// A run as an earlier version left it: its description without the key
// of checked rows and without the numbers of fields of its sheets' rows,
// its sheet's lines without their checks (the first field).
bool forgetWidths(const QString& folder)
{
    QFile sheet(folder + "/sheet_1.csv");
    if (!forgetInDescription(folder, {"widths", "rowKey"}) || !sheet.open(QIODevice::ReadOnly))
        return false;
    QList<QByteArray> lines = sheet.readAll().split('\n');
    sheet.close();
    for (QByteArray& line : lines)
        line.remove(0, line.startsWith("#zr:") ? line.indexOf(',') + 1 : 0);
    return sheet.open(QIODevice::WriteOnly | QIODevice::Truncate) && sheet.write(lines.join('\n')) > 0;
}

// The most memory this process held since resetPeak, above what it held
// then, in MB; -1 when the system does not tell it.
class PeakMemory
{
public:
    bool reset()
    {
        std::ofstream clear("/proc/self/clear_refs");
        clear << "5";
        clear.close();
        before_ = kib("VmRSS");
        return bool(clear) && before_ >= 0 && kib("VmHWM") <= before_ + 1024;
    }
    double megabytes() const { return double(kib("VmHWM") - before_) / 1024.0; }

private:
    static long kib(const char* key)
    {
        std::ifstream status("/proc/self/status");
        const std::string prefix = std::string(key) + ':';
        for (std::string line; std::getline(status, line);) {
            if (line.compare(0, prefix.size(), prefix) == 0)
                return std::stol(line.substr(prefix.size()));
        }
        return -1;
    }
    long before_ = -1;
};

// Every entry below folder with what it holds: a file its bytes, a link
// where it leads.
QMap<QString, QByteArray> treeOf(const QString& folder)
{
    QMap<QString, QByteArray> tree;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        tree.insert(info.filePath(), info.isSymLink() ? "link to " + info.symLinkTarget().toUtf8()
                                         : info.isDir()   ? QByteArray("folder")
                                                          : readAll(info.filePath()));
    }
    return tree;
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

// The data journal the recorder writes of chunks (its run removed again).
QByteArray journalOf(const QList<QByteArray>& chunks)
{
    RecordingCharger recorder;
    if (!recorder.startRecording())
        return QByteArray();
    for (const QByteArray& chunk : chunks)
        recorder.appendData(chunk);
    const QString folder = recorder.keepUnsavedRecording();
    const QByteArray data = readAll(folder + "/data");
    QDir(folder).removeRecursively();
    return data;
}

// kChunks, 3 ms apart, as an earlier version of the recorder wrote them.
Journals earlierJournals()
{
    Journals j;
    for (int i = 0; i < kChunks.size(); ++i) {
        j.chunks << recfile::Chunk{3 * i, kChunks.at(i)};
        j.offsets << j.data.size();
        j.index += recfile::le64(3 * i) + recfile::le64(j.data.size());
        j.data += recfile::le32(kChunks.at(i).isNull() ? 0xFFFFFFFFu : quint32(kChunks.at(i).size())) + kChunks.at(i);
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

    // The start after a recording was left: it is saved, its chunks told,
    // with rest beside it in the rest file, told with its count and place,
    // all in one text (told); its chunks.
    void recoverTheRun(const QByteArray& rest, QString* told, QList<recfile::Chunk>* chunks)
    {
        const QStringList texts = UnsavedRunRecovery::recoverAll();
        QVERIFY2(runFolders().isEmpty(), qPrintable(runFolders().join(", ")));
        QCOMPARE(texts.size(), 1);
        *told = texts.first();
        QString name;
        *chunks = savedRecording(&name);
        QVERIFY2(told->contains(QStringLiteral("with %1 chunk").arg(chunks->size())), qPrintable(*told));
        const QString restFile = ZPathLocal::kRecording + '/' + QFileInfo(name).completeBaseName() + "_unreadable.bin";
        QCOMPARE(readAll(restFile), rest);
        QVERIFY2(told->contains(QStringLiteral("%1 byte(s) of it could not be read as chunks and are kept in %2")
                                    .arg(rest.size())
                                    .arg(QDir::toNativeSeparators(restFile)))
                     == !rest.isEmpty(),
                 qPrintable(*told));
    }

    // A recording of kChunks left unsaved, its folder unlocked.
    QString leftRecording(RecordingCharger& recorder)
    {
        record(recorder);
        return recorder.keepUnsavedRecording();
    }

    // A recording of kChunks or an export of kRows left unsaved: its
    // folder, and the name of the file it was started to make.
    QString leftRun(const QString& kind, QString* started)
    {
        if (kind == "recording") {
            RecordingCharger recorder;
            const QString folder = leftRecording(recorder);
            *started = QFileInfo(recorder.fileName()).fileName();
            return folder;
        }
        ExportJournal journal;
        exportRows(journal);
        *started = journal.targetName();
        return journal.keep();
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
                for (const QString& step : kSteps)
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
        // The next start sees what is left to do (after "hidden", a folder
        // under its hidden name alone).
        QVERIFY(UnsavedRun::holdsWork());
        const QStringList told = UnsavedRunRecovery::recoverAll();
        QVERIFY2(runFolders().isEmpty(), qPrintable(runFolders().join(", ")));
        QVERIFY(!UnsavedRun::holdsWork());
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
            const QVector<QStringList> expected = exportedRows();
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
        QTest::newRow("index missing") << "index missing" << "times of 5 of its chunks";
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
        // The journals as an earlier version of the recorder left them.
        QVERIFY(writeAll(indexPath, earlierJournals().index));
        QVERIFY(writeAll(dataPath, earlierJournals().data));
        const QByteArray index = readAll(indexPath);
        const QByteArray data = readAll(dataPath);
        QList<qint64> times = indexTimes(index);
        QCOMPARE(times.size(), kChunks.size());
        QList<QByteArray> expected = kChunks;
        QByteArray rest;
        if (damage == "index empty") {
            QVERIFY(writeAll(indexPath, QByteArray()));
        } else if (damage == "index missing") {
            QVERIFY(QFile::remove(indexPath));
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

    // An export's row journal damaged as a bit flip, a torn write or a
    // stray write leaves it: the rows around the damage are saved, the
    // damaged bytes are kept beside the workbook, named to the user with
    // their count, and the run goes once both are saved.
    void damagedExportKeepsEveryIntactRow_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("live"); // the save at the export's end, else the recovery at the next start
        QTest::newRow("intact") << "intact" << false;
        QTest::newRow("quote at start of row 10 of 886") << "quote" << false;
        QTest::newRow("quote, the rest file's name taken") << "quote, name taken" << false;
        QTest::newRow("cut last row") << "cut" << false;
        QTest::newRow("garbage in the middle") << "garbage" << false;
        QTest::newRow("decimal point turned comma") << "comma" << false;
        QTest::newRow("title row damaged") << "titles" << false;
        QTest::newRow("nothing but a cut row") << "only cut" << false;
        QTest::newRow("quote, saved at the end") << "quote" << true;
        QTest::newRow("garbage, saved at the end") << "garbage" << true;
        QTest::newRow("decimal point turned comma, saved at the end") << "comma" << true;
    }
    void damagedExportKeepsEveryIntactRow()
    {
        QFETCH(QString, damage);
        QFETCH(bool, live);
        constexpr int kManyRows = 886;
        const QStringList titles{"n", "half", "name"};
        const auto values = [](int n) { return QList<QVariant>{n, n / 2.0, QStringLiteral("row %1").arg(n)}; };
        ExportJournal journal;
        QVERIFY(journal.start(kProtocol + QStringLiteral("_20260101_120000.xlsx")));
        QCOMPARE(journal.addSheet(kProtocol, titles), kProtocol);
        for (int n = 0; n < kManyRows; ++n)
            QVERIFY(journal.writeRow(kProtocol, values(n)));
        const QString sheetPath = journal.files().first();
        QByteArray bytes = readAll(sheetPath);
        // Where each line begins: the titles' line 0, row n's line n + 1.
        QList<int> lineStart{0};
        for (int at = bytes.indexOf('\n'); at >= 0; at = bytes.indexOf('\n', at + 1))
            lineStart << at + 1;
        QCOMPARE(lineStart.size(), kManyRows + 2);
        int from = 0; // the damaged bytes
        int to = 0;
        if (damage.startsWith("quote")) {
            from = lineStart.at(10);
            to = lineStart.at(11);
            bytes[from] = '"';
        } else if (damage == "cut") {
            bytes.chop(3);
            from = lineStart.at(kManyRows);
            to = bytes.size();
        } else if (damage == "garbage") {
            const int at = lineStart.at(400) + 5;
            const QByteArray garbage
                = QByteArray("\x01\xfe\x7fgarbage\"\"x,\r\n\xbb\xbb,\"") + QByteArray(20, char(0xaa));
            bytes.replace(at, garbage.size(), garbage);
            from = lineStart.at(400);
            to = bytes.indexOf('\n', at + garbage.size()) + 1; // the first line end after it
        } else if (damage == "comma") {
            from = lineStart.at(302); // row 301: 301,150.5,"row 301"
            to = lineStart.at(303);
            const int point = bytes.indexOf("150.5", from);
            QVERIFY(point > 0 && point < to);
            bytes[point + 3] = ',';
        } else if (damage == "titles") {
            bytes[0] = 'x';
            to = lineStart.at(1);
        } else if (damage == "only cut") {
            bytes.truncate(lineStart.at(1) + 5);
            from = lineStart.at(1);
            to = bytes.size();
        }
        QVERIFY(writeAll(sheetPath, bytes));
        const QString base = ZPathLocal::kExportData + '/' + kProtocol + "_20260101_120000";
        QString restFile = base + "_unreadable.bin";
        if (damage.endsWith("name taken")) {
            QVERIFY(writeAll(restFile, "an earlier one"));
            restFile = base + "_unreadable_2.bin";
        }

        QString told;
        saveExport(journal, base + ".xlsx", live, &told);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(runFolders().isEmpty(), qPrintable(runFolders().join(", ")));
        // The rows whose lines lie outside the damage, in the workbook.
        QVector<QStringList> expected{from == 0 && to > 0 ? QStringList() : titles}; // row 1 empty without titles
        for (int n = 0; n < kManyRows; ++n) {
            if ((lineStart.at(n + 1) >= to || lineStart.at(n + 2) <= from) && lineStart.at(n + 2) <= bytes.size())
                expected << QStringList{QString::number(n), QString::number(n / 2.0),
                                        QStringLiteral("row %1").arg(n)};
        }
        const int kept = expected.size() - 1;
        if (kept > 0) {
            QCOMPARE(XlsxReadBack(base + ".xlsx").rows(kProtocol), expected);
            QVERIFY2(live || told.contains(QStringLiteral("with %1 row").arg(kept)), qPrintable(told));
        } else {
            QVERIFY(!QFileInfo::exists(base + ".xlsx"));
            QVERIFY2(told.contains("held no whole row"), qPrintable(told));
        }
        if (to == 0) {
            QCOMPARE(kept, kManyRows);
            QVERIFY(!QFileInfo::exists(restFile));
            QVERIFY2(!told.contains("could not be read"), qPrintable(told));
            return;
        }
        // The damaged bytes, and nothing else, beside it.
        QCOMPARE(readAll(restFile), bytes.mid(from, to - from));
        QVERIFY2(told.contains(QStringLiteral("%1 byte(s) of it could not be read as rows and are kept in %2")
                                   .arg(to - from)
                                   .arg(QDir::toNativeSeparators(restFile))),
                 qPrintable(told));
        qInfo("%d of %d rows kept, %d bytes in %s", kept, kManyRows, to - from,
              qPrintable(QFileInfo(restFile).fileName()));
    }

    // An export whose journal holds rows of another export before its
    // titles (a page of that one's file written there), its description
    // without its key: the workbook holds its own rows, and the other's
    // are damage, beside it.
    void anotherExportsRowsAreNoneOfTheWorkbook_data()
    {
        QTest::addColumn<int>("otherRows");
        QTest::newRow("5 rows of another export") << 5;
        QTest::newRow("20 rows of another export") << 20;
    }
    void anotherExportsRowsAreNoneOfTheWorkbook()
    {
        QFETCH(int, otherRows);
        constexpr int kOwnRows = 60;
        ExportJournal other;
        QVERIFY(other.start(kProtocol + QStringLiteral("_20260101_110000.xlsx")));
        QCOMPARE(other.addSheet(kProtocol, {"other"}), kProtocol);
        for (int n = 0; n < otherRows; ++n)
            QVERIFY(other.writeRow(kProtocol, {QStringLiteral("other %1").arg(n)}));
        const QByteArray otherBytes = readAll(other.files().first());
        other.remove();
        ExportJournal journal;
        QVERIFY(journal.start(kProtocol + QStringLiteral("_20260101_120000.xlsx")));
        QCOMPARE(journal.addSheet(kProtocol, kTitles), kProtocol);
        for (int n = 0; n < kOwnRows; ++n)
            QVERIFY(journal.writeRow(kProtocol, row(n)));
        const QString sheetPath = journal.files().first();
        QVERIFY(forgetInDescription(journal.folder(), {"rowKey"}));
        QVERIFY(writeAll(sheetPath, otherBytes + readAll(sheetPath)));

        const QString base = ZPathLocal::kExportData + '/' + kProtocol + "_20260101_120000";
        QString told;
        saveExport(journal, base + ".xlsx", false, &told);
        if (QTest::currentTestFailed())
            return;
        QVector<QStringList> expected{kTitles};
        for (int n = 0; n < kOwnRows; ++n)
            expected << rowText(n);
        QCOMPARE(XlsxReadBack(base + ".xlsx").rows(kProtocol), expected);
        QVERIFY2(told.contains(QStringLiteral("with %1 row").arg(kOwnRows)), qPrintable(told));
        QCOMPARE(readAll(base + "_unreadable.bin"), otherBytes);
        QVERIFY2(told.contains(QStringLiteral("%1 byte(s) of it could not be read as rows").arg(otherBytes.size())),
                 qPrintable(told));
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
        QTest::newRow("the same, the rest file's name taken")
            << "data damaged, name taken" << "could not be read as chunks";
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
        if (damage.startsWith("data damaged")) {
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

        // A file of another program under the rest file's name stays.
        QString taken;
        if (damage.endsWith("name taken")) {
            const std::vector<std::unique_ptr<UnsavedRun>> runs = UnsavedRun::abandoned();
            QCOMPARE(int(runs.size()), 1);
            taken = ZPathLocal::kRecording + '/' + QFileInfo(runs.front()->targetName()).completeBaseName()
                + "_unreadable.bin";
            QVERIFY(QDir().mkpath(ZPathLocal::kRecording));
            QVERIFY(writeAll(taken, "an earlier one"));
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
        const QString restFile = ZPathLocal::kRecording + '/' + QFileInfo(name).completeBaseName()
            + (taken.isEmpty() ? "_unreadable.bin" : "_unreadable_2.bin");
        QCOMPARE(readAll(restFile), rest);
        if (!taken.isEmpty())
            QCOMPARE(readAll(taken), QByteArray("an earlier one"));
        const QString restTold = QStringLiteral("%1 byte(s) of it could not be read as chunks and are kept in %2")
                                     .arg(rest.size())
                                     .arg(QDir::toNativeSeparators(restFile));
        QVERIFY2(texts.first().contains(restTold) == !rest.isEmpty(), qPrintable(texts.first()));
        QVERIFY2(texts.first().contains("estimated") == (damage == "index time"), qPrintable(texts.first()));
    }

    // Journals damaged as power losses, stray writes and faulty copies leave
    // them, their chunks random bytes or binary frames (cut anywhere, or
    // whole, all of one size): every chunk whose
    // record the damage left whole is saved once, with its recorded time
    // unless its index record is lost too; no chunk that never was (none of
    // zeros, none of a range written twice); every other byte of the data
    // journal is beside it, in order, to the last; and the note tells what
    // was damaged, how many chunks were saved and which times are estimated.
    void damagedJournalsKeepEveryIntactChunk_data()
    {
        using journals::Damage;
        QTest::addColumn<QString>("payload");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("bytes");
        const QList<std::tuple<const char*, Damage::Kind, int, int>> damages{
            {"a page of the data zeroed", Damage::ZeroDataPage, 700, 0},
            {"the pages of the data and of its index records zeroed", Damage::ZeroBothPages, 700, 0},
            {"a page of the data and the index from its records on zeroed", Damage::ZeroIndexToTheEnd, 700, 0},
            {"1000 bytes deleted", Damage::DeleteRange, 600, 1000},
            {"1000 bytes written twice", Damage::DuplicateRange, 600, 1000},
            {"3 bytes put in", Damage::InsertBytes, 800, 3},
            {"1 byte of a length at the end", Damage::TornLength, 0, 1},
            {"3 bytes of a length at the end", Damage::TornLength, 0, 3},
            {"a page of zeros at the end", Damage::ZerosAtTheEnd, 0, 0},
            {"a page of the data and the index from its records on zeroed, and a page of zeros at the end",
             Damage::PowerLoss, 700, 0},
            {"a page of zeros and stray bytes at the end", Damage::StrayAfterZeros, 0, 4096},
            {"100 zeros and stray bytes at the end", Damage::StrayAfterZeros, 0, 100},
            {"a page of zeros and a chunk the index does not tell at the end", Damage::ChunkAfterZeros, 0, 4096}};
        for (const QString payload : {"noise", "frames", "whole frames"}) {
            for (const auto& damage : damages) {
                // Chunks all of one size tell no shift of the index's places:
                // past a range deleted or put in, their times are estimated.
                if (payload == "whole frames" && std::get<1>(damage) >= Damage::DeleteRange
                    && std::get<1>(damage) <= Damage::InsertBytes)
                    continue;
                QTest::addRow("%s, %s", std::get<0>(damage), qPrintable(payload))
                    << payload << int(std::get<1>(damage)) << std::get<2>(damage) << std::get<3>(damage);
            }
        }
    }
    void damagedJournalsKeepEveryIntactChunk()
    {
        QFETCH(QString, payload);
        QFETCH(int, kind);
        QFETCH(int, at);
        QFETCH(int, bytes);
        RecordingCharger recorder;
        QVERIFY(recorder.startRecording());
        const QString folder = recorder.keepUnsavedRecording();
        const journals::Journals recorded = journals::record(
            1500,
            payload == "noise"    ? journals::Payload::Noise
                : payload == "frames" ? journals::Payload::Frames
                                      : journals::Payload::WholeFrames,
            47);
        const journals::Damaged damaged
            = journals::damage(recorded, journals::Damage{journals::Damage::Kind(kind), at, bytes});
        QVERIFY(writeAll(folder + "/index", damaged.index));
        QVERIFY(writeAll(folder + "/data", damaged.data));

        QString told;
        QList<recfile::Chunk> chunks;
        recoverTheRun(damaged.rest, &told, &chunks);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(chunks.size(), damaged.kept.size());
        for (int i = 0; i < chunks.size(); ++i) {
            QCOMPARE(chunks.at(i).bytes, damaged.kept.at(i).bytes);
            if (damaged.timeKnown.at(i))
                QCOMPARE(chunks.at(i).ms, damaged.kept.at(i).ms);
            if (i > 0)
                QVERIFY(chunks.at(i).ms >= chunks.at(i - 1).ms);
        }
        QVERIFY(!damaged.rest.isEmpty());
        QVERIFY2(told.contains("Its recorded data was damaged in"), qPrintable(told));
        // (Zeros with more bytes after them at the end are not held to one
        // telling here.)
        if (kind != journals::Damage::StrayAfterZeros && kind != journals::Damage::ChunkAfterZeros)
            QVERIFY2(told.contains("zeros") == (kind <= journals::Damage::ZeroIndexToTheEnd
                                                 || kind == journals::Damage::ZerosAtTheEnd
                                                 || kind == journals::Damage::PowerLoss),
                     qPrintable(told));
        if (damaged.estimated > 0)
            QVERIFY2(told.contains(QStringLiteral("The times of %1 of its chunks").arg(damaged.estimated)),
                     qPrintable(told));
        else
            QVERIFY2(!told.contains("estimated"), qPrintable(told));
        QVERIFY2(!told.contains("cut short"), qPrintable(told));
    }

    // The recorder's journal is laid out as spelled out in damagedjournals.h:
    // a head, then a record per chunk that checks itself; no index beside
    // it. Saved at the next start, each chunk has the time its record tells.
    void recorderWritesRecordsThatCheckThemselves()
    {
        RecordingCharger recorder;
        const QString folder = leftRecording(recorder);
        QVERIFY(!QFileInfo::exists(folder + "/index"));
        const QByteArray data = readAll(folder + "/data");
        QVERIFY(data.size() > journals::kHead);
        const quint32 salt = qFromLittleEndian<quint32>(data.constData() + 8);
        QList<recfile::Chunk> chunks;
        for (qint64 at = journals::kHead; chunks.size() < kChunks.size() && at + 24 <= data.size();) {
            const qint64 ms = qFromLittleEndian<qint64>(data.constData() + at + 16);
            chunks << recfile::Chunk{ms, kChunks.at(chunks.size())};
            at += journals::kRecordHead + kChunks.at(chunks.size() - 1).size();
        }
        QCOMPARE(chunks.size(), kChunks.size());
        journals::Written written = journals::write(chunks, salt);
        // the null chunk's length tells it null
        QCOMPARE(kChunks.at(1), QByteArray());
        written.data.replace(int(written.begins.at(1)), journals::kRecordHead,
                             journals::recordOf(salt, 1, chunks.at(1), true));
        QCOMPARE(data.toHex(), written.data.toHex());

        const QStringList told = UnsavedRunRecovery::recoverAll();
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().contains("with 5 chunk") && !told.first().contains("damaged"), qPrintable(told.first()));
        const QList<recfile::Chunk> saved = savedRecording();
        QCOMPARE(saved.size(), chunks.size());
        for (int i = 0; i < saved.size(); ++i) {
            QCOMPARE(saved.at(i).bytes, chunks.at(i).bytes);
            QCOMPARE(saved.at(i).ms, chunks.at(i).ms);
        }
    }

    // A journal of records that check themselves, damaged as kills, power
    // losses, stray writes and faulty copies leave it: every record the
    // damage left whole is saved once, in order, with its own time; none is
    // made up or merged; every other byte is beside the recording, in order;
    // and what is told (damaged places, zeros, chunks missing, chunks held
    // again, the rest file) is what the damage did.
    void damagedRecordsKeepEveryIntactChunk_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QString>("shape");
        QTest::addColumn<int>("lost");     // written chunks not saved
        QTest::addColumn<int>("missing");  // told as missing
        QTest::addColumn<int>("repeated"); // told as held again
        QTest::addColumn<bool>("zeros");   // told as holding zeros
        const QList<std::tuple<const char*, int, int, int, bool>> shapes{
            {"a length swallowing the next record", 1, 1, 0, false},
            {"a length bit flipped near the end", 1, 1, 0, false},
            {"150 bytes deleted near the end", -1, -1, 0, false},
            {"three whole records written again", 0, 0, 3, false},
            {"ten whole records deleted", 10, 10, 0, false},
            {"ten whole records deleted and three written again", 10, 10, 3, false},
            {"512 zeros not aligned", -1, -1, 0, true},
            {"333 zeros at an odd place", -1, -1, 0, true},
            {"a page of zeros", -1, -1, 0, true},
            {"a power loss: the last pages zeros, and a page more", -1, -1, 0, true},
            {"a few records then a cut end", 1, 0, 0, false},
            {"another run's records in the middle", 0, 0, 0, false},
            {"another run's journal appended", 0, 0, 0, false},
            {"4 KB of noise", -1, -1, 0, false},
            {"3 bytes put into a record", 1, 1, 0, false},
            {"1000 bytes written twice", 0, 0, -1, false},
            {"the head zeroed", 0, 0, 0, false},
            {"a torn record at the end", 0, 0, 0, false},
            {"records 300-349 and 1000-1049 swapped", 0, 0, 0, false},
            {"records 600-649 moved to the end", 0, 0, 0, false},
            {"a copy of record 1200 before record 300", 0, 0, 1, false},
            {"three whole records written again before their place", 0, 0, 3, false},
            {"ranges swapped, ten whole records deleted, a copy placed earlier, the head zeroed", 10, 10, 1, false}};
        for (const QString payload : {"noise", "whole frames"}) {
            for (const auto& shape : shapes)
                QTest::addRow("%s, %s", std::get<0>(shape), qPrintable(payload))
                    << payload << QString(std::get<0>(shape)) << std::get<1>(shape) << std::get<2>(shape)
                    << std::get<3>(shape) << std::get<4>(shape);
        }
    }
    void damagedRecordsKeepEveryIntactChunk()
    {
        QFETCH(QString, payload);
        QFETCH(QString, shape);
        QFETCH(int, lost);
        QFETCH(int, missing);
        QFETCH(int, repeated);
        QFETCH(bool, zeros);
        RecordingCharger recorder;
        QVERIFY(recorder.startRecording());
        const QString folder = recorder.keepUnsavedRecording();
        const journals::Payload kind = payload == "noise" ? journals::Payload::Noise : journals::Payload::WholeFrames;
        const int count = shape == "a few records then a cut end" ? 3 : 1500;
        const journals::Written written = journals::write(count, kind, 47);
        journals::Shaped j(written);
        QRandomGenerator noise(11);
        QByteArray random(4096, '\0');
        for (char& byte : random)
            byte = char(noise.bounded(256));
        if (shape == "a length swallowing the next record") {
            const qint64 at = j.placeOf(200) + 24;
            const quint32 swallowing = quint32(written.chunks.at(200).bytes.size() + journals::kRecordHead
                                               + written.chunks.at(201).bytes.size());
            j.overwrite(at, recfile::le32(swallowing));
        } else if (shape == "a length bit flipped near the end") {
            const qint64 at = j.placeOf(1400) + 24;
            j.overwrite(at, QByteArray(1, char(j.bytes().at(int(at)) ^ 0x10)));
        } else if (shape == "150 bytes deleted near the end") {
            j.remove(j.placeOf(1450) + 7, 150);
        } else if (shape == "three whole records written again") {
            j.copy(j.placeOf(600), j.placeOf(603) - j.placeOf(600), j.placeOf(603));
        } else if (shape.startsWith("ten whole records deleted")) {
            j.remove(j.placeOf(600), j.placeOf(610) - j.placeOf(600));
            if (shape.endsWith("written again"))
                j.copy(j.placeOf(900), j.placeOf(903) - j.placeOf(900), j.placeOf(903));
        } else if (shape == "512 zeros not aligned") {
            j.zero(j.placeOf(700) + 37, 512);
        } else if (shape == "333 zeros at an odd place") {
            j.zero(j.placeOf(700) + 11, 333);
        } else if (shape == "a page of zeros") {
            j.zero(j.placeOf(700) - j.placeOf(700) % 4096, 4096);
        } else if (shape.startsWith("a power loss")) {
            const qint64 page = j.placeOf(1400) - j.placeOf(1400) % 4096;
            j.zero(page, j.size() - page);
            j.insert(j.size(), QByteArray(4096, '\0'));
        } else if (shape == "a few records then a cut end") {
            j.cut(j.size() - 5);
        } else if (shape == "another run's records in the middle") {
            j.insertForeign(j.placeOf(800), journals::write(50, kind, 5, 0x0badcafe));
        } else if (shape == "another run's journal appended") {
            j.insertForeign(j.size(), journals::write(50, kind, 5, 0x0badcafe));
        } else if (shape == "4 KB of noise") {
            j.overwrite(j.placeOf(750) + 6, random);
        } else if (shape == "3 bytes put into a record") {
            j.insert(j.placeOf(800) + 5, QByteArray(3, char(0x7f)));
        } else if (shape == "1000 bytes written twice") {
            j.copy(j.placeOf(600) + 7, 1000, j.placeOf(600) + 7 + 1000);
        } else if (shape == "the head zeroed") {
            j.zero(0, journals::kHead);
        } else if (shape == "records 300-349 and 1000-1049 swapped") {
            j.swap(j.placeOf(300), j.placeOf(350) - j.placeOf(300), j.placeOf(1000), j.placeOf(1050) - j.placeOf(1000));
        } else if (shape == "records 600-649 moved to the end") {
            j.move(j.placeOf(600), j.placeOf(650) - j.placeOf(600), j.size());
        } else if (shape == "a copy of record 1200 before record 300") {
            j.copy(j.placeOf(1200), j.placeOf(1201) - j.placeOf(1200), j.placeOf(300));
        } else if (shape == "three whole records written again before their place") {
            j.copy(j.placeOf(900), j.placeOf(903) - j.placeOf(900), j.placeOf(500));
        } else if (shape.startsWith("ranges swapped, ten whole records deleted")) {
            j.remove(j.placeOf(100), j.placeOf(110) - j.placeOf(100));
            j.swap(j.placeOf(400), j.placeOf(420) - j.placeOf(400), j.placeOf(1300), j.placeOf(1333) - j.placeOf(1300));
            j.copy(j.placeOf(1499), j.size() - j.placeOf(1499), j.placeOf(20));
            j.zero(0, journals::kHead);
        } else if (shape == "a torn record at the end") {
            j.insert(j.size(), journals::recordOf(written.salt, count, recfile::Chunk{99999, "torn"}).left(20));
        }
        const journals::Shaped::Truth truth = j.truth();
        // The truth against the shape.
        if (lost >= 0)
            QCOMPARE(truth.kept.size(), written.chunks.size() - lost);
        else
            QVERIFY(truth.kept.size() < written.chunks.size());
        if (missing >= 0)
            QCOMPARE(truth.missing, qint64(missing));
        if (repeated >= 0)
            QCOMPARE(truth.repeated, qint64(repeated));
        QCOMPARE(truth.zeroedPlaces > 0, zeros);
        QVERIFY(writeAll(folder + "/data", j.bytes()));

        QString told;
        QList<recfile::Chunk> chunks;
        recoverTheRun(truth.rest, &told, &chunks);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(chunks.size(), truth.kept.size());
        for (int i = 0; i < chunks.size(); ++i) {
            QCOMPARE(chunks.at(i).bytes, truth.kept.at(i).bytes);
            QCOMPARE(chunks.at(i).ms, truth.kept.at(i).ms);
        }
        const QString wrong = journals::Shaped::toldWrongly(told, truth);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong + " / " + told));
    }

    // A journal whose start holds another run's (a page of its file written
    // there: its head and first records; or a damaged head, then a few
    // records of another run): the recording holds the run's own chunks
    // after that, each with its time, whether its description tells its
    // salt or not (written by an earlier version, or lost: then the salt
    // most records carry, even where those of the other run come first);
    // the other run's records are damage, beside it. A run whose records
    // are fewer than those of the other run's page is told by its salt.
    void anotherRunsStartIsNoneOfTheRecording_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("saltDescribed");
        QTest::addColumn<int>("count");
        for (const bool described : {true, false}) {
            for (const char* start : {"the first page of another run's journal",
                                      "a damaged head and three records of another run"})
                QTest::addRow("%s, %s", start, described ? "its salt described" : "no salt described")
                    << QString(start) << described << 300;
        }
        QTest::newRow("the first page of another run's journal, a short run, its salt described")
            << "the first page of another run's journal" << true << 80;
    }
    void anotherRunsStartIsNoneOfTheRecording()
    {
        QFETCH(QString, start);
        QFETCH(bool, saltDescribed);
        QFETCH(int, count);
        // Chunks of 40 to 79 bytes: about 60 records in a page.
        const auto chunksOf = [](quint32 seed, int count) {
            QRandomGenerator random(seed);
            QList<QByteArray> chunks;
            for (int i = 0; i < count; ++i) {
                QByteArray chunk(40 + int(random.bounded(40)), Qt::Uninitialized);
                for (char& byte : chunk)
                    byte = char(random.bounded(256));
                chunks << chunk;
            }
            return chunks;
        };
        const QByteArray other = journalOf(chunksOf(2, 300));
        QVERIFY(other.size() > 4096);
        RecordingCharger recorder;
        QVERIFY(recorder.startRecording());
        const QList<QByteArray> own = chunksOf(1, count);
        for (const QByteArray& chunk : own)
            recorder.appendData(chunk);
        const QString folder = recorder.keepUnsavedRecording();
        if (!saltDescribed)
            QVERIFY(forgetInDescription(folder, {RecordingCharger::kSaltKey}));
        const QByteArray written = readAll(folder + "/data");
        QByteArray prefix = other.left(4096);
        if (start.startsWith("a damaged head")) {
            int end = journals::kHead;
            for (int i = 0; i < 3; ++i)
                end += journals::kRecordHead + int(qFromLittleEndian<quint32>(other.constData() + end + 24));
            prefix = QByteArray(journals::kHead, '\0') + other.mid(journals::kHead, end - journals::kHead);
        }
        QByteArray damaged = written;
        damaged.replace(0, prefix.size(), prefix);
        QVERIFY(writeAll(folder + "/data", damaged));
        // The run's records that begin after that, each with its time.
        QList<recfile::Chunk> expected;
        int firstKept = -1;
        for (int at = journals::kHead, i = 0; i < own.size(); at += journals::kRecordHead + own.at(i++).size()) {
            if (at < prefix.size())
                continue;
            if (firstKept < 0)
                firstKept = at;
            expected << recfile::Chunk{qFromLittleEndian<qint64>(written.constData() + at + 16), own.at(i)};
        }
        QVERIFY(expected.size() > 10);

        QString told;
        QList<recfile::Chunk> chunks;
        recoverTheRun(damaged.left(firstKept), &told, &chunks);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(chunks.size(), expected.size());
        for (int i = 0; i < chunks.size(); ++i) {
            QCOMPARE(chunks.at(i).bytes, expected.at(i).bytes);
            QCOMPARE(chunks.at(i).ms, expected.at(i).ms);
        }
        QVERIFY2(told.contains("damaged in 1 place"), qPrintable(told));
    }

    // A data journal of the earlier layout whose index is lost, damaged at
    // its start (a page that never reached the disk, a length zeroed or
    // garbage among its first records): its layout shows in the chain of
    // its records past the damage, and every chunk is kept but the damaged
    // ones (and, before a damaged length, the chunk that led to it, which
    // nothing confirms); all other bytes are beside it. Of whole frames
    // that tell their own length (node frame 2 read one frame a chunk) the
    // lengths 6 bytes into the records make a second chain beside theirs,
    // which passes the damage: the records' chain, whose chunks are the
    // frames, is found again past it.
    void earlierJournalDamagedAtItsStartKeepsItsChunks_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("selfSized");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("at"); // the chunk damaged
        QTest::newRow("the first page zeroed") << "page" << false << 750 << 0;
        QTest::newRow("the length of chunk 5 zeroed") << "zero length" << false << 40 << 5;
        QTest::newRow("the length of chunk 5 garbage") << "garbage length" << false << 40 << 5;
        QTest::newRow("self-sized frames, the length of chunk 3 garbage") << "garbage length" << true << 500 << 3;
        QTest::newRow("self-sized frames, the length of chunk 0 garbage") << "garbage length" << true << 500 << 0;
        QTest::newRow("self-sized frames, zeros from the start into the length of chunk 30")
            << "zeros" << true << 500 << 30;
    }
    void earlierJournalDamagedAtItsStartKeepsItsChunks()
    {
        QFETCH(QString, damage);
        QFETCH(bool, selfSized);
        QFETCH(int, count);
        QFETCH(int, at);
        const journals::Journals recorded
            = journals::record(count, selfSized ? journals::Payload::SelfSizedFrames : journals::Payload::Frames, 47);
        QByteArray data = recorded.data;
        int from = qMax(at - 1, 0); // the damaged chunks
        int to = at + 1;
        if (damage == "page") {
            data.replace(0, 4096, QByteArray(4096, '\0'));
            from = to = 0;
            while (recorded.offsets.at(to) < 4096)
                ++to;
        } else if (damage == "zeros") {
            const int zeros = int(recorded.offsets.at(at)) + 2;
            data.replace(0, zeros, QByteArray(zeros, '\0'));
            from = 0;
        } else {
            data.replace(int(recorded.offsets.at(at)), 4,
                         damage == "zero length" ? QByteArray(4, '\0') : QByteArray("\xf0\xf1\xf2\xf3", 4));
        }
        RecordingCharger recorder;
        QVERIFY(recorder.startRecording());
        const QString folder = recorder.keepUnsavedRecording();
        QVERIFY(forgetInDescription(folder, {RecordingCharger::kSaltKey}));
        QVERIFY(writeAll(folder + "/data", data));
        const int restFrom = int(recorded.offsets.at(from));
        const int restTo = int(recorded.offsets.at(to));

        QString told;
        QList<recfile::Chunk> chunks;
        recoverTheRun(data.mid(restFrom, restTo - restFrom), &told, &chunks);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(chunks.size(), count - (to - from));
        for (int i = 0; i < chunks.size(); ++i)
            QCOMPARE(chunks.at(i).bytes, recorded.chunks.at(i < from ? i : i + to - from).bytes);
    }

    // A data journal without a whole record (zeros where a power loss came
    // right after the start, a record torn at its first bytes) is settled
    // at the first start: its bytes are the rest file, told as damage. So
    // is one of this version that a kill cut within its first record and a
    // stray write then changed a byte of its head: what this layout's marks
    // lack shows no earlier layout, and no byte of it is a chunk.
    void journalWithNoWholeRecordIsSettledAtTheFirstStart_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("head"); // bytes of a whole head that are no rest
        QTest::addColumn<bool>("earlier");
        const QByteArray head = journals::head(journals::kSalt);
        const QByteArray record = journals::recordOf(journals::kSalt, 0, recfile::Chunk{0, "abcdef"});
        QTest::newRow("a page of zeros") << QByteArray(4096, '\0') << 0 << false;
        QTest::newRow("the head, then 2 bytes of a record") << head + record.left(2) << journals::kHead << false;
        QTest::newRow("the head, then a record cut short") << head + record.left(35) << journals::kHead << false;
        QTest::newRow("a page of zeros, of the earlier layout") << QByteArray(4096, '\0') << 0 << true;
        QTest::newRow("2 bytes of a length, of the earlier layout") << QByteArray("\x06\x00", 2) << 0 << true;
        // Without its index, of the earlier layout only where its own
        // records show it: a length cut short shows none.
        QTest::newRow("a length and 3 bytes of its chunk, no index")
            << QByteArray("\x06\x00\x00\x00" "abc", 7) << 0 << false;
        // The recorder's journal of one chunk, cut 8 bytes into the chunk
        // (56 bytes); each byte of its head set to 0 or 3 (where it is that
        // already, to 1 or 2): "ZVR" with 0 or 3 after it reads as the
        // length of a chunk.
        QByteArray chunk(60, '\0');
        for (int i = 0; i < chunk.size(); ++i)
            chunk[i] = char(0x55 + 7 * i);
        const QByteArray written = journalOf({chunk}).left(journals::kHead + journals::kRecordHead + 8);
        QCOMPARE(written.size(), 56);
        for (int at = 0; at < journals::kHead; ++at) {
            for (const char value : {'\x00', '\x03'}) {
                QByteArray damaged = written;
                damaged[at] = damaged.at(at) == value ? char(value ^ 1) : value;
                QTest::addRow("this version's, cut in its first record, head byte %d set to %d", at,
                              int(uchar(damaged.at(at))))
                    << damaged << 0 << false;
            }
        }
    }
    void journalWithNoWholeRecordIsSettledAtTheFirstStart()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, head);
        QFETCH(bool, earlier);
        RecordingCharger recorder;
        QVERIFY(recorder.startRecording());
        const QString folder = recorder.keepUnsavedRecording();
        QVERIFY(writeAll(folder + "/data", data));
        if (earlier)
            QVERIFY(writeAll(folder + "/index", QByteArray()));
        const QStringList told = UnsavedRunRecovery::recoverAll();
        QVERIFY2(runFolders().isEmpty(), qPrintable(runFolders().join(", ")));
        QCOMPARE(told.size(), 1);
        const QFileInfo target(recorder.fileName());
        const QString rest = target.absolutePath() + '/' + target.completeBaseName() + "_unreadable.bin";
        QCOMPARE(files(ZPathLocal::kRecording), QStringList{QFileInfo(rest).fileName()});
        QCOMPARE(readAll(rest), data.mid(head));
        QVERIFY2(told.first().contains(QStringLiteral("%1 byte(s) of it could not be read as chunks and are kept in %2")
                                           .arg(data.size() - head)
                                           .arg(QDir::toNativeSeparators(rest))),
                 qPrintable(told.first()));
        QVERIFY2(told.first().contains("damaged in 1 place") && !told.first().contains("estimated")
                     && !told.first().contains("cut short"),
                 qPrintable(told.first()));
        QVERIFY2(!told.first().contains("cannot be written") && !told.first().contains("next start"),
                 qPrintable(told.first()));
        QVERIFY(UnsavedRunRecovery::recoverAll().isEmpty());
    }

    // Counts beyond what an int holds are told with all their digits.
    void countsAboveTwoGibibytesAreToldWhole()
    {
        const qint64 bytes = 3 * 1024LL * 1024 * 1024 + 5;
        for (const auto kind : {UnsavedRun::Kind::Recording, UnsavedRun::Kind::Export}) {
            const QString note = RestFile::note(kind, bytes, "x");
            QVERIFY2(note.startsWith(QStringLiteral("%1 byte(s) of it").arg(bytes)), qPrintable(note));
        }
    }

    // An export whose description is lost is still found and saved, its
    // sheets named after their files; a row whose write was cut is kept
    // beside it.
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
        QVERIFY2(texts.first().contains("with 5 row") && texts.first().contains("6 byte(s)"), qPrintable(texts.first()));
        const QStringList saved = files(ZPathLocal::kExportData);
        QCOMPARE(saved, (QStringList{kProtocol + "_20260101_120000.xlsx", kProtocol + "_20260101_120000_unreadable.bin"}));
        const QVector<QStringList> expected = exportedRows();
        QCOMPARE(XlsxReadBack(ZPathLocal::kExportData + '/' + saved.first()).rows("sheet_1"), expected);
        QCOMPARE(readAll(ZPathLocal::kExportData + '/' + saved.at(1)), QByteArray("5,\"row"));
    }

    // Sheets whose rows vary in width (a node that comes into range makes
    // one row wider): the next start saves every row written, however rare
    // its width, also when the export ended after a frame or a few. A run
    // whose description does not tell the widths (an earlier version's)
    // takes a row whose node count gives its width. A row that is neither
    // is damage all the same.
    void rowsOfEveryWrittenWidthAreSaved_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QList<int>>("nodes"); // of each row
        QTest::addColumn<QString>("damage");   // of row 100
        QTest::addColumn<bool>("described");   // the description tells the widths
        QList<int> stream;
        for (int n = 0; n < 360; ++n)
            stream << (n == 100 ? 4 : n == 200 ? 2 : 3);
        for (const bool described : {true, false}) {
            const char* run = described ? "" : ", earlier version";
            QTest::addRow("node frame 2, one tick of 4 nodes and one of 2%s", run)
                << "node frame 2" << stream << "" << described;
            QTest::addRow("angle of arrival, the same%s", run) << "angle of arrival" << stream << "" << described;
            QTest::addRow("node frame 2, cut after one frame%s", run)
                << "node frame 2" << QList<int>{3} << "" << described;
            QTest::addRow("angle of arrival, cut after three frames%s", run)
                << "angle of arrival" << QList<int>{3, 0, 5} << "" << described;
            QTest::addRow("fixed width, cut after one row%s", run) << "fixed" << QList<int>{0} << "" << described;
            QTest::addRow("node frame 2, a comma lost in the row of 4 nodes%s", run)
                << "node frame 2" << stream << "comma" << described;
        }
        QTest::newRow("node frame 2, the node count of the row of 4 changed, earlier version")
            << "node frame 2" << stream << "count" << false;
    }
    void rowsOfEveryWrittenWidthAreSaved()
    {
        QFETCH(QString, sheet);
        QFETCH(QList<int>, nodes);
        QFETCH(QString, damage);
        QFETCH(bool, described);
        const NodeSheet shape = nodeSheet(sheet);
        QString folder;
        {
            ExportJournal journal;
            QVERIFY(journal.start(kProtocol + QStringLiteral("_20260101_120000.xlsx")));
            QCOMPARE(journal.addSheet(kProtocol, shape.titles), kProtocol);
            for (int n = 0; n < nodes.size(); ++n)
                QVERIFY(journal.writeRow(kProtocol, shape.row(n, nodes.at(n))));
            folder = journal.keep();
        }
        if (!described)
            QVERIFY(forgetWidths(folder));
        const QString sheetPath = folder + "/sheet_1.csv";
        QList<QByteArray> lines = readAll(sheetPath).split('\n'); // the titles', each row's, an empty last
        QCOMPARE(lines.size(), nodes.size() + 2);
        QByteArray damaged;
        if (!damage.isEmpty()) {
            QByteArray& line = lines[101];
            if (damage == "comma") {
                line.remove(line.indexOf(','), 1); // "100,100.5,..." reads "100100.5,..."
            } else {
                QList<QByteArray> fields = line.split(',');
                fields[shape.fixed - 1] = "5";
                line = fields.join(',');
            }
            damaged = line + '\n';
            QVERIFY(writeAll(sheetPath, lines.join('\n')));
        }

        const QStringList texts = UnsavedRunRecovery::recoverAll();
        QVERIFY2(runFolders().isEmpty(), qPrintable(runFolders().join(", ")));
        QCOMPARE(texts.size(), 1);
        QVector<QStringList> expected{shape.titles};
        for (int n = 0; n < nodes.size(); ++n) {
            if (damaged.isEmpty() || n != 100)
                expected << XlsxReadBack::cellTexts(shape.row(n, nodes.at(n)));
        }
        const QString base = ZPathLocal::kExportData + '/' + kProtocol + "_20260101_120000";
        QCOMPARE(XlsxReadBack(base + ".xlsx").rows(kProtocol), expected);
        QVERIFY2(texts.first().contains(QStringLiteral("with %1 row").arg(expected.size() - 1)),
                 qPrintable(texts.first()));
        const QString restFile = base + "_unreadable.bin";
        if (damaged.isEmpty()) {
            QVERIFY(!QFileInfo::exists(restFile));
            QVERIFY2(!texts.first().contains("could not be read"), qPrintable(texts.first()));
        } else {
            QCOMPARE(readAll(restFile), damaged);
            QVERIFY2(texts.first().contains(QStringLiteral("%1 byte(s) of it could not be read as rows")
                                                .arg(damaged.size())),
                     qPrintable(texts.first()));
        }
    }

    // Rows of a new width that meet a full disk stop the export at the
    // first that does not fit; once room is freed, the rows kept for the
    // next start are saved there as rows, that one among them.
    void rowOfANewWidthOnAFullDiskIsSavedAsARow()
    {
        SmallDisk disk("4m");
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.why()));
        const QString savedFolder = ZPathLocal::kUnsavedData;
        const auto restore = qScopeGuard([&savedFolder] { ZPathLocal::kUnsavedData = savedFolder; });
        ZPathLocal::kUnsavedData = disk.folder("unsaved_data");
        ExportJournal journal;
        exportRows(journal);
        QVERIFY(disk.fill(0));
        const auto wider = [](int n) { return QList<QVariant>{n, QStringLiteral("row %1").arg(n), 7}; };
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("data export stopped, a write failed after"));
        int rows = kRows;
        while (rows < kRows + 100000 && journal.writeRow(kProtocol, wider(rows)))
            ++rows;
        QVERIFY(journal.hasFailed());
        disk.release();
        journal.keep();

        const QStringList texts = UnsavedRunRecovery::recoverAll();
        QVERIFY2(runFolders().isEmpty(), qPrintable(runFolders().join(", ")));
        QCOMPARE(texts.size(), 1);
        QVERIFY2(texts.first().contains(QStringLiteral("with %1 row").arg(rows + 1))
                     && !texts.first().contains("could not be read"),
                 qPrintable(texts.first()));
        QVector<QStringList> expected = exportedRows();
        for (int n = kRows; n <= rows; ++n)
            expected << XlsxReadBack::cellTexts(wider(n));
        QCOMPARE(XlsxReadBack(ZPathLocal::kExportData + '/' + kProtocol + "_20260101_120000.xlsx").rows(kProtocol),
                 expected);
    }

    // A recovery that runs out of room (the list of the records found, the
    // runs and the result of its sort, the chunks' places and times, the
    // recording file) says that the disk is full, naming the file it could
    // not write, and leaves the run as it found it: the journal as it was,
    // no work file of its own, not even an empty one. With room again, the
    // next start saves every chunk.
    void recoveryOutOfRoomLeavesTheRunAsItWas_data()
    {
        QTest::addColumn<QString>("file"); // the one that does not fit (a pattern)
        QTest::addColumn<int>("room");     // bytes left free, per record
        // Per record: its entry in the list and in each sort file 32 bytes,
        // in the chunks' places 24, in the frame index 16, in the recording
        // file 16 + 4 + kChunkBytes. The list, then the runs beside it, then
        // the sorted list in their place; the list and the sorted list
        // while the chunks' places and times are written; those and the
        // recording file.
        QTest::newRow("the list of the records found") << "records\\.part" << 16;
        QTest::newRow("the runs of its sort") << "records\\.sorted\\.runs" << 48;
        QTest::newRow("the sorted list") << "records\\.sorted" << 80;
        QTest::newRow("the chunks' places and times") << "(chunks\\.part|index\\.rebuilt)" << 100;
        QTest::newRow("the recording file") << "saving\\.part" << 114;
    }
    void recoveryOutOfRoomLeavesTheRunAsItWas()
    {
        QFETCH(QString, file);
        QFETCH(int, room);
        // More records than a run of the sort holds, their halves swapped
        // (so that they are sorted), as the recorder writes them; as many
        // as fill whole blocks (of 1 MiB) of the chunks' places, which are
        // then all written while the list and the sorted list are there.
        constexpr int kRecords = 7 * 43691;
        constexpr int kChunkBytes = 64;
        static QByteArray journal;
        if (journal.isEmpty()) {
            QList<QByteArray> chunks;
            for (int i = 0; i < kRecords; ++i)
                chunks << QByteArray(kChunkBytes, char(i));
            const QByteArray written = journalOf(chunks);
            const int record = journals::kRecordHead + kChunkBytes;
            QCOMPARE(written.size(), journals::kHead + kRecords * record);
            const int half = journals::kHead + kRecords / 2 * record;
            journal = written.left(journals::kHead) + written.mid(half)
                + written.mid(journals::kHead, half - journals::kHead);
        }
        SmallDisk disk("72m");
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.why()));
        const QString savedFolder = ZPathLocal::kUnsavedData;
        const auto restore = qScopeGuard([&savedFolder] { ZPathLocal::kUnsavedData = savedFolder; });
        ZPathLocal::kUnsavedData = disk.folder("unsaved_data");
        RecordingCharger recorder;
        QVERIFY(recorder.startRecording());
        const QString folder = recorder.keepUnsavedRecording();
        QVERIFY(writeAll(folder + "/data", journal));
        const QStringList before = files(folder);
        QVERIFY(disk.fill(qint64(room) * kRecords));

        QStringList told = UnsavedRunRecovery::recoverAll();
        QCOMPARE(told.size(), 1);
        const QRegularExpression full(QRegularExpression::escape(QDir::toNativeSeparators(folder + '/')) + file
                                      + " cannot be written: the disk holding it is full\\. It stays in "
                                      + QRegularExpression::escape(QDir::toNativeSeparators(folder)));
        QVERIFY2(full.match(told.first()).hasMatch(), qPrintable(told.first()));
        QCOMPARE(files(folder), before);
        QVERIFY(readAll(folder + "/data") == journal);
        QVERIFY(files(ZPathLocal::kRecording).isEmpty());

        disk.release();
        told = UnsavedRunRecovery::recoverAll();
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().contains(QStringLiteral("with %1 chunk").arg(kRecords))
                     && !told.first().contains("damaged"),
                 qPrintable(told.first()));
        QVERIFY(runFolders().isEmpty());
        const QList<recfile::Chunk> saved = savedRecording();
        QCOMPARE(saved.size(), kRecords);
        for (int i = 0; i < kRecords; i += 997)
            QCOMPARE(saved.at(i).bytes, QByteArray(kChunkBytes, char(i)));
    }

    // A sheet's journal that is there but cannot be read (a link that leads
    // nowhere or in a loop, a folder in its place) keeps the export where it
    // is, told as a recording is; once it can be read, the next start saves
    // it.
    void unreadableRowJournalKeepsTheExport_data()
    {
        QTest::addColumn<QString>("entry"); // in the place of a sheet's journal
        QTest::addColumn<QString>("reason");
        QTest::newRow("a link that leads nowhere") << "dangling" << "No such file or directory";
        QTest::newRow("a link that loops") << "loop" << "Too many levels of symbolic links";
        QTest::newRow("a link that leads nowhere, unnamed in the description")
            << "dangling, unnamed" << "No such file or directory";
        QTest::newRow("a folder, unnamed in the description") << "folder, unnamed"
                                                              << "file to open is a directory";
    }
    void unreadableRowJournalKeepsTheExport()
    {
        QFETCH(QString, entry);
        QFETCH(QString, reason);
        QString folder;
        {
            ExportJournal journal;
            exportRows(journal);
            folder = journal.keep();
        }
        const bool named = !entry.endsWith("unnamed");
        const QString sheet = folder + (named ? "/sheet_1.csv" : "/sheet_2.csv");
        QTemporaryDir aside;
        if (named)
            QVERIFY(QFile::rename(sheet, aside.filePath("sheet_1.csv")));
        if (entry.startsWith("dangling"))
            QVERIFY(QFile::link(folder + "/nowhere", sheet));
        else if (entry == "loop")
            QVERIFY(QFile::link(sheet, sheet));
        else
            QVERIFY(QDir().mkdir(sheet));

        QStringList texts = UnsavedRunRecovery::recoverAll();
        QCOMPARE(runFolders().size(), 1);
        QCOMPARE(files(ZPathLocal::kExportData), QStringList());
        QCOMPARE(texts, QStringList{QStringLiteral("An interrupted data export could not be saved now: %1 cannot be "
                                                   "read (%2). It stays in %3; the next start tries again.")
                                        .arg(QDir::toNativeSeparators(sheet), reason,
                                             QDir::toNativeSeparators(folder))});

        if (entry.startsWith("folder"))
            QVERIFY(QDir().rmdir(sheet));
        else
            QVERIFY(QFile::remove(sheet));
        if (named)
            QVERIFY(QFile::rename(aside.filePath("sheet_1.csv"), sheet));
        texts = UnsavedRunRecovery::recoverAll();
        QCOMPARE(texts.size(), 1);
        QVERIFY2(texts.first().contains("with 5 row"), qPrintable(texts.first()));
        QVERIFY(holdsTheRun("export", ZPathLocal::kExportData + '/' + kProtocol + "_20260101_120000.xlsx"));
        QVERIFY(runFolders().isEmpty());
    }

    // A text a workbook cannot hold as it is (a NUL, U+FFFF) is neither cut
    // nor replaced: its row is kept unchanged beside the workbook and told,
    // by the save at the export's end as by the next start, and alike by
    // the start after a save that was done but for the removal of its
    // run's folder; a text that is no UTF-8 in the journal is damage. Every
    // other text comes back from the workbook as it was exported.
    void textsTheWorkbookCannotHoldAreKeptUnchanged_data()
    {
        QTest::addColumn<QString>("text"); // of row 2, or the second title
        QTest::addColumn<bool>("title");
        QTest::addColumn<QString>("fate"); // "held" beside the workbook, "damage", "kept" in it
        QTest::addColumn<QString>("way");  // of the save (saveExport)
        const QString nul = QStringLiteral("row 2").insert(2, QChar(0));
        const QList<QPair<QString, const char*>> ways{{"next start", ""},
                                                      {"end", ", saved at the end"},
                                                      {"end, folder left", ", saved at the end, its folder left"},
                                                      {"next start, folder left", ", its folder left"}};
        for (const auto& [way, name] : ways) {
            QTest::addRow("a NUL in a text%s", name) << nul << false << "held" << way;
            QTest::addRow("a NUL in a title%s", name) << QStringLiteral("loca").append(QChar(0)).append("lTime(ms)")
                                                      << true << "held" << way;
            QTest::addRow("U+FFFF in a text%s", name) << QStringLiteral("row 2").append(QChar(0xFFFF)) << false
                                                      << "held" << way;
            QTest::addRow("a byte that is no UTF-8 in the journal%s", name) << "row 2" << false << "damage" << way;
            QTest::addRow("control characters%s", name) << QStringLiteral("a\x01" "b\x0b" "c\rd\te\nf\x1f")
                                                        << false << "kept" << way;
            QTest::addRow("a text that reads as an escape%s", name) << "_x0041_ and _x005f_" << false << "kept"
                                                                    << way;
            QTest::addRow("a byte order mark first%s", name) << QStringLiteral("row 2").prepend(QChar(0xFEFF))
                                                             << false << "kept" << way;
        }
    }
    void textsTheWorkbookCannotHoldAreKeptUnchanged()
    {
        QFETCH(QString, text);
        QFETCH(bool, title);
        QFETCH(QString, fate);
        QFETCH(QString, way);
        const bool live = way == "end";
        QStringList titles = kTitles;
        if (title)
            titles[1] = text;
        const auto values = [&](int n) {
            QList<QVariant> values = row(n);
            if (!title && n == 2)
                values[1] = text;
            return values;
        };
        ExportJournal journal;
        QVERIFY(journal.start(kProtocol + QStringLiteral("_20260101_120000.xlsx")));
        QCOMPARE(journal.addSheet(kProtocol, titles), kProtocol);
        for (int n = 0; n < kRows; ++n)
            QVERIFY(journal.writeRow(kProtocol, values(n)));
        const QString sheetPath = journal.files().first();
        const QList<QByteArray> lines = readAll(sheetPath).split('\n');
        QByteArray restBytes = lines.at(title ? 0 : 3) + '\n';
        if (fate == "damage") {
            QByteArray bytes = readAll(sheetPath);
            const int at = bytes.indexOf("row 2");
            bytes[at + 1] = char(0xFF);
            restBytes[restBytes.indexOf("row 2") + 1] = char(0xFF);
            QVERIFY(writeAll(sheetPath, bytes));
        }

        const QString base = ZPathLocal::kExportData + '/' + kProtocol + "_20260101_120000";
        QString told;
        saveExport(journal, base + ".xlsx", way, &told);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(runFolders().isEmpty());
        QVector<QStringList> expected{fate == "held" && title ? QStringList() : titles};
        for (int n = 0; n < kRows; ++n) {
            if (n != 2 || title || fate == "kept")
                expected << XlsxReadBack::cellTexts(values(n));
        }
        QCOMPARE(XlsxReadBack(base + ".xlsx").rows(kProtocol), expected);
        QVERIFY2(live || told.contains(QStringLiteral("with %1 row").arg(expected.size() - 1)), qPrintable(told));
        const QString restFile = base + "_unreadable.bin";
        if (fate == "kept") {
            QVERIFY(!QFileInfo::exists(restFile));
            return;
        }
        QCOMPARE(readAll(restFile), restBytes);
        const QString note = fate == "held"
            ? QStringLiteral("1 row(s) of it hold a text that a workbook cannot hold as it is (a NUL character, say) "
                             "and are kept unchanged in %1.")
            : QStringLiteral("%1 byte(s) of it could not be read as rows and are kept in %2.").arg(restBytes.size());
        QVERIFY2(told.contains(note.arg(QDir::toNativeSeparators(restFile))), qPrintable(told));
        QVERIFY2(fate != "held" || !told.contains("could not be read"), qPrintable(told));
    }

    // An export whose every row holds a text a workbook cannot hold is
    // saved at the next start as those rows alone, and told so, also by the
    // start after a save that was done but for the removal of its run's
    // folder.
    void exportOfRowsTheWorkbookCannotHoldIsThoseRows_data()
    {
        QTest::addColumn<QString>("way"); // of the save (saveExport)
        QTest::newRow("next start") << "next start";
        QTest::newRow("its folder left") << "next start, folder left";
    }
    void exportOfRowsTheWorkbookCannotHoldIsThoseRows()
    {
        QFETCH(QString, way);
        ExportJournal journal;
        QVERIFY(journal.start(kProtocol + QStringLiteral("_20260101_120000.xlsx")));
        QCOMPARE(journal.addSheet(kProtocol, kTitles), kProtocol);
        for (int n = 0; n < kRows; ++n)
            QVERIFY(journal.writeRow(kProtocol, {n, QStringLiteral("row").append(QChar(0))}));
        const QByteArray lines = readAll(journal.files().first());
        const QString base = ZPathLocal::kExportData + '/' + kProtocol + "_20260101_120000";

        QString told;
        saveExport(journal, base + ".xlsx", way, &told);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(runFolders().isEmpty());
        QVERIFY(!QFileInfo::exists(base + ".xlsx"));
        const QString restFile = base + "_unreadable.bin";
        QCOMPARE(readAll(restFile), lines.mid(lines.indexOf('\n') + 1));
        QVERIFY2(told.contains("held no row that a workbook can hold")
                     && told.contains(QStringLiteral("%1 row(s) of it hold a text that a workbook cannot hold as it is "
                                                     "(a NUL character, say) and are kept unchanged in %2.")
                                          .arg(kRows)
                                          .arg(QDir::toNativeSeparators(restFile)))
                     && !told.contains("could not be read"),
                 qPrintable(told));
    }

    // A last line of 8 MiB without a line end (a write torn off, noise) is
    // read through once, holding about a block of it in memory: the rows
    // before it are saved and its bytes kept beside them.
    void longLineWithoutLineEndIsReadInLittleMemory()
    {
        QString folder;
        {
            ExportJournal journal;
            exportRows(journal);
            folder = journal.keep();
        }
        QByteArray line;
        line.reserve(8 << 20);
        while (line.size() < 8 << 20)
            line += "1,";
        QFile sheet(folder + "/sheet_1.csv");
        QVERIFY(sheet.open(QIODevice::Append));
        QCOMPARE(sheet.write(line), qint64(line.size()));
        sheet.close();

        PeakMemory memory;
        const bool measured = memory.reset();
        const QStringList texts = UnsavedRunRecovery::recoverAll();
        const double held = memory.megabytes();
        QCOMPARE(texts.size(), 1);
        QVERIFY2(texts.first().contains("with 5 row")
                     && texts.first().contains(QStringLiteral("%1 byte(s) of it could not be read").arg(line.size())),
                 qPrintable(texts.first()));
        QVERIFY(holdsTheRun("export", ZPathLocal::kExportData + '/' + kProtocol + "_20260101_120000.xlsx"));
        QVERIFY(readAll(ZPathLocal::kExportData + '/' + kProtocol + "_20260101_120000_unreadable.bin") == line);
        line.clear();
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("the address sanitizer keeps freed memory for a while");
#endif
        if (!measured)
            QSKIP("the system does not tell the peak of the memory held");
        qInfo("%.1f MB held at the peak", held);
        QVERIFY2(held < 64, qPrintable(QString::number(held)));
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
    // A run is what its files are, whatever its description names: a
    // recording's folder described as an export (or the other way round,
    // two runs' descriptions swapped) is saved as what its files hold, and
    // the user learns that its description named the other kind. A folder
    // holding the files of both kinds is left as it is, and named.
    void runDescribedAsTheOtherKindLosesNothing_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("the descriptions of a recording and an export swapped") << "swapped";
        QTest::newRow("a recording described as an export without sheets") << "recording as export";
        QTest::newRow("an export described as a recording") << "export as recording";
        QTest::newRow("a recording's folder holding an export's sheet too") << "both kinds";
    }
    void runDescribedAsTheOtherKindLosesNothing()
    {
        QFETCH(QString, damage);
        RecordingCharger recorder;
        const QString recording = leftRecording(recorder);
        QString exported;
        {
            ExportJournal journal;
            exportRows(journal);
            exported = journal.keep();
        }
        const QByteArray recordingDescription = readAll(recording + "/run.ini");
        const QByteArray exportDescription = readAll(exported + "/run.ini");
        const QByteArray sheet = readAll(exported + "/sheet_1.csv");
        const QByteArray data = readAll(recording + "/data");
        QVERIFY(!recordingDescription.isEmpty() && !exportDescription.isEmpty() && !sheet.isEmpty() && !data.isEmpty());
        const bool recordingMisnamed = damage == "swapped" || damage == "recording as export";
        const bool exportMisnamed = damage == "swapped" || damage == "export as recording";
        if (damage == "swapped") {
            QVERIFY(writeAll(recording + "/run.ini", exportDescription));
            QVERIFY(writeAll(exported + "/run.ini", recordingDescription));
        } else if (damage == "recording as export") {
            QVERIFY(writeAll(recording + "/run.ini", R"({"kind": "export", "target": "other.xlsx"})"));
        } else if (damage == "export as recording") {
            QVERIFY(writeAll(exported + "/run.ini", R"({"kind": "recording", "target": "other.dat"})"));
        } else {
            QVERIFY(writeAll(recording + "/sheet_1.csv", sheet));
        }

        // The export's folder comes first by its name.
        const QStringList told = UnsavedRunRecovery::recoverAll();
        QCOMPARE(told.size(), 2);
        QVERIFY2(told.at(0).contains("with 5 row"), qPrintable(told.at(0)));
        QCOMPARE(told.at(0).contains("named it a recording, but its files are those of a data export"),
                 exportMisnamed);
        QCOMPARE(files(ZPathLocal::kExportData), QStringList{kProtocol + "_20260101_120000.xlsx"});
        const QVector<QStringList> rows = exportedRows();
        // A description of the other kind names none of the sheets.
        QCOMPARE(XlsxReadBack(ZPathLocal::kExportData + '/' + files(ZPathLocal::kExportData).first())
                     .rows(exportMisnamed ? "sheet_1" : kProtocol),
                 rows);
        if (damage == "both kinds") {
            QVERIFY2(told.at(1).contains(QDir::toNativeSeparators(recording))
                         && told.at(1).contains("it holds the files of a recording and those of a data export"),
                     qPrintable(told.at(1)));
            QVERIFY(files(ZPathLocal::kRecording).isEmpty());
            QCOMPARE(readAll(recording + "/data"), data);
            QCOMPARE(readAll(recording + "/sheet_1.csv"), sheet);
            QCOMPARE(runFolders(), QStringList{QFileInfo(recording).fileName()});
            QVERIFY(UnsavedRunRecovery::recoverAll().isEmpty()); // told once
            QVERIFY(QFileInfo::exists(recording + "/data"));
            return;
        }
        QVERIFY2(told.at(1).contains("with 5 chunk"), qPrintable(told.at(1)));
        QCOMPARE(told.at(1).contains("named it a data export, but its files are those of a recording"),
                 recordingMisnamed);
        QString name;
        const QList<recfile::Chunk> chunks = savedRecording(&name);
        QCOMPARE(QFileInfo(name).completeBaseName(), QFileInfo(recorder.fileName()).completeBaseName());
        QCOMPARE(chunks.size(), kChunks.size());
        for (int i = 0; i < chunks.size(); ++i)
            QCOMPARE(chunks.at(i).bytes, kChunks.at(i));
        QVERIFY2(runFolders().isEmpty(), qPrintable(runFolders().join(", ")));
    }

    // The name a run's description gives, or its folder's name where the
    // description is lost, is only a file name once it is checked: its last
    // part, with the kind's ending. One that leaves nothing a user is
    // offered (nothing, ".", "..", a hidden name, the ending alone) or that
    // names no file (holding a NUL) gives way to the folder's name, and
    // that in turn to "recovered_<start>". The run is saved right inside
    // its kind's folder, and nothing is made anywhere else.
    void runIsSavedInsideItsFolderWhateverNameItGives_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("described"); // else the folder's name gives it
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("saved"); // empty: the name the run was started with
        for (const QString kind : {"recording", "export"}) {
            const QString e = kind == "recording" ? ".dat" : ".xlsx";
            const auto row = [&](const char* what, bool described, const QString& name, const QString& saved) {
                QTest::addRow("%s, %s", qPrintable(kind), what) << kind << described << name << saved;
            };
            row("a folder above", true, "../up" + e, "up" + e);
            row("an absolute path", true, "/nowhere/absolute" + e, "absolute" + e);
            row("sub-folders", true, "sub/folder/deep" + e, "deep" + e);
            row("a folder", true, "sub/", "");
            row("empty", true, "", "");
            row("\"..\"", true, "..", "");
            row("\".\"", true, ".", "");
            row("\"x/..\"", true, "x/..", "");
            row("dots and the ending", true, ".." + e, "");
            row("the ending alone", true, e, "");
            row("hidden", true, ".hidden" + e, "");
            row("holding a NUL", true, QStringLiteral("cut") + QChar(0) + e, "");
            row("without the ending", true, "plain", "plain" + e);
            row("with another ending", true, "other.bin", "other.bin" + e);
            row("folder's name \"...\"", false, "...", "recovered_20260101_120000" + e);
            row("folder's name \"..\"", false, "..", "recovered_20260101_120000" + e);
            row("folder's name without the ending", false, "named", "named" + e);
        }
    }
    void runIsSavedInsideItsFolderWhateverNameItGives()
    {
        QFETCH(QString, kind);
        QFETCH(bool, described);
        QFETCH(QString, name);
        QFETCH(QString, saved);
        const bool recording = kind == "recording";
        QString started;
        const QString folder = leftRun(kind, &started);
        if (saved.isEmpty())
            saved = started;
        if (described) {
            QVERIFY(editDescription(folder, [&name](QJsonObject* description) {
                description->insert("target", name);
            }));
        } else {
            QVERIFY(QFile::remove(folder + "/run.ini"));
            const QString renamed = UnsavedRun::folder() + '/' + kind + "_20260101_120000_1_" + name;
            QVERIFY(QDir().rename(folder, renamed));
        }
        // Everything below the throwaway home but the runs' own folders.
        const QString root = TestEnvironment::instance()->root();
        const auto entries = [&root] {
            QSet<QString> found;
            QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                if (!path.startsWith(UnsavedRun::folder() + '/'))
                    found << path;
            }
            return found;
        };
        const QSet<QString> before = entries();

        const QStringList told = UnsavedRunRecovery::recoverAll();
        const QString savedFolder = recording ? ZPathLocal::kRecording : ZPathLocal::kExportData;
        const QString file = savedFolder + '/' + saved;
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().contains(QDir::toNativeSeparators(file) + " with 5 " + (recording ? "chunk" : "row")),
                 qPrintable(told.first()));
        QVERIFY2(runFolders().isEmpty(), qPrintable(runFolders().join(", ")));
        QCOMPARE(files(savedFolder), QStringList{saved});
        QCOMPARE(entries() - before, QSet<QString>{file});
        if (recording) {
            QCOMPARE(savedRecording().size(), kChunks.size());
        } else {
            const QVector<QStringList> rows = exportedRows();
            QCOMPARE(XlsxReadBack(file).rows(described ? kProtocol : "sheet_1"), rows);
        }
    }

    // A sheet's file that an export's description names is one of its own
    // only right inside its folder: one named by a path (another export's
    // sheet beside it) or as its folder above is none of its sheets. Each
    // export is saved with its own rows alone.
    void sheetOfAnExportIsAFileOfItsFolder_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("another export's sheet") << "../%1/sheet_1.csv:Other";
        QTest::newRow("the folder above") << "..:Above";
    }
    void sheetOfAnExportIsAFileOfItsFolder()
    {
        QFETCH(QString, entry);
        QString first;
        QString second;
        for (QString* folder : {&first, &second}) {
            ExportJournal journal;
            exportRows(journal);
            *folder = journal.keep();
        }
        entry.replace("%1", QFileInfo(second).fileName());
        QVERIFY(editDescription(first, [&entry](QJsonObject* description) {
            QJsonArray sheets = description->value("sheets").toArray();
            sheets.append(entry);
            description->insert("sheets", sheets);
        }));

        const QStringList told = UnsavedRunRecovery::recoverAll();
        QCOMPARE(told.size(), 2);
        for (const QString& text : told)
            QVERIFY2(text.contains(" with 5 row"), qPrintable(text));
        QVERIFY2(runFolders().isEmpty(), qPrintable(runFolders().join(", ")));
        const QStringList saved = files(ZPathLocal::kExportData);
        QCOMPARE(saved.size(), 2);
        const QVector<QStringList> rows = exportedRows();
        for (const QString& name : saved) {
            const XlsxReadBack book(ZPathLocal::kExportData + '/' + name);
            QCOMPARE(book.sheetNames(), QStringList{kProtocol});
            QCOMPARE(book.rows(kProtocol), rows);
        }
    }

    // A run a killed process left, reached through a link (its folder
    // moved to another disk and linked in, a link left under the hidden
    // name of a removal, a sheet's file linked to another of the export's),
    // is read once and saved once, and what the link leads to stays as it
    // was, the user's own files and the run's lock file included: removing
    // the run removes the link.
    void linkIsRemovedNotWhatItLeadsTo_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("link");
        for (const QString kind : {"recording", "export"})
            QTest::addRow("%s, its folder linked in", qPrintable(kind)) << kind << "folder";
        QTest::newRow("recording, a link under the hidden name") << "recording" << "hidden";
        QTest::newRow("export, a sheet's file linked to another") << "export" << "sheet";
    }
    void linkIsRemovedNotWhatItLeadsTo()
    {
        QFETCH(QString, kind);
        QFETCH(QString, link);
        QCOMPARE(runChild({"leave", kind}), 0);
        QCOMPARE(runFolders().size(), 1);
        const QString folder = UnsavedRun::folder() + '/' + runFolders().first();
        QVERIFY(QFileInfo::exists(folder + "/lock"));
        const QString started
            = QJsonDocument::fromJson(readAll(folder + "/run.ini")).object().value("target").toString();
        const QString elsewhere = TestEnvironment::instance()->root() + "/elsewhere";
        QVERIFY(QDir().mkpath(elsewhere));
        QVERIFY(writeAll(elsewhere + "/notes.txt", "the user's own"));
        if (link == "folder") {
            const QString moved = elsewhere + '/' + QFileInfo(folder).fileName();
            QVERIFY(QDir().rename(folder, moved));
            QVERIFY(QFile::link(moved, folder));
        } else if (link == "hidden") {
            QVERIFY(QFile::link(elsewhere, UnsavedRun::folder() + "/.removed_recording_20260101_120000_1"));
        } else {
            QVERIFY(QFile::link("sheet_1.csv", folder + "/sheet_2.csv"));
        }
        const QMap<QString, QByteArray> before = treeOf(elsewhere);

        const QStringList told = UnsavedRunRecovery::recoverAll();
        const QString saved = targetFolder(kind) + '/' + started;
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().contains(QDir::toNativeSeparators(saved) + " with 5 "), qPrintable(told.first()));
        QVERIFY(holdsTheRun(kind, saved));
        QCOMPARE(files(targetFolder(kind)), QStringList{started});
        if (kind == "export")
            QCOMPARE(XlsxReadBack(saved).sheetNames(), QStringList{kProtocol});
        QVERIFY2(runFolders().isEmpty(), qPrintable(runFolders().join(", ")));
        QCOMPARE(treeOf(elsewhere), before);
    }

    // A name the file system refuses as too long, as it is or once
    // numbered (a file holds it), gives way as a name that leaves nothing
    // usable does: the run is saved at this start under its folder's name.
    void nameTooLongForTheDiskGivesWay_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("taken");
        for (const QString kind : {"recording", "export"}) {
            const QString e = kind == "recording" ? ".dat" : ".xlsx";
            QTest::addRow("%s, 300 bytes", qPrintable(kind)) << kind << QString(300 - e.size(), 'n') + e << false;
            QTest::addRow("%s, 126 e-acute and the ending", qPrintable(kind))
                << kind << QString(126, QChar(0xe9)) + e << false;
            QTest::addRow("%s, 255 bytes, taken", qPrintable(kind)) << kind << QString(255 - e.size(), 't') + e << true;
        }
    }
    void nameTooLongForTheDiskGivesWay()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(bool, taken);
        QString started;
        const QString folder = leftRun(kind, &started);
        QVERIFY(editDescription(folder, [&name](QJsonObject* description) { description->insert("target", name); }));
        const QString holder = targetFolder(kind) + '/' + name;
        if (taken)
            QVERIFY(writeAll(holder, "another file"));

        const QStringList told = UnsavedRunRecovery::recoverAll();
        const QString saved = targetFolder(kind) + '/' + started;
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().contains(QDir::toNativeSeparators(saved) + " with 5 "), qPrintable(told.first()));
        QVERIFY(holdsTheRun(kind, saved));
        QVERIFY2(runFolders().isEmpty(), qPrintable(runFolders().join(", ")));
        QStringList expected{started};
        if (taken) {
            QCOMPARE(readAll(holder), QByteArray("another file"));
            expected << name;
            expected.sort();
        }
        QCOMPARE(files(targetFolder(kind)), expected);
    }

    // Two instances start at once: while this one has found a run but not
    // locked it yet, the other saves it and removes its folder. This one
    // tells nothing of that run (it is not left anywhere), and the run is
    // saved once.
    void runSavedByAnotherInstanceMeanwhileIsNotTold()
    {
        QCOMPARE(runChild({"leave", "recording"}), 0);
        QCOMPARE(runFolders().size(), 1);
        int otherExit = -2;
        UnsavedRun::setStepHook([&otherExit](UnsavedRun::Step step) {
            if (step == UnsavedRun::Step::Found && otherExit == -2)
                otherExit = runChild({"recover"});
        });
        const auto unhook = qScopeGuard([] { UnsavedRun::setStepHook({}); });
        const QStringList told = UnsavedRunRecovery::recoverAll();
        QCOMPARE(otherExit, 3); // the other instance recovered all
        QVERIFY2(told.isEmpty(), qPrintable(told.join('\n')));
        QCOMPARE(savedRecording().size(), kChunks.size());
        QCOMPARE(files(ZPathLocal::kRecording).size(), 1);
        QVERIFY2(runFolders().isEmpty(), qPrintable(runFolders().join(", ")));
    }

private:
    // Each finish or recovery of a recording or an export, and for each
    // (when given) each of cases, in a column of that name.
    void addKindsAndWays(const char* column = nullptr, const QStringList& cases = {QString()})
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("recovery");
        if (column)
            QTest::addColumn<QString>(column);
        for (const QString kind : {"recording", "export"}) {
            for (const bool recovery : {false, true}) {
                for (const QString& each : cases) {
                    QTestData& row = QTest::addRow("%s, %s%s%s", qPrintable(kind), recovery ? "recovery" : "finish",
                                                   column ? ", " : "", qPrintable(each))
                        << kind << recovery;
                    if (column)
                        row << each;
                }
            }
        }
    }

    // Saves a recording (of kChunks) or an export (of kRows) at the end of
    // its run or by a recovery; hook runs at each step of the save with the
    // name chosen for the file. The name saved as (empty when the save
    // failed); told gets the run's error or the recovery's texts, folder
    // the run's folder. retry saves once more what the first save left.
    QString saveRun(const QString& kind, bool recovery, const std::function<void(UnsavedRun::Step, const QString&)>& hook,
                    QStringList* told, QString* folder, const std::function<void()>& beforeRetry = {})
    {
        QString planned;
        UnsavedRun::setStepHook([&hook, &planned](UnsavedRun::Step step) { hook(step, planned); });
        const auto unhook = qScopeGuard([] { UnsavedRun::setStepHook({}); });
        RecordingCharger recorder;
        ExportJournal journal;
        QString saved;
        const auto save = [&] {
            if (recovery) {
                *told << UnsavedRunRecovery::recoverAll();
                const QStringList left = runFolders();
                return left.isEmpty() ? QStringLiteral("(recovered)") : QString();
            }
            if (kind == "recording") {
                if (recorder.finishRecording())
                    return recorder.savedFileName();
                *told << recorder.errorString();
                return QString();
            }
            QString kept;
            if (journal.save(planned, &kept)) {
                journal.remove();
                return journal.savedFileName();
            }
            *told << journal.errorString();
            return QString();
        };
        if (kind == "recording") {
            record(recorder);
            planned = recorder.fileName();
            *folder = recorder.runFolder();
            if (recovery)
                recorder.keepUnsavedRecording();
        } else {
            exportRows(journal);
            planned = ZPathLocal::kExportData + '/' + journal.targetName();
            *folder = journal.folder();
            if (recovery)
                journal.keep();
        }
        saved = save();
        if (beforeRetry) {
            beforeRetry();
            saved = save();
        }
        return saved;
    }

    // Whether file holds what saveRun saved.
    static bool holdsTheRun(const QString& kind, const QString& file)
    {
        if (kind == "recording") {
            QString problem;
            const QList<recfile::Chunk> chunks = recfile::parse(recfile::load(file), &problem);
            QList<QByteArray> bytes;
            for (const recfile::Chunk& chunk : chunks)
                bytes << chunk.bytes;
            return problem.isEmpty() && bytes == kChunks;
        }
        const QVector<QStringList> expected = exportedRows();
        return XlsxReadBack(file).rows(kProtocol) == expected;
    }

    static QString targetFolder(const QString& kind)
    {
        return kind == "recording" ? ZPathLocal::kRecording : ZPathLocal::kExportData;
    }

private slots:
    // Another instance takes the name chosen for the file while the file is
    // built, with a file or with a link (also one that leads nowhere): what
    // holds the name stays as it is, and the run takes the next free name,
    // which the user is told.
    void nameTakenDuringTheBuildIsNotReplaced_data()
    {
        addKindsAndWays("holder", {"file", "link that leads nowhere"});
    }
    void nameTakenDuringTheBuildIsNotReplaced()
    {
        QFETCH(QString, kind);
        QFETCH(bool, recovery);
        QFETCH(QString, holder);
        const QByteArray other("the file of another instance");
        const QString nowhere = TestEnvironment::instance()->root() + "/nowhere/file";
        QString planned;
        QStringList told;
        QString folder;
        const QString saved = saveRun(
            kind, recovery,
            [&](UnsavedRun::Step step, const QString& name) {
                planned = name;
                if (step != UnsavedRun::Step::CopyMade || QFileInfo(name).isSymLink() || QFileInfo::exists(name))
                    return;
                if (holder == "file")
                    writeAll(name, other);
                else
                    QFile::link(nowhere, name);
            },
            &told, &folder);
        QVERIFY2(!saved.isEmpty(), qPrintable(told.join('\n')));
        if (holder == "file")
            QCOMPARE(readAll(planned), other);
        else
            QCOMPARE(QFileInfo(planned).symLinkTarget(), nowhere);
        const QString second = numbered(planned, "2");
        QVERIFY(holdsTheRun(kind, second));
        if (recovery) {
            QCOMPARE(told.size(), 1);
            QVERIFY2(told.first().contains(QDir::toNativeSeparators(second)), qPrintable(told.first()));
        } else {
            QCOMPARE(saved, second);
        }
        QCOMPARE(QDir(targetFolder(kind)).entryList(QDir::Files | QDir::System | QDir::Hidden).size(), 2);
        QVERIFY2(runFolders().isEmpty(), qPrintable(runFolders().join(", ")));
    }

    // The folder of the saved file cannot be brought to the disk (the
    // process has used up its files): the save fails in words, nothing
    // stays under the name, the run stays whole, and a retry saves it.
    void failedFolderSyncKeepsTheRun_data() { addKindsAndWays(); }
    void failedFolderSyncKeepsTheRun()
    {
        QFETCH(QString, kind);
        QFETCH(bool, recovery);
        FilesUsedUp usedUpFiles;
        bool usedUp = false;
        QString planned;
        QStringList told;
        QString folder;
        QStringList leftAfterFailure;
        QStringList savedAfterFailure;
        const QString saved = saveRun(
            kind, recovery,
            [&](UnsavedRun::Step step, const QString& name) {
                planned = name;
                // once the mark is written: the name is taken by a link,
                // which opens nothing, and the folder's sync fails
                if (step == UnsavedRun::Step::Marked && !usedUp) {
                    usedUp = true;
                    usedUpFiles.useUp();
                }
            },
            &told, &folder,
            [&] {
                usedUpFiles.restore();
                leftAfterFailure = runFolders();
                savedAfterFailure = files(targetFolder(kind));
            });
        QVERIFY(usedUp);
        QVERIFY2(told.join('\n').contains("could not be brought to the disk (Too many open files)"),
                 qPrintable(told.join('\n')));
        QCOMPARE(leftAfterFailure.size(), 1);
        QCOMPARE(savedAfterFailure, QStringList());
        // the retry
        QVERIFY2(!saved.isEmpty(), qPrintable(told.join('\n')));
        QVERIFY(holdsTheRun(kind, planned));
        QCOMPARE(files(targetFolder(kind)), QStringList{QFileInfo(planned).fileName()});
        QVERIFY(runFolders().isEmpty());
    }

    // A saved file may be read by whoever may read new files in its folder,
    // on the disk of the unsaved runs as on another (where it is copied to
    // first): it has the mode every new file gets (0666 less the umask).
    void savedFileHasTheModeOfNewFiles_data() { addKindsAndWays("disk", {"same disk", "another disk"}); }
    void savedFileHasTheModeOfNewFiles()
    {
        QFETCH(QString, kind);
        QFETCH(bool, recovery);
        QFETCH(QString, disk);
        QTemporaryDir other(QStringLiteral("/dev/shm/zarvolin_saved_XXXXXX"));
        const QString root = TestEnvironment::instance()->root();
        QString& folder = kind == "recording" ? ZPathLocal::kRecording : ZPathLocal::kExportData;
        const QString kept = folder;
        const auto restore = qScopeGuard([&folder, &kept] { folder = kept; });
        if (disk == "another disk") {
            if (!other.isValid() || QStorageInfo(other.path()).rootPath() == QStorageInfo(root).rootPath())
                QSKIP("no second file system");
            folder = other.path();
        }
        const mode_t mask = ::umask(0);
        ::umask(mask);
        QStringList told;
        QString runFolder;
        QString planned;
        const QString saved = saveRun(
            kind, recovery, [&planned](UnsavedRun::Step, const QString& name) { planned = name; }, &told, &runFolder);
        QVERIFY2(!saved.isEmpty(), qPrintable(told.join('\n')));
        QVERIFY(holdsTheRun(kind, planned));
        struct stat status;
        QCOMPARE(::stat(QFile::encodeName(planned).constData(), &status), 0);
        QCOMPARE(QString::number(status.st_mode & 0777, 8), QString::number(0666 & ~mask, 8));
        QCOMPARE(files(folder), QStringList{QFileInfo(planned).fileName()});
    }

    // A file saved from a run was cut short before the run's folder went,
    // once it had its name (the file it was linked from still there too,
    // and cut with it) or once the save was done: the next start sets it
    // aside under a name that says so, tells that name and the bytes it
    // holds, and saves the run again under its own name.
    void savedFileShorterThanItsMarkIsSetAside_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("step");
        for (const QString kind : {"recording", "export"}) {
            for (const QString step : {"placed", "published"})
                QTest::addRow("%s, after %s", qPrintable(kind), qPrintable(step)) << kind << step;
        }
    }
    void savedFileShorterThanItsMarkIsSetAside()
    {
        QFETCH(QString, kind);
        QFETCH(QString, step);
        QCOMPARE(runChild({"save", kind, step}), 0);
        const QString folder = targetFolder(kind);
        const QStringList saved = files(folder);
        QCOMPARE(saved.size(), 1);
        const QString file = folder + '/' + saved.first();
        const QByteArray whole = readAll(file);
        QVERIFY(QFile::resize(file, whole.size() / 2));

        const QStringList told = UnsavedRunRecovery::recoverAll();
        const QString aside = numbered(file, "x").replace("_x.", "_incomplete.");
        QCOMPARE(readAll(aside), whole.left(whole.size() / 2));
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().contains(QStringLiteral("not whole (%1 byte(s)) and was set aside as %2")
                                           .arg(whole.size() / 2)
                                           .arg(QDir::toNativeSeparators(aside))),
                 qPrintable(told.first()));
        QVERIFY2(told.first().contains(QDir::toNativeSeparators(file) + " with 5 "), qPrintable(told.first()));
        QVERIFY(holdsTheRun(kind, file));
        QCOMPARE(files(folder).size(), 2);
        QVERIFY(runFolders().isEmpty());
    }

    // The program ended once the run was marked saved, before the file took
    // its name; since, another file of the same size took that name. It is
    // not taken for the saved file: it stays as it is, and the run is saved
    // beside it and told.
    void sameSizeFileUnderTheMarkedNameIsAnothers_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("recording") << "recording";
        QTest::newRow("export") << "export";
    }
    void sameSizeFileUnderTheMarkedNameIsAnothers()
    {
        QFETCH(QString, kind);
        QCOMPARE(runChild({"save", kind, "marked"}), 0);
        QCOMPARE(runFolders().size(), 1);
        const QJsonObject mark
            = QJsonDocument::fromJson(readAll(UnsavedRun::folder() + '/' + runFolders().first() + "/saved")).object();
        const QString name = mark.value("file").toString();
        QVERIFY(!name.isEmpty() && !QFileInfo::exists(name));
        const QByteArray other(int(mark.value("size").toDouble()), 'o');
        QVERIFY(writeAll(name, other));

        const QStringList told = UnsavedRunRecovery::recoverAll();
        QCOMPARE(readAll(name), other);
        const QString second = numbered(name, "2");
        QVERIFY(holdsTheRun(kind, second));
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().contains(QDir::toNativeSeparators(second) + " with 5 "), qPrintable(told.first()));
        QVERIFY(runFolders().isEmpty());
    }

    // A save puts its file right inside its kind's folder: a mark naming a
    // file anywhere else (damage, a run's folder copied from elsewhere) is
    // none of this run's save. The file it names stays as it is, of
    // whatever size, and the run is saved as one that was never marked.
    void markNamingAPlaceNoSaveGoesIsDamage_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("place"); // below the home; "<folder>": the kind's folder
        QTest::addColumn<bool>("sameSize");
        for (const QString kind : {"recording", "export"}) {
            QTest::addRow("%s, a file elsewhere of another size", qPrintable(kind)) << kind << "mine/report.txt"
                                                                                   << false;
            QTest::addRow("%s, a file elsewhere of its size", qPrintable(kind)) << kind << "mine/report.txt" << true;
            QTest::addRow("%s, a file in a folder of its folder", qPrintable(kind))
                << kind << "<folder>/sub/report.txt" << true;
        }
    }
    void markNamingAPlaceNoSaveGoesIsDamage()
    {
        QFETCH(QString, kind);
        QFETCH(QString, place);
        QFETCH(bool, sameSize);
        QCOMPARE(runChild({"save", kind, "marked"}), 0);
        QCOMPARE(runFolders().size(), 1);
        const QString markFile = UnsavedRun::folder() + '/' + runFolders().first() + "/saved";
        QJsonObject mark = QJsonDocument::fromJson(readAll(markFile)).object();
        const QString planned = mark.value("file").toString();
        const QString mine = place.startsWith("<folder>") ? targetFolder(kind) + place.mid(8)
                                                          : TestEnvironment::instance()->root() + '/' + place;
        const QString mineFolder = QFileInfo(mine).absolutePath();
        QVERIFY(QDir().mkpath(mineFolder));
        const QByteArray own("the user's own report");
        QVERIFY(writeAll(mine, own));
        // As a mark of a file copied to its place tells it: by its name alone.
        mark.insert("file", mine);
        mark.insert("size", double(own.size() + (sameSize ? 0 : 1)));
        mark.remove("staged");
        QVERIFY(writeAll(markFile, QJsonDocument(mark).toJson()));
        const QMap<QString, QByteArray> before = treeOf(mineFolder);

        const QStringList told = UnsavedRunRecovery::recoverAll();
        QCOMPARE(treeOf(mineFolder), before);
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().contains(QDir::toNativeSeparators(planned) + " with 5 ")
                     && !told.first().contains("set aside"),
                 qPrintable(told.first()));
        QVERIFY(holdsTheRun(kind, planned));
        QVERIFY(runFolders().isEmpty());
    }

    // A link in the unsaved runs' folder under a run's name leads to a
    // folder of the user's that holds no run, but files named as a save's
    // own work: it is no run. Nothing there is removed or changed, the link
    // is left where it is and named to the user, and the run beside it is
    // saved.
    void linkToAFolderHoldingNoRunIsLeftAsItIs_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("link");
        QTest::newRow("named as a recording") << "recording" << "recording_20260101_120000_1_docs.dat";
        QTest::newRow("named as an export") << "export" << "export_20260101_120000_1_docs.xlsx";
    }
    void linkToAFolderHoldingNoRunIsLeftAsItIs()
    {
        QFETCH(QString, kind);
        QFETCH(QString, link);
        QString started;
        QVERIFY(!leftRun(kind, &started).isEmpty());
        const QString docs = TestEnvironment::instance()->root() + "/docs";
        QVERIFY(QDir().mkpath(docs));
        for (const char* name : {"saved", "saving.part", "unreadable.part", "chunks.part", "index.rebuilt", "notes.txt"})
            QVERIFY(writeAll(docs + '/' + name, QByteArray("the user's own ") + name));
        const QString linked = UnsavedRun::folder() + '/' + link;
        QVERIFY(QFile::link(docs, linked));
        const QMap<QString, QByteArray> before = treeOf(docs);

        const QStringList told = UnsavedRunRecovery::recoverAll();
        QCOMPARE(treeOf(docs), before);
        QCOMPARE(runFolders(), QStringList{link});
        QVERIFY(QFileInfo(linked).isSymLink());
        const QString saved = targetFolder(kind) + '/' + started;
        QVERIFY(holdsTheRun(kind, saved));
        QCOMPARE(told.size(), 2);
        QVERIFY2(told.first().contains(QDir::toNativeSeparators(saved) + " with 5 "), qPrintable(told.join('\n')));
        QCOMPARE(told.last(), QStringLiteral("An interrupted recording or data export in %1 is left where it is: it "
                                             "holds no recording or data export.")
                                  .arg(QDir::toNativeSeparators(linked)));
    }

    // A run's folder holds links under the names of the work files its
    // recovery makes (of a journal in order, out of order, and of the
    // earlier layout), each leading to a file of the user's: each link is
    // removed as a link, what it leads to stays as it was, and the run is
    // saved whole.
    void workFileNamesLinkedInARunAreRemovedAsLinks_data()
    {
        QTest::addColumn<QString>("journal");
        QTest::newRow("in order") << "in order";
        QTest::newRow("its first record moved to its end") << "out of order";
        QTest::newRow("of the earlier layout") << "earlier";
    }
    void workFileNamesLinkedInARunAreRemovedAsLinks()
    {
        QFETCH(QString, journal);
        RecordingCharger recorder;
        const QString folder = leftRecording(recorder);
        QVERIFY(!folder.isEmpty());
        const QString started = QFileInfo(recorder.fileName()).fileName();
        if (journal == "out of order") {
            const QByteArray data = readAll(folder + "/data");
            const int first = journals::kRecordHead + kChunks.first().size();
            QVERIFY(writeAll(folder + "/data",
                             data.left(journals::kHead) + data.mid(journals::kHead + first)
                                 + data.mid(journals::kHead, first)));
        } else if (journal == "earlier") {
            QVERIFY(writeAll(folder + "/index", earlierJournals().index));
            QVERIFY(writeAll(folder + "/data", earlierJournals().data));
        }
        const QString mine = TestEnvironment::instance()->root() + "/mine";
        QVERIFY(QDir().mkpath(mine));
        for (const char* name : {"records.part", "records.sorted", "records.sorted.runs", "records.sorted.merging",
                                 "repeats.part", "repeats.sorted", "chunks.part", "index.rebuilt", "saving.part",
                                 "unreadable.part", "saved"}) {
            const QString own = mine + '/' + name + ".txt";
            QVERIFY(writeAll(own, QByteArray("the user's own ") + name));
            QVERIFY(QFile::link(own, folder + '/' + name));
        }
        const QMap<QString, QByteArray> before = treeOf(mine);

        const QStringList told = UnsavedRunRecovery::recoverAll();
        QCOMPARE(treeOf(mine), before);
        const QString saved = ZPathLocal::kRecording + '/' + started;
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().contains(QDir::toNativeSeparators(saved) + " with 5 "), qPrintable(told.first()));
        QVERIFY(holdsTheRun("recording", saved));
        QCOMPARE(files(ZPathLocal::kRecording), QStringList{started});
        QVERIFY2(runFolders().isEmpty(), qPrintable(runFolders().join(", ")));
    }

    // A run's mark names a file right inside its kind's folder of the size
    // it tells, which is not the file its save made: a file of the user's
    // named by name and size alone (with or without the name of the file a
    // save stages), or the saved file written over since by another of its
    // size. That file stays as it is, and the run is saved beside it and
    // told as such, as one never marked.
    void markNamingAnotherFileIsDamage_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("other");
        for (const QString kind : {"recording", "export"}) {
            for (const QString other : {"by name and size", "by name and size, staged name", "saved file written over"})
                QTest::addRow("%s, %s", qPrintable(kind), qPrintable(other)) << kind << other;
        }
    }
    void markNamingAnotherFileIsDamage()
    {
        QFETCH(QString, kind);
        QFETCH(QString, other);
        const QString folder = targetFolder(kind);
        const QString ending = kind == "recording" ? ".dat" : ".xlsx";
        QString userFile;
        QString saved;
        QByteArray own("the user's own earlier file");
        if (other == "saved file written over") {
            QCOMPARE(runChild({"save", kind, "published"}), 0);
            QCOMPARE(files(folder).size(), 1);
            userFile = folder + '/' + files(folder).first();
            saved = numbered(userFile, "2");
            // Another file of its size, put in its place whole.
            own = QByteArray(int(QFileInfo(userFile).size()), 'o');
            const QString written = folder + "/.written";
            QVERIFY(writeAll(written, own));
            QCOMPARE(::rename(QFile::encodeName(written).constData(), QFile::encodeName(userFile).constData()), 0);
        } else {
            QString started;
            const QString run = leftRun(kind, &started);
            saved = folder + '/' + started;
            userFile = folder + "/earlier" + ending;
            QVERIFY(writeAll(userFile, own));
            QJsonObject mark{{"file", userFile}, {"size", double(own.size())}, {"count", 7.0}};
            if (other.endsWith("staged name"))
                mark.insert("staged", run + "/saving.part");
            QVERIFY(writeAll(run + "/saved", QJsonDocument(mark).toJson()));
        }
        QCOMPARE(runFolders().size(), 1);

        const QStringList told = UnsavedRunRecovery::recoverAll();
        QCOMPARE(readAll(userFile), own);
        QVERIFY(holdsTheRun(kind, saved));
        QStringList both{QFileInfo(userFile).fileName(), QFileInfo(saved).fileName()};
        both.sort();
        QCOMPARE(files(folder), both);
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().contains(QDir::toNativeSeparators(saved) + " with 5 ")
                     && !told.first().contains(QDir::toNativeSeparators(userFile) + ' '),
                 qPrintable(told.first()));
        QVERIFY2(runFolders().isEmpty(), qPrintable(runFolders().join(", ")));
    }

    // A recovery that saves a recording or an export with a rest file ends
    // at any step of its save: the next start leaves one saved file and one
    // rest file, never a second copy of either, and what it tells names
    // them.
    void restFileOfAnInterruptedRecoveryIsKeptOnce_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("step");
        for (const QString kind : {"recording", "export"}) {
            for (const QString step : {"copy-made", "marked", "placed", "marked#2", "placed#2", "published", "hidden"})
                QTest::addRow("%s, %s", qPrintable(kind), qPrintable(step)) << kind << step;
        }
    }
    void restFileOfAnInterruptedRecoveryIsKeptOnce()
    {
        QFETCH(QString, kind);
        QFETCH(QString, step);
        QString first;
        QByteArray restBytes;
        if (kind == "recording") {
            RecordingCharger recorder;
            const QString folder = leftRecording(recorder);
            QByteArray data = readAll(folder + "/data");
            data[journals::kHead + 28] = char(data.at(journals::kHead + 28) ^ 1); // the first record's check fails
            QVERIFY(writeAll(folder + "/data", data));
            first = QFileInfo(recorder.fileName()).fileName();
            restBytes = data.mid(journals::kHead, journals::kRecordHead + 3);
        } else {
            ExportJournal journal;
            exportRows(journal);
            // a row whose write was cut
            restBytes = "5,\"row";
            QFile sheet(journal.files().first());
            QVERIFY(sheet.open(QIODevice::Append) && sheet.write(restBytes) == restBytes.size());
            sheet.close();
            first = journal.targetName();
            journal.keep();
        }
        const QString rest = QFileInfo(first).completeBaseName() + "_unreadable.bin";

        QCOMPARE(runChild({"recover", step}), 0);
        // The next start comes in a later second: a workbook made again
        // then is still the one the interrupted save placed.
        if (kind == "export") {
            const qint64 second = QDateTime::currentSecsSinceEpoch();
            QTRY_VERIFY(QDateTime::currentSecsSinceEpoch() > second);
        }
        const QStringList told = UnsavedRunRecovery::recoverAll();
        const QString folder = targetFolder(kind);
        QCOMPARE(files(folder), (QStringList{first, rest}));
        QCOMPARE(readAll(folder + '/' + rest), restBytes);
        if (kind == "recording")
            QCOMPARE(savedRecording().size(), kChunks.size() - 1);
        else
            QCOMPARE(XlsxReadBack(folder + '/' + first).rows(kProtocol).size(), kRows + 1);
        QVERIFY(told.size() <= 1);
        if (!told.isEmpty())
            QVERIFY2(told.first().contains(first) && told.first().contains(rest), qPrintable(told.first()));
        QVERIFY(runFolders().isEmpty());
    }

    // Data that cannot be read as chunks is kept in a file of its own kind:
    // a second one of the same name is numbered before its suffix, and no
    // such file is offered as a recording.
    void secondRestFileKeepsItsKind()
    {
        QString firstRest;
        for (int run = 0; run < 2; ++run) {
            RecordingCharger recorder;
            const QString folder = leftRecording(recorder);
            QByteArray data = readAll(folder + "/data");
            data[journals::kHead + 28] = char(data.at(journals::kHead + 28) ^ 1); // the first record's check fails
            QVERIFY(writeAll(folder + "/data", data));
            const QFileInfo target(recorder.fileName());
            const QString rest = target.absolutePath() + '/' + target.completeBaseName() + "_unreadable.bin";
            if (run == 1) {
                // As if both ran in one second, the first recording moved
                // away since: only the rest file's name is taken.
                for (const QString& name : QDir(ZPathLocal::kRecording).entryList({"*.dat"}, QDir::Files))
                    QVERIFY(QFile::remove(ZPathLocal::kRecording + '/' + name));
                if (firstRest != rest)
                    QVERIFY(QFile::rename(firstRest, rest));
            }
            const QStringList told = UnsavedRunRecovery::recoverAll();
            QCOMPARE(told.size(), 1);
            const QString kept = run == 0 ? rest : numbered(rest, "2");
            QVERIFY2(told.first().contains(QDir::toNativeSeparators(kept)), qPrintable(told.first()));
            // The damaged record, whole.
            const QByteArray restBytes = readAll(kept);
            QCOMPARE(restBytes, data.mid(journals::kHead, journals::kRecordHead + 3));
            firstRest = rest;
        }
        for (const QString& name : QDir(ZPathLocal::kRecording).entryList({"*.dat"}, QDir::Files))
            QVERIFY2(!name.contains("unreadable"), qPrintable(name));
        QVERIFY(runFolders().isEmpty());
    }

    // The progress of a save reaches its end only once the save is done:
    // not at any step of it, and not before the run's folder is gone.
    void progressEndsOnlyWithTheSave_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("recording's finish") << "recording";
        QTest::newRow("recovery of a recording and an export") << "recovery";
    }
    void progressEndsOnlyWithTheSave()
    {
        QFETCH(QString, way);
        QList<QPair<qint64, qint64>> reports;
        QStringList endedEarly;
        QString folder;
        const auto progress = [&](qint64 done, qint64 total) {
            reports << qMakePair(done, total);
            if (done >= total && (folder.isEmpty() ? !runFolders().isEmpty() : QFileInfo::exists(folder)))
                endedEarly << "a run's folder is still there";
        };
        UnsavedRun::setStepHook([&](UnsavedRun::Step step) {
            if (!reports.isEmpty() && reports.last().first >= reports.last().second)
                endedEarly << QString("step %1").arg(int(step));
        });
        const auto unhook = qScopeGuard([] { UnsavedRun::setStepHook({}); });
        if (way == "recording") {
            RecordingCharger recorder;
            record(recorder);
            folder = recorder.runFolder();
            QVERIFY(recorder.finishRecording(progress));
        } else {
            RecordingCharger recorder;
            leftRecording(recorder);
            ExportJournal journal;
            exportRows(journal);
            journal.keep();
            QCOMPARE(UnsavedRunRecovery::recoverAll(progress).size(), 2);
            QVERIFY(runFolders().isEmpty());
        }
        QVERIFY2(endedEarly.isEmpty(), qPrintable(endedEarly.join(", ")));
        QVERIFY(reports.size() > 1);
        QCOMPARE(reports.last().first, reports.last().second);
        for (int i = 1; i < reports.size(); ++i)
            QVERIFY(reports.at(i).first * reports.at(i - 1).second >= reports.at(i - 1).first * reports.at(i).second);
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
