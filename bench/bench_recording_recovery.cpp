// What the next start's recovery makes of an unsaved recording whose
// journals are damaged, and what the recovery costs as they grow:
//   damage  for each damage that power losses, stray writes and faulty
//           copies leave (tests/device_link/damagedjournals.h), with chunks
//           of random bytes and of binary frames, at several places: the
//           chunks whose records the damage left whole and how many of them
//           the saved recording holds, the chunks it holds that never were
//           (a damaged one saved with its damage counts here too), the bytes
//           kept beside it against the bytes no whole chunk holds, the times
//           it tells estimated against the chunks whose index records were
//           lost, and what else it tells;
//   size    journals of 640-byte chunks (node frame 2 of 40 nodes) of 32,
//           128 and 512 MB, whole and with a page of the data and of the
//           index zeroed every 8 MB: the time of the recovery and the peak
//           resident memory of the process that recovers (each size in a
//           process of its own). The goal: time in proportion to the size,
//           memory flat.
// Arguments: "damage", "size" or none for both; after "size", the sizes in
// MB.
#include "benchstats.h"
#include "benchuwbframes.h"
#include "../tests/device_link/damagedjournals.h"
#include "ModelView/View/currentmodelmanager.h"
#include "common/zpathlocal.h"
#include "device_link/recording/recordingcharger.h"
#include "device_link/recording/unsavedrun.h"
#include "device_link/recording/unsavedrunrecovery.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <cstdio>
#include <tuple>

namespace {

const QString kProtocol = QStringLiteral("Zolta_Bench_Rec");

// A throwaway home for this process and the ones it starts.
void useHome(const QString& home)
{
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("/data")));
    qputenv("TMPDIR", QFile::encodeName(home + QStringLiteral("/tmp")));
    QDir().mkpath(home + QStringLiteral("/tmp"));
}

void setUp()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Zarvolin"));
    QCoreApplication::setApplicationName(QStringLiteral("ZarvolinDesk"));
    ZPathLocal::init();
    setCurrentProtocolNameProvider([] { return kProtocol; });
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// An unsaved run's folder, its journals still empty.
QString emptyRun()
{
    RecordingCharger recorder;
    if (!recorder.startRecording())
        return QString();
    return recorder.keepUnsavedRecording();
}

void emptyFolders()
{
    QDir(UnsavedRun::folder()).removeRecursively();
    QDir(ZPathLocal::kRecording).removeRecursively();
    QDir().mkpath(ZPathLocal::kRecording);
}

// What one recovery made of damaged journals.
struct Outcome
{
    int intact = 0;    // chunks whose records the damage left whole
    int saved = 0;     // chunks the recording holds
    int matched = 0;   // of them, intact chunks in their order
    int invented = 0;  // chunks that never were (or damaged)
    qint64 rest = 0;   // bytes kept beside the recording
    qint64 unread = 0; // bytes no intact chunk holds
    int lostTimes = 0; // intact chunks whose index records were lost
    int estimated = 0; // times told estimated
    int timesOff = 0;  // saved intact chunks whose times differ from the recorded ones
    bool cutTold = false;
    bool damageTold = false;
    void add(const Outcome& other)
    {
        intact += other.intact;
        saved += other.saved;
        matched += other.matched;
        invented += other.invented;
        rest += other.rest;
        unread += other.unread;
        lostTimes += other.lostTimes;
        estimated += other.estimated;
        timesOff += other.timesOff;
        cutTold = cutTold || other.cutTold;
        damageTold = damageTold || other.damageTold;
    }
};

