// The recovery at the next start of a recording a process left unsaved, from
// arbitrary journals: a data journal and its index. It must save or set
// aside every byte of the data journal (the saved recording's data section
// and the rest file beside it hold as many bytes as the journal, each chunk
// its bytes there, in order), write a recording file whose index and data
// agree (times in order, places one after the other), and never fail on
// journals it can read.
//
// Input: byte 0 and the next 3 bytes, little-endian, tell how many of the
// bytes after them are the index (at most all); the rest is the data
// journal.
#include "fuzzsupport.h"
#include "../tests/device_link/recordingfile.h"

#include "ModelView/View/currentmodelmanager.h"
#include "common/zpathlocal.h"
#include "device_link/recording/recordingcharger.h"
#include "device_link/recording/unsavedrun.h"

#include <QDir>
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
    if (size < 4)
        return 0;
    const QByteArray input = ZFuzz::bytes(data + 4, size - 4);
    const int indexBytes = int(qMin<quint32>(qFromLittleEndian<quint32>(data), quint32(input.size())));
    const QByteArray index = input.left(indexBytes);
    const QByteArray journal = input.mid(indexBytes);

    QDir(ZPathLocal::kRecording).removeRecursively();
    QDir().mkpath(ZPathLocal::kRecording);
    UnsavedRun run;
    if (!run.create(UnsavedRun::Kind::Recording, QStringLiteral("fuzz.dat")))
        ZFuzz::fail(QStringLiteral("no run folder: ") + run.errorString());
    save(run.filePath(QLatin1String(RecordingCharger::kIndexName)), index);
    save(run.filePath(QLatin1String(RecordingCharger::kDataName)), journal);

    QString savedFile;
    qint64 chunks = 0;
    QString error;
    QStringList notes;
    if (!RecordingCharger::saveAbandoned(run, &savedFile, &chunks, &error, &notes))
        ZFuzz::fail(QStringLiteral("journals that can be read were not saved: ") + error);
    run.remove();

    // What was saved: the recording, and beside it the rest file.
    const QDir folder(ZPathLocal::kRecording);
    const QStringList rests = folder.entryList({QStringLiteral("*_unreadable*.bin")}, QDir::Files);
    if (rests.size() > 1)
        ZFuzz::fail(QStringLiteral("%1 rest files").arg(rests.size()));
    const QByteArray rest = rests.isEmpty() ? QByteArray() : load(folder.filePath(rests.first()));
    QString problem;
    const QByteArray file = savedFile.isEmpty() ? QByteArray() : load(savedFile);
    const QList<recfile::Chunk> saved = savedFile.isEmpty() ? QList<recfile::Chunk>() : recfile::parse(file, &problem);
    if (!problem.isEmpty())
        ZFuzz::fail(QStringLiteral("the saved recording does not follow the layout: ") + problem);
    if (saved.size() != chunks || (chunks == 0) != savedFile.isEmpty())
        ZFuzz::fail(QStringLiteral("%1 chunks told, %2 saved").arg(chunks).arg(saved.size()));
    const qint64 dataSize = file.isEmpty() ? 0 : recfile::field(file, recfile::DataSize);
    if (dataSize + rest.size() != journal.size())
        ZFuzz::fail(QStringLiteral("%1 bytes saved and %2 kept aside of %3")
                        .arg(dataSize)
                        .arg(rest.size())
                        .arg(journal.size()));
    // Each chunk's bytes stand in the journal, after the one before.
    int at = 0;
    for (const recfile::Chunk& chunk : saved) {
        const int found = chunk.bytes.isEmpty() ? at : journal.indexOf(chunk.bytes, at);
        if (found < 0)
            ZFuzz::fail(QStringLiteral("a chunk of %1 bytes that the journal does not hold").arg(chunk.bytes.size()));
        at = found + chunk.bytes.size();
    }
    if (!journal.isEmpty() && saved.isEmpty() && rest != journal)
        ZFuzz::fail(QStringLiteral("no chunk saved, and the rest file is not the journal"));
    return 0;
}
