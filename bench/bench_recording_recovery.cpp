// What the next start's recovery makes of an unsaved recording whose data
// journal is damaged, and what the recovery costs as it grows:
//   damage  for each damage that power losses, stray writes and faulty
//           copies leave (tests/device_link/damagedjournals.h), with chunks
//           of random bytes, of binary frames, and of one whole frame each,
//           at several places: the chunks whose records the damage left
//           whole and how many of them the saved recording holds, the chunks
//           it holds that never were (a damaged one saved with its damage
//           counts here too), the bytes kept beside it against the bytes no
//           whole record holds, the saved chunks whose times are not their
//           own, and what it tells;
//   size    journals of 640-byte chunks (node frame 2 of 40 nodes) of 32,
//           128 and 512 MB, whole, with a page zeroed every 8 MB, and with
//           two ranges of records swapped in every 8 MB (a faulty copy: the
//           records stand out of the order of their numbers), and journals
//           of 16-byte chunks, so many more records of a size, swapped so:
//           the time of the recovery and the peak resident memory of the
//           process that recovers (each in a process of its own). The goal:
//           time in proportion to the size, memory flat.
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
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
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

// What one recovery made of a damaged journal.
struct Outcome
{
    int intact = 0;    // chunks whose records the damage left whole
    int matched = 0;   // of them, saved in their order
    int invented = 0;  // chunks saved that never were (or damaged)
    qint64 rest = 0;   // bytes kept beside the recording
    qint64 unread = 0; // bytes no whole record holds
    int timesOff = 0;  // saved intact chunks whose times differ from the recorded ones
    bool toldTrue = true; // missing, repeated and damaged places told as they are
    void add(const Outcome& other)
    {
        intact += other.intact;
        matched += other.matched;
        invented += other.invented;
        rest += other.rest;
        unread += other.unread;
        timesOff += other.timesOff;
        toldTrue = toldTrue && other.toldTrue;
    }
};

Outcome recover(const journals::Shaped& damaged)
{
    Outcome outcome;
    emptyFolders();
    const QString folder = emptyRun();
    const journals::Shaped::Truth truth = damaged.truth();
    writeAll(folder + QStringLiteral("/data"), damaged.bytes());
    const QString told = UnsavedRunRecovery::recoverAll().join(QLatin1Char(' '));
    outcome.intact = truth.kept.size();
    outcome.unread = truth.rest.size();
    const QDir saved(ZPathLocal::kRecording);
    for (const QString& name : saved.entryList({QStringLiteral("*_unreadable*.bin")}, QDir::Files))
        outcome.rest += QFileInfo(saved.filePath(name)).size();
    const QStringList files = saved.entryList({QStringLiteral("*.dat")}, QDir::Files);
    QString problem;
    const QList<recfile::Chunk> chunks
        = files.size() == 1 ? recfile::parse(recfile::load(saved.filePath(files.first())), &problem) : QList<recfile::Chunk>();
    // Each saved chunk against the intact ones, in order.
    int next = 0;
    for (int i = 0; i < chunks.size(); ++i) {
        const recfile::Chunk& chunk = chunks.at(i);
        int found = -1;
        for (int k = next; k < truth.kept.size() && k < next + 64; ++k) {
            if (truth.kept.at(k).bytes == chunk.bytes) {
                found = k;
                break;
            }
        }
        if (found < 0) {
            ++outcome.invented;
            continue;
        }
        ++outcome.matched;
        if (chunk.ms != truth.kept.at(found).ms)
            ++outcome.timesOff;
        next = found + 1;
    }
    outcome.toldTrue = journals::Shaped::toldWrongly(told, truth).isEmpty();
    if (qEnvironmentVariableIsSet("ZBENCH_VERBOSE"))
        std::printf("  told: %s\n", qPrintable(told));
    return outcome;
}

// The damages, at the record of chunk at of a journal.
using Shape = std::function<void(journals::Shaped&, int at)>;