Outcome recover(const journals::Journals& recorded, const journals::Damage& damage)
{
    Outcome outcome;
    emptyFolders();
    const QString folder = emptyRun();
    const journals::Damaged damaged = journals::damage(recorded, damage);
    writeAll(folder + QStringLiteral("/index"), damaged.index);
    writeAll(folder + QStringLiteral("/data"), damaged.data);
    const QString told = UnsavedRunRecovery::recoverAll().join(QLatin1Char(' '));
    outcome.intact = damaged.kept.size();
    outcome.unread = damaged.rest.size();
    outcome.lostTimes = damaged.estimated;
    const QDir saved(ZPathLocal::kRecording);
    for (const QString& name : saved.entryList({QStringLiteral("*_unreadable*.bin")}, QDir::Files))
        outcome.rest += QFileInfo(saved.filePath(name)).size();
    const QStringList files = saved.entryList({QStringLiteral("*.dat")}, QDir::Files);
    QString problem;
    const QList<recfile::Chunk> chunks
        = files.size() == 1 ? recfile::parse(recfile::load(saved.filePath(files.first())), &problem) : QList<recfile::Chunk>();
    outcome.saved = chunks.size();
    // Each saved chunk against the intact ones, in order.
    int next = 0;
    for (int i = 0; i < chunks.size(); ++i) {
        const recfile::Chunk& chunk = chunks.at(i);
        int found = -1;
        for (int k = next; k < damaged.kept.size() && k < next + 64; ++k) {
            if (damaged.kept.at(k).bytes == chunk.bytes) {
                found = k;
                break;
            }
        }
        if (found < 0) {
            ++outcome.invented;
            if (qEnvironmentVariableIsSet("ZBENCH_VERBOSE"))
                std::printf("  saved chunk %d (%d bytes, %lld ms) never was; next intact %d\n    %s\n    %s\n", i,
                            int(chunk.bytes.size()), chunk.ms, next, chunk.bytes.toHex().constData(),
                            damaged.kept.value(next).bytes.toHex().constData());
            continue;
        }
        if (found > next && qEnvironmentVariableIsSet("ZBENCH_VERBOSE"))
            std::printf("  intact chunks %d to %d lost before saved chunk %d\n", next, found - 1, i);
        ++outcome.matched;
        if (chunk.ms != damaged.kept.at(found).ms)
            ++outcome.timesOff;
        next = found + 1;
    }
    if (next < damaged.kept.size() && qEnvironmentVariableIsSet("ZBENCH_VERBOSE"))
        std::printf("  intact chunks %d to %d lost at the end\n", next, damaged.kept.size() - 1);
    if (qEnvironmentVariableIsSet("ZBENCH_VERBOSE"))
        std::printf("  told: %s\n", qPrintable(told));
    const QRegularExpressionMatch times = QRegularExpression(QStringLiteral("The times of (\\d+) of its chunks")).match(told);
    outcome.estimated = times.hasMatch() ? times.captured(1).toInt() : 0;
    outcome.cutTold = told.contains(QStringLiteral("cut short"));
    outcome.damageTold = told.contains(QStringLiteral("damaged")) || told.contains(QStringLiteral("could not be read"));
    return outcome;
}

