// The recovery at the next start of a recording a process left unsaved,
// knowing the truth: the input describes the chunks the recorder wrote (as
// its data journal lays them out, spelled out in damagedjournals.h) and the
// damage done to the journal afterwards, ranges moved and copied before
// their place among it. The recovery must save every record the damage
// left whole wherever it stands, the first of each number, in the order of
// the numbers, with its own time, none made up or merged; keep every other
// byte beside the recording, in order; tell the chunks, the damaged
// places, those holding zeros, the chunks missing and those held again as
// they are; and never fail on a journal it can read.
//
// Input: byte 0 the number of chunks; then, for each, a byte whose low 6
// bits are its size / 2 (a null chunk where all its bits are set) and whose
// high 2 bits the time since the one before (0, 1, 20 or 200 ms); the
// chunks' bytes come from a generator seeded with the input's size. Then
// damages of 6 bytes each: what (byte 0), where (bytes 1-2, in 65536ths of
// the journal as damaged so far), how many bytes (bytes 3-4), and a value
// (byte 5). The run's description tells the journal's salt, none, or one
// no record carries (by the input's size, modulo 3): the run's records
// are those of the salt it tells where they are found, else of the salt
// most records carry. A journal of this layout is never read as one of the
// earlier layout: left without a whole head or record, it holds no chunk,
// and all its bytes are kept beside, told as damage. Only bytes that show
// the earlier layout by themselves (its chain of records from the first
// byte or a long one past damage, damagedjournals.h, with no index beside
// it) are read as such, which no reading can tell from a journal of that
// layout: then only that nothing is lost or made up is checked.
//
// The run is saved as the next start saves it (UnsavedRunRecovery), and
// nothing is removed unread: bytes after the last whole damage (fewer than
// 6) choose, by the last of them, what became of the run's folder besides:
// its description intact, naming an export (without sheets, or an
// export's own with its sheets and key), lost or garbage, or a sheet
// journal of an export beside the data journal. The run is saved by its
// data journal all the same (a description of the other kind told, its
// salt then unknown), and its folder goes; one holding both kinds'
// journals stays as it is, told. That last byte also chooses the name the
// run is started with and the one its description gives, and what the
// run's folder reaches outside (savedrun.h): the recording is saved under
// the name that is checked, right inside the recording folder with its
// ending, nothing else is made anywhere, and nothing outside changes (nor
// a file of the user's there that a mark names).
#include "fuzzsupport.h"
#include "savedrun.h"
#include "../tests/device_link/damagedjournals.h"
#include "../tests/device_link/recordingfile.h"

#include "ModelView/View/currentmodelmanager.h"
#include "common/zpathlocal.h"
#include "device_link/recording/recordingcharger.h"
#include "device_link/recording/unsavedrun.h"
#include "device_link/recording/unsavedrunrecovery.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSettings>
#include <QtEndian>