void damageTable()
{
    QByteArray noise(4096, Qt::Uninitialized);
    QRandomGenerator random(3);
    for (char& byte : noise)
        byte = char(random.bounded(256));
    const QList<QPair<const char*, Shape>> damages{
        {"4 KB of noise", [&](journals::Shaped& j, int at) { j.overwrite(j.placeOf(at) + 6, noise); }},
        {"a page zeroed",
         [](journals::Shaped& j, int at) { j.zero(j.placeOf(at) - j.placeOf(at) % 4096, 4096); }},
        {"512 zeros not aligned", [](journals::Shaped& j, int at) { j.zero(j.placeOf(at) + 37, 512); }},
        {"1000 bytes deleted", [](journals::Shaped& j, int at) { j.remove(j.placeOf(at) + 7, 1000); }},
        {"5000 bytes deleted", [](journals::Shaped& j, int at) { j.remove(j.placeOf(at) + 7, 5000); }},
        {"1000 bytes written twice",
         [](journals::Shaped& j, int at) { j.copy(j.placeOf(at) + 7, 1000, j.placeOf(at) + 1007); }},
        {"3 bytes put in", [](journals::Shaped& j, int at) { j.insert(j.placeOf(at) + 5, "\x7f\x7f\x7f"); }},
        {"a length swallowing the next record",
         [](journals::Shaped& j, int at) {
             const QByteArray bytes = j.bytes();
             const qint64 place = j.placeOf(at);
             const quint32 length = qFromLittleEndian<quint32>(bytes.constData() + place + 24);
             const quint32 next = qFromLittleEndian<quint32>(bytes.constData() + j.placeOf(at + 1) + 24);
             j.overwrite(place + 24, recfile::le32(length + 32 + next));
         }},
        {"3 whole records written again",
         [](journals::Shaped& j, int at) { j.copy(j.placeOf(at), j.placeOf(at + 3) - j.placeOf(at), j.placeOf(at + 3)); }},
        {"10 whole records deleted",
         [](journals::Shaped& j, int at) { j.remove(j.placeOf(at), j.placeOf(at + 10) - j.placeOf(at)); }},
        {"another run's 50 records put in",
         [](journals::Shaped& j, int at) {
             j.insertForeign(j.placeOf(at), journals::write(50, journals::Payload::Noise, 5, 0x0badcafe));
         }},
        {"a power loss: zeros to the end, more",
         [](journals::Shaped& j, int at) {
             const qint64 page = j.placeOf(at) - j.placeOf(at) % 4096;
             j.zero(page, j.size() - page);
             j.insert(j.size(), QByteArray(4096, '\0'));
         }},
        {"50 records swapped with 50 later ones",
         [](journals::Shaped& j, int at) {
             j.swap(j.placeOf(at), j.placeOf(at + 50) - j.placeOf(at), j.placeOf(at + 300),
                    j.placeOf(at + 350) - j.placeOf(at + 300));
         }},
        {"a record copied 200 records before it",
         [](journals::Shaped& j, int at) {
             j.copy(j.placeOf(at + 200), j.placeOf(at + 201) - j.placeOf(at + 200), j.placeOf(at));
         }},
        {"a record torn at the end",
         [](journals::Shaped& j, int) { j.insert(j.size(), journals::recordOf(journals::kSalt, 1500, {0, "torn"}).left(20)); }}};
    std::printf("Recovery of 1500-chunk recordings (random bytes; binary frames cut anywhere; one whole frame each), "
                "damaged at chunks 300, 700, 1100, 2 seeds each:\n");
    std::printf("%-38s %-6s %7s %7s %7s %8s %9s %9s %6s %5s\n", "damage", "chunks", "intact", "saved", "lost",
                "invented", "rest B", "unread B", "off", "told");
    for (const auto& damage : damages) {
        for (const journals::Payload payload :
             {journals::Payload::Noise, journals::Payload::Frames, journals::Payload::WholeFrames}) {
            Outcome all;
            for (const quint32 seed : {47u, 48u}) {
                const journals::Written written = journals::write(1500, payload, seed);
                for (const int at : {300, 700, 1100}) {
                    journals::Shaped shaped(written);
                    damage.second(shaped, at);
                    all.add(recover(shaped));
                }
            }
            std::printf("%-38s %-6s %7d %7d %7d %8d %9lld %9lld %6d %5s\n", damage.first,
                        payload == journals::Payload::Noise ? "random"
                            : payload == journals::Payload::Frames ? "frames" : "whole",
                        all.intact, all.matched, all.intact - all.matched, all.invented, all.rest, all.unread,
                        all.timesOff, all.toldTrue ? "true" : "FALSE");
            std::fflush(stdout);
        }
    }
    std::printf("intact: chunks whose records the damage left whole; saved: of them in the recording, in order; "
                "invented: chunks it holds that never were; rest B / unread B: bytes kept beside it / held by no "
                "whole record; off: saved intact chunks whose times differ from the recorded ones; told: the "
                "damaged places, zeros, chunks missing and held again, and the rest told as they are\n");
}

// How a journal of the size benchmark is laid out.
enum class Layout { Whole, Zeroed, Swapped, SmallSwapped };
const char* const kLayoutNames[] = {"whole", "zeroed pages", "swapped", "small, swapped"};

// The chunk of sequence number n: node frame 2 of 40 nodes (640 bytes), or
// of small journals 16 bytes (its number and time).
QByteArray chunkOf(quint32 n, bool small)
{
    return small ? recfile::le64(n) + recfile::le64(qint64(n) * 5) : benchNodeFrame2(n, kBenchNodes);
}