void damageTable()
{
    using journals::Damage;
    const QList<std::tuple<const char*, Damage::Kind, int>> damages{
        {"4 KB of noise", Damage::Noise, 4096},
        {"a data page zeroed", Damage::ZeroDataPage, 0},
        {"data and index pages zeroed", Damage::ZeroBothPages, 0},
        {"data page, index to its end zeroed", Damage::ZeroIndexToTheEnd, 0},
        {"1000 bytes deleted", Damage::DeleteRange, 1000},
        {"5000 bytes deleted", Damage::DeleteRange, 5000},
        {"1000 bytes written twice", Damage::DuplicateRange, 1000},
        {"3 bytes put in", Damage::InsertBytes, 3},
        {"1 byte put in", Damage::InsertBytes, 1},
        {"2 bytes of a length at the end", Damage::TornLength, 2},
        {"a page of zeros at the end", Damage::ZerosAtTheEnd, 0},
        {"page, index end, data end zeroed", Damage::PowerLoss, 0},
        {"a page of zeros, stray bytes at end", Damage::StrayAfterZeros, 4096},
        {"100 zeros, stray bytes at the end", Damage::StrayAfterZeros, 100},
        {"a page of zeros, a chunk at the end", Damage::ChunkAfterZeros, 4096}};
    std::printf("Recovery of 1500-chunk recordings (random bytes; binary frames cut anywhere; one whole frame each), "
                "damaged at chunks 300, 700, 1100, 2 seeds each:\n");
    std::printf("%-36s %-6s %7s %7s %7s %8s %9s %9s %11s %6s %5s\n", "damage", "chunks", "intact", "saved",
                "lost", "invented", "rest B", "unread B", "est/lost", "off", "told");
    for (const auto& damage : damages) {
        for (const journals::Payload payload :
             {journals::Payload::Noise, journals::Payload::Frames, journals::Payload::WholeFrames}) {
            Outcome all;
            for (const quint32 seed : {47u, 48u}) {
                const journals::Journals recorded = journals::record(1500, payload, seed);
                for (const int at : {300, 700, 1100})
                    all.add(recover(recorded, Damage{std::get<1>(damage), at, std::get<2>(damage)}));
            }
            std::printf("%-36s %-6s %7d %7d %7d %8d %9lld %9lld %5d/%-5d %6d %5s\n", std::get<0>(damage),
                        payload == journals::Payload::Noise ? "random"
                            : payload == journals::Payload::Frames ? "frames" : "whole",
                        all.intact, all.matched,
                        all.intact - all.matched, all.invented, all.rest, all.unread, all.estimated, all.lostTimes,
                        all.timesOff, (all.damageTold ? (all.cutTold ? "d+cut" : "d") : (all.cutTold ? "cut" : "-")));
            std::fflush(stdout);
        }
    }
    std::printf("intact: chunks whose records the damage left whole; saved: of them in the recording, in order; "
                "invented: chunks it holds that never were; rest B / unread B: bytes kept beside it / held by no "
                "intact chunk; est/lost: times told estimated / chunks whose index records were lost; off: saved "
                "intact chunks whose times differ from the recorded ones; told: d = the damage, cut = a last chunk "
                "cut short\n");
}