namespace {

QByteArray load(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void save(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        ZFuzz::fail(QStringLiteral("cannot write ") + path);
}

enum Damage {
    Noise,     // bytes overwritten with noise
    Zeros,     // bytes zeroed
    Remove,    // bytes deleted
    Insert,    // noise put in
    Copy,      // bytes written again right after them (value: or that many bytes further)
    Foreign,   // the records of another run put in (value: how many)
    Cut,       // the journal cut there
    FlipBit,   // a bit of the byte there flipped (value: which)
    Swallow,    // the length field of the record there made to swallow what follows
    ZerosAtEnd, // zeros appended
    Move,       // bytes moved to another place (value: where, in 256ths of the journal without them)
    CopyBefore  // bytes written again at a place before them (value: where, in 256ths of theirs)
};
constexpr int kDamages = 12;

// What became of the run's folder besides its data journal.
enum Folder {
    Described,     // its description as written
    NamedExport,   // a description naming an export without sheets
    ExportsOwn,    // an export's description, with its sheets and key
    Lost,          // no description
    Garbage,       // a description that is no description
    SheetsBeside,  // an export's sheet journal beside the data journal
};
constexpr int kFolders = 6;

// The folders of the unsaved runs, hidden ones too.
QStringList runFolders()
{
    return QDir(UnsavedRun::folder()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}

// A bounded number from the damage's bytes.
qint64 number(const uchar* d)
{
    return qFromLittleEndian<quint16>(d);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    ZFuzz::initialise(argc, argv);
    ZPathLocal::init();
    setCurrentProtocolNameProvider([] { return QStringLiteral("Fuzz"); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    const int count = data[0];
    if (size < std::size_t(1 + count))
        return 0;
    QRandomGenerator random{quint32(size)};
    QList<recfile::Chunk> chunks;
    QList<bool> nulls;
    qint64 ms = 0;
    static const int kSteps[] = {0, 1, 20, 200};
    for (int i = 0; i < count; ++i) {
        const uchar b = data[1 + i];
        ms += kSteps[b >> 6];
        recfile::Chunk chunk;
        chunk.ms = ms;
        const bool null = (b & 0x3f) == 0x3f;
        if (!null) {
            chunk.bytes.resize(2 * (b & 0x3f));
            for (char& byte : chunk.bytes)
                byte = char(random.bounded(256));
        }
        chunks << chunk;
        nulls << null;
    }
    journals::Written written = journals::write(chunks);
    // A null chunk's record tells its length as none.
    for (int i = 0; i < count; ++i) {
        if (nulls.at(i))
            written.data.replace(int(written.begins.at(i)), journals::kRecordHead,
                                 journals::recordOf(written.salt, i, chunks.at(i), true));
    }
    journals::Shaped journal(written);
    // (Damage past a few hundred pieces of a quarter megabyte adds nothing
    // the reading has not met, and costs the model's time.)
    for (std::size_t at = 1 + std::size_t(count);
         at + 6 <= size && journal.pieces() < 256 && journal.size() < 262144; at += 6) {
        const uchar* d = data + at;
        const qint64 n = journal.size();
        const qint64 place = n * number(d + 1) / 65536;
        const qint64 bytes = number(d + 3) % 8192;
        QByteArray noise(int(bytes), Qt::Uninitialized);
        for (char& byte : noise)
            byte = char(random.bounded(256));
        switch (d[0] % kDamages) {
        case Noise:
            journal.overwrite(place, noise);
            break;
        case Zeros:
            journal.zero(place, bytes);
            break;
        case Remove:
            journal.remove(place, bytes);
            break;
        case Insert:
            journal.insert(place, noise.left(64));
            break;
        case Copy:
            journal.copy(place, bytes, qMin(n, place + bytes + d[5]));
            break;
        case Foreign: {
            // Of one salt, the times rise with the sequence numbers, as
            // the recorder writes them.
            const int first = d[5] % 3;
            QList<recfile::Chunk> others;
            for (int i = 0; i < 1 + d[5] % 8; ++i)
                others << recfile::Chunk{first + i, noise.left(1 + i)};
            journal.insertForeign(place, journals::write(others, 0x0bad0000u | d[5], first, d[5] & 8));
            break;
        }
        case Cut:
            journal.cut(place);
            break;
        case FlipBit:
            if (place < n)
                journal.overwrite(place, QByteArray(1, char(journal.bytes().at(int(place)) ^ (1 << (d[5] % 8)))));
            break;
        case Swallow:
            if (place + 28 <= n)
                journal.overwrite(place + 24, recfile::le32(quint32(bytes)));
            break;
        case ZerosAtEnd:
            journal.insert(n, QByteArray(int(bytes), '\0'));
            break;
        case Move: {
            const qint64 moved = qMin(bytes, n - place);
            journal.move(place, moved, (n - moved) * d[5] / 256);
            break;
        }
        case CopyBefore:
            journal.copy(place, bytes, place * d[5] / 256);
            break;
        }
    }
    const QByteArray damaged = journal.bytes();
    const std::size_t beyond = (size - 1 - std::size_t(count)) % 6;
    const Folder shape = beyond > 0 ? Folder(data[size - 1] % kFolders) : Described;
    const ZFuzz::RunNaming naming
        = ZFuzz::runNaming(beyond > 0 ? data[size - 1] / kFolders : 0, QStringLiteral(".dat"));
    // A description put in its place, or lost, tells no salt.
    std::optional<quint32> described;
    if (size % 3 != 0 && (shape == Described || shape == SheetsBeside))
        described = size % 3 == 1 ? written.salt : 0x5eed5eedu;
    const journals::Shaped::Truth truth = journal.truth(described);

    QDir(ZPathLocal::kRecording).removeRecursively();
    QDir().mkpath(ZPathLocal::kRecording);
    QDir(UnsavedRun::folder()).removeRecursively();
    QSettings().remove(QLatin1String(UnsavedRunRecovery::kToldKey));
    UnsavedRun run;
    if (!run.create(UnsavedRun::Kind::Recording, naming.started))
        ZFuzz::fail(QStringLiteral("no run folder: ") + run.errorString());
    if (described && !run.setList(QLatin1String(RecordingCharger::kSaltKey), {QString::number(*described, 16)}))
        ZFuzz::fail(QStringLiteral("no description: ") + run.errorString());
    save(run.filePath(QLatin1String(RecordingCharger::kDataName)), damaged);
    const QString description = run.filePath(QLatin1String(UnsavedRun::kDescriptionName));
    if (naming.described) {
        QJsonObject values = QJsonDocument::fromJson(load(description)).object();
        values.insert(QStringLiteral("target"), *naming.described);
        save(description, QJsonDocument(values).toJson());
    }
    const QByteArray sheet("\"a\"\r\n1\r\n");
    switch (shape) {
    case Described:
        break;
    case NamedExport:
        save(description, R"({"kind": "export", "target": "fuzz.xlsx"})");
        break;
    case ExportsOwn:
        save(description, R"({"kind": "export", "target": "other.xlsx", "sheets": ["sheet_1.csv:other"],)"
                          R"( "rowKey": ["5eed5eed"], "widths": ["sheet_1.csv:1"]})");
        break;
    case Lost:
        QFile::remove(description);
        break;
    case Garbage:
        save(description, "\x01{\"kind\": \"rec");
        break;
    case SheetsBeside:
        save(run.filePath(QStringLiteral("sheet_1.csv")), sheet);
        break;
    }
    const QString folderName = QFileInfo(run.path()).fileName();
    const QString runFolder = run.path();
    run.release();
    ZFuzz::Outside outside;
    outside.reach(naming, runFolder);

    const QSet<QString> before = ZFuzz::entriesBelow(ZFuzz::homeDir());
    const QStringList told = UnsavedRunRecovery::recoverAll();
    ZFuzz::checkMadeOnlyIn(ZFuzz::homeDir(), before, ZPathLocal::kRecording,
                           {QStringLiteral(".dat"), QStringLiteral("_unreadable.bin")});
    outside.check();
    const QString text = told.join(QLatin1Char('\n'));
    if (shape == SheetsBeside) {
        // Saved as either kind, the other's journal would go unread.
        const QString path = UnsavedRun::folder() + QLatin1Char('/') + folderName;
        if (runFolders() != QStringList{folderName} || load(path + QStringLiteral("/data")) != damaged
            || load(path + QStringLiteral("/sheet_1.csv")) != sheet)
            ZFuzz::fail(QStringLiteral("a folder of both kinds' journals was not kept as it was: ") + text);
        if (told.size() != 1 || !told.first().contains(QStringLiteral("is left where it is")))
            ZFuzz::fail(QStringLiteral("a folder of both kinds' journals kept untold: ") + text);
        QStringList made = QDir(ZPathLocal::kRecording).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        made.removeAll(outside.kept());
        if (!made.isEmpty())
            ZFuzz::fail(QStringLiteral("a folder of both kinds' journals kept and saved: ") + text);
        return 0;
    }
    if (!runFolders().isEmpty())
        ZFuzz::fail(QStringLiteral("a journal that can be read was not saved: ") + text);
    const bool misnamed = shape == NamedExport || shape == ExportsOwn;
    if (text.contains(QStringLiteral("named it a data export")) != misnamed)
        ZFuzz::fail(QStringLiteral("a description of the other kind told wrongly: ") + text);
    if (misnamed && told.size() != 1)
        ZFuzz::fail(QStringLiteral("a description of the other kind told %1 times: ").arg(told.size()) + text);
    // Named by the description where it is the run's.
    const QString name = naming.saved(shape == Described, folderName);
    QStringList recordings = QDir(ZPathLocal::kRecording).entryList({QStringLiteral("*.dat")}, QDir::Files);
    recordings.removeAll(outside.kept());
    if (recordings.size() > 1 || (recordings.size() == 1 && recordings.first() != name))
        ZFuzz::fail(QStringLiteral("saved as %1, not as %2: ").arg(recordings.join(QStringLiteral(", ")), name) + text);
    const QString savedFile = recordings.isEmpty() ? QString() : ZPathLocal::kRecording + QLatin1Char('/') + name;
    const QRegularExpressionMatch counted = QRegularExpression(QStringLiteral("with (\\d+) chunk")).match(text);
    const qint64 saved = counted.hasMatch() ? counted.captured(1).toLongLong() : 0;
    if (counted.hasMatch() == savedFile.isEmpty())
        ZFuzz::fail(QStringLiteral("a recording saved and told otherwise: ") + text);
    const QStringList notes{text};

    // What was saved: the recording, and beside it the rest file.
    const QDir folder(ZPathLocal::kRecording);
    const QStringList rests = folder.entryList({QStringLiteral("*_unreadable*.bin")}, QDir::Files);
    if (rests.size() > 1 || (rests.size() == 1 && rests.first() != ZFuzz::RunNaming::restBeside(name)))
        ZFuzz::fail(QStringLiteral("rest files %1 beside %2").arg(rests.join(QStringLiteral(", ")), name));
    const QByteArray rest = rests.isEmpty() ? QByteArray() : load(folder.filePath(rests.first()));
    QString problem;
    const QByteArray file = savedFile.isEmpty() ? QByteArray() : load(savedFile);
    const QList<recfile::Chunk> kept = savedFile.isEmpty() ? QList<recfile::Chunk>() : recfile::parse(file, &problem);
    if (!problem.isEmpty())
        ZFuzz::fail(QStringLiteral("the saved recording does not follow the layout: ") + problem);
    if (kept.size() != saved || (saved == 0) != savedFile.isEmpty())
        ZFuzz::fail(QStringLiteral("%1 chunks told, %2 saved").arg(saved).arg(kept.size()));
    if (truth.earlier) {
        // Of the earlier layout each chunk stood after its 4-byte length:
        // those and the rest are the journal's bytes, none lost or added.
        qint64 bytes = rest.size();
        for (const recfile::Chunk& chunk : kept)
            bytes += 4 + chunk.bytes.size();
        if (bytes != damaged.size())
            ZFuzz::fail(QStringLiteral("of the earlier layout: %1 bytes saved and kept of %2")
                            .arg(bytes)
                            .arg(damaged.size()));
        return 0;
    }
    if (kept.size() != truth.kept.size())
        ZFuzz::fail(QStringLiteral("%1 chunks saved of %2 whole").arg(kept.size()).arg(truth.kept.size()));
    for (int i = 0; i < kept.size(); ++i) {
        if (kept.at(i).bytes != truth.kept.at(i).bytes || kept.at(i).ms != truth.kept.at(i).ms)
            ZFuzz::fail(QStringLiteral("chunk %1 is not the one written").arg(i));
    }
    if (rest != truth.rest)
        ZFuzz::fail(QStringLiteral("the rest file holds %1 bytes, not the %2 no whole record holds")
                        .arg(rest.size())
                        .arg(truth.rest.size()));
    // What is told.
    const QString wrong = journals::Shaped::toldWrongly(notes.join(QLatin1Char(' ')), truth);
    if (!wrong.isEmpty())
        ZFuzz::fail(QStringLiteral("told wrongly: %1 (told: \"%2\")").arg(wrong, notes.join(QLatin1Char(' '))));
    return 0;
}