// A journal of megabytes MB of chunks, 5 ms apart; zeroed, a page zeroed
// every 8 MB; swapped, of every 8 MB of records the 1 MB from 2 MB on and
// the 1 MB from 5 MB on change places. lost gets the numbers of the chunks
// whose records the zeros hit.
bool writeJournals(const QString& folder, qint64 megabytes, Layout shape, QSet<quint32>* lost, qint64* written)
{
    QFile data(folder + QStringLiteral("/data"));
    if (!data.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray head = journals::head(journals::kSalt);
    if (data.write(head) != head.size())
        return false;
    const bool small = shape == Layout::SmallSwapped;
    const qint64 recordBytes = journals::kRecordHead + chunkOf(0, small).size();
    const qint64 bytes = megabytes * 1048576;
    const qint64 count = (bytes - head.size() + recordBytes - 1) / recordBytes;
    constexpr qint64 kEvery = 8 * 1048576;
    const qint64 every = kEvery / recordBytes;
    const qint64 range = every / 8;
    // The number of the record at place p of a group of every records.
    const auto numberAt = [&](qint64 p) {
        const qint64 group = p / every * every;
        const qint64 in = p - group;
        const bool whole = group + every > count || (shape != Layout::Swapped && shape != Layout::SmallSwapped);
        if (!whole && in >= 2 * range && in < 3 * range)
            return group + in + 3 * range;
        if (!whole && in >= 5 * range && in < 6 * range)
            return group + in - 3 * range;
        return p;
    };
    QByteArray block;
    for (qint64 p = 0; p < count; ++p) {
        const quint32 n = quint32(numberAt(p));
        block += journals::recordOf(journals::kSalt, n, recfile::Chunk{qint64(n) * 5, chunkOf(n, small)});
        if (block.size() >= 1048576 || p + 1 == count) {
            if (data.write(block) != block.size())
                return false;
            block.clear();
        }
    }
    *written = count;
    constexpr qint64 kPage = 4096;
    for (qint64 at = kEvery / 2; shape == Layout::Zeroed && at + kPage <= data.size(); at += kEvery) {
        if (!data.seek(at) || data.write(QByteArray(kPage, '\0')) != kPage)
            return false;
        for (qint64 k = (at - head.size()) / recordBytes; k * recordBytes + head.size() < at + kPage; ++k)
            lost->insert(quint32(k));
    }
    return true;
}

// The chunks of the saved recording against the ones written: how many of
// the intact ones it holds, in order, and how many that never were.
void check(qint64 chunksWritten, const QSet<quint32>& lost, bool small)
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
        if (next < chunksWritten && chunk.bytes == chunkOf(next, small)) {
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
bool measureSize(qint64 megabytes, Layout shape)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--recover"), QString::number(megabytes), QString::number(int(shape))});
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return false;
    const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
    std::printf("%5lld MB %-14s recovered in %7.2f s (%5.2f s per 100 MB), peak resident memory %6ld kB; %s\n",
                megabytes, kLayoutNames[int(shape)], figures.value(0).toDouble() / 1000,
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
        qint64 chunksWritten = 0;
        const Layout shape = Layout(qBound(0, QByteArray(argv[3]).toInt(), int(Layout::SmallSwapped)));
        if (folder.isEmpty()
            || !writeJournals(folder, QByteArray(argv[2]).toLongLong(), shape, &lost, &chunksWritten))
            return 1;
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
        clear.close();
        QElapsedTimer clock;
        clock.start();
        const QStringList told = UnsavedRunRecovery::recoverAll();
        std::printf("%lld %ld\n", clock.elapsed(), BenchStats::peakResidentKb());
        std::fflush(stdout);
        check(chunksWritten, lost, shape == Layout::SmallSwapped);
        return told.size() == 1 ? 0 : 1;
    }
    QTemporaryDir home;
    useHome(home.path());
    QCoreApplication app(argc, argv);
    setUp();
    const QByteArray what = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (what.isEmpty() || what == "damage")
        damageTable();
    if (what.isEmpty() || what == "size") {
        QList<qint64> sizes;
        for (int i = 2; i < argc; ++i)
            sizes << QByteArray(argv[i]).toLongLong();
        if (sizes.isEmpty())
            sizes = {32, 128, 512};
        std::printf("Recovery of recordings of 640-byte chunks (small: 16-byte chunks):\n");
        for (const qint64 megabytes : sizes) {
            for (const Layout shape : {Layout::Whole, Layout::Zeroed, Layout::Swapped, Layout::SmallSwapped}) {
                if (!measureSize(megabytes, shape))
                    return 1;
            }
        }
    }
    return 0;
}