// Journals of megabytes MB of 640-byte chunks, 5 ms apart; when zeroed, a
// page of the data and the index's page of its records zeroed every 8 MB.
// lost gets the numbers of the chunks whose records the zeros hit.
bool writeJournals(const QString& folder, qint64 megabytes, bool zeroed, QSet<quint32>* lost)
{
    QFile index(folder + QStringLiteral("/index"));
    QFile data(folder + QStringLiteral("/data"));
    if (!index.open(QIODevice::WriteOnly | QIODevice::Truncate) || !data.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const qint64 bytes = megabytes * 1048576;
    qint64 recordBytes = 0;
    for (quint32 n = 0; data.size() < bytes; ++n) {
        const QByteArray chunk = benchNodeFrame2(n, kBenchNodes);
        const QByteArray place = recfile::le64(qint64(n) * 5) + recfile::le64(data.pos());
        const QByteArray record = recfile::le32(quint32(chunk.size())) + chunk;
        recordBytes = record.size();
        if (data.write(record) != record.size() || index.write(place) != place.size())
            return false;
    }
    constexpr qint64 kEvery = 8 * 1048576;
    constexpr qint64 kPage = 4096;
    for (qint64 at = kEvery / 2; zeroed && at + kPage <= data.size(); at += kEvery) {
        const qint64 indexPage = (at / recordBytes) * 16 / kPage * kPage;
        if (!data.seek(at) || data.write(QByteArray(kPage, '\0')) != kPage || !index.seek(indexPage)
            || index.write(QByteArray(kPage, '\0')) != kPage)
            return false;
        for (qint64 n = at / recordBytes; n * recordBytes < at + kPage; ++n)
            lost->insert(quint32(n));
    }
    return true;
}

// The chunks of the saved recording against the ones written: how many of
// the intact ones it holds, in order, and how many that never were.
void check(qint64 chunksWritten, const QSet<quint32>& lost)
{
    const QStringList saved = QDir(ZPathLocal::kRecording).entryList({QStringLiteral("*.dat")}, QDir::Files);
    QString problem;
    const QList<recfile::Chunk> chunks = saved.size() == 1
        ? recfile::parse(recfile::load(ZPathLocal::kRecording + QLatin1Char('/') + saved.first()), &problem)
        : QList<recfile::Chunk>();
    qint64 matched = 0;
    qint64 timed = 0;
    qint64 invented = 0;
    quint32 next = 0;
    for (const recfile::Chunk& chunk : chunks) {
        while (next < chunksWritten && lost.contains(next))
            ++next;
        if (next < chunksWritten && chunk.bytes == benchNodeFrame2(next, kBenchNodes)) {
            ++matched;
            if (chunk.ms == qint64(next) * 5)
                ++timed;
            ++next;
        } else {
            ++invented;
        }
    }
    std::fprintf(stderr, "%lld of %lld intact chunks saved (%lld with their recorded times), %lld others\n", matched,
                 chunksWritten - qint64(lost.size()), timed, invented);
}

// Runs a recovery of journals of megabytes MB in a process of its own, and
// prints its time and the peak resident memory of that process.
bool measureSize(qint64 megabytes, bool zeroed)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--recover"), QString::number(megabytes), zeroed ? QStringLiteral("1") : QStringLiteral("0")});
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return false;
    const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
    std::printf("%5lld MB %-13s recovered in %7.2f s (%5.2f s per 100 MB), peak resident memory %6ld kB; %s\n",
                megabytes, zeroed ? "zeroed pages" : "whole", figures.value(0).toDouble() / 1000,
                figures.value(0).toDouble() / 1000 * 100 / double(megabytes), figures.value(1).toLong(),
                child.readAllStandardError().trimmed().split('\n').last().constData());
    std::fflush(stdout);
    return true;
}


} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && QByteArray(argv[1]) == "--recover") {
        // the child that measures: its journals, then (its peak memory
        // forgotten) the recovery
        QTemporaryDir home;
        useHome(home.path());
        QCoreApplication app(argc, argv);
        setUp();
        const QString folder = emptyRun();
        QSet<quint32> lost;
        if (folder.isEmpty()
            || !writeJournals(folder, QByteArray(argv[2]).toLongLong(), QByteArray(argv[3]) == "1", &lost))
            return 1;
        const qint64 chunksWritten = QFileInfo(folder + QStringLiteral("/index")).size() / 16;
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
        clear.close();
        QElapsedTimer clock;
        clock.start();
        const QStringList told = UnsavedRunRecovery::recoverAll();
        std::printf("%lld %ld\n", clock.elapsed(), BenchStats::peakResidentKb());
        std::fflush(stdout);
        check(chunksWritten, lost);
        return told.size() == 1 ? 0 : 1;
    }
    QTemporaryDir home;
    useHome(home.path());
    QCoreApplication app(argc, argv);
    setUp();
    const QByteArray what = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (what == "one" && argc == 7) {
        // one damage, told in detail: kind payload(0 random, 1 frames) seed at bytes
        qputenv("ZBENCH_VERBOSE", "1");
        const journals::Journals recorded
            = journals::record(1500, journals::Payload(QByteArray(argv[3]).toInt()), QByteArray(argv[4]).toUInt());
        const Outcome o = recover(recorded, journals::Damage{journals::Damage::Kind(QByteArray(argv[2]).toInt()),
                                                              QByteArray(argv[5]).toInt(), QByteArray(argv[6]).toInt()});
        std::printf("intact %d saved %d invented %d rest %lld unread %lld est %d/%d off %d\n", o.intact, o.matched,
                    o.invented, o.rest, o.unread, o.estimated, o.lostTimes, o.timesOff);
        return 0;
    }
    if (what.isEmpty() || what == "damage")
        damageTable();
    if (what.isEmpty() || what == "size") {
        QList<qint64> sizes;
        for (int i = 2; i < argc; ++i)
            sizes << QByteArray(argv[i]).toLongLong();
        if (sizes.isEmpty())
            sizes = {32, 128, 512};
        std::printf("Recovery of recordings of 640-byte chunks:\n");
        for (const qint64 megabytes : sizes) {
            for (const bool zeroed : {false, true}) {
                if (!measureSize(megabytes, zeroed))
                    return 1;
            }
        }
    }
    return 0;
}
