#include "device_link/recording/recordingcharger.h"

#include "ModelView/View/currentmodelmanager.h"
#include "common/zlog.h"
#include "common/zpathlocal.h"
#include "device_link/recording/saveprogress.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// The shares of the time a recording's save takes (bench_save_progress):
// the file written, synced, and moved to its place; the run saved, and its
// folder removed.
constexpr double kCopyShare = 0.6;
constexpr double kSyncShare = 0.38;
constexpr double kPublishShare = 0.02;
constexpr double kRunShare = 0.97;
constexpr double kRemoveShare = 0.03;

QByteArray indexRecord(qint64 ms, qint64 offset)
{
    QByteArray bytes(int(RecordingFileHeader::kIndexRecordSize), Qt::Uninitialized);
    qToLittleEndian<qint64>(ms, bytes.data());
    qToLittleEndian<qint64>(offset, bytes.data() + 8);
    return bytes;
}

// A 4-byte length (0xFFFFFFFF for a null array), then the bytes.
QByteArray dataRecord(const QByteArray& chunk)
{
    QByteArray bytes(int(RecordingFileHeader::kLengthPrefixSize), Qt::Uninitialized);
    qToLittleEndian<quint32>(chunk.isNull() ? RecordingFileHeader::kNullLength : quint32(chunk.size()), bytes.data());
    return bytes + chunk;
}

} // namespace

RecordingCharger::RecordingCharger(QObject* parent)
    : QObject(parent)
    , run_(std::make_unique<UnsavedRun>())
    , fileFrame_(std::make_unique<JournalFile>())
    , fileData_(std::make_unique<JournalFile>())
{
}

RecordingCharger::~RecordingCharger()
{
    if (state_ != State::Idle)
        keepUnsavedRecording();
}

bool RecordingCharger::startRecording()
{
    // What an earlier recording could not save waits for the next start.
    if (state_ != State::Idle)
        keepUnsavedRecording();
    elapsed_.start();
    header_.clear();
    savedFileName_.clear();
    errorString_.clear();
    state_ = State::Idle;

    fileName_ = QStringLiteral("%1/%2_%3.dat")
                    .arg(ZPathLocal::kRecording, currentProtocolName(),
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")));
    if (!run_->create(UnsavedRun::Kind::Recording, QFileInfo(fileName_).fileName())) {
        zCritical().noquote() << "recording failed, the folder of the recording cannot be made:" << run_->errorString();
        errorString_ = run_->errorString();
        return false;
    }
    if (!fileFrame_->create(run_->filePath(QLatin1String(kIndexName)))) {
        zCritical().noquote() << "recording failed, can't open frame file:" << fileFrame_->errorString();
        errorString_ = fileFrame_->errorString();
        closeRun();
        run_->remove();
        return false;
    }
    if (!fileData_->create(run_->filePath(QLatin1String(kDataName)))) {
        zCritical().noquote() << "recording failed, can't open data file:" << fileData_->errorString();
        errorString_ = fileData_->errorString();
        closeRun();
        run_->remove();
        return false;
    }
    state_ = State::Recording;
    emit recordingStatusChanged(true);
    return true;
}

void RecordingCharger::appendData(const QByteArray& chunk)
{
    if (state_ != State::Recording)
        return;
    const qint64 t = elapsed_.elapsed();
    const qint64 offset = fileData_->size();
    // The chunk before its index record: an index record on disk always has
    // its chunk there.
    bool written = fileData_->append(dataRecord(chunk));
    written = fileFrame_->append(indexRecord(t, offset)) && written;
    ++header_.frameCount;
    header_.durationMs = t;
    if (written)
        return;
    state_ = State::Stopped;
    stoppedAt_ = QTime::currentTime();
    errorString_ = fileData_->hasFailed() ? fileData_->errorString() : fileFrame_->errorString();
    zCritical().noquote() << "recording stopped, a write failed after" << header_.frameCount << "chunks:"
                          << errorString_;
    emit recordingStopped(errorString_);
}

bool RecordingCharger::fail(const QString& reason)
{
    errorString_ = ZPathLocal::writeFailure(fileName_, reason);
    state_ = State::Unsaved;
    return false;
}

QString RecordingCharger::writeFile(const QString& staged, RecordingFileHeader header, JournalFile& index,
                                    qint64 indexBytes, JournalFile& data, qint64 dataBytes,
                                    const QByteArray& dataTail, const JournalFile::Progress& progress,
                                    const std::function<void()>& written)
{
    QFile file(staged);
    const auto failure = [&file, &staged] {
        const QString text = JournalFile::writeFailureText(staged, file.errorString(), file.error());
        file.close();
        QFile::remove(staged);
        return text;
    };
    if (!file.open(QIODevice::ReadWrite | QIODevice::Truncate)) {
        zCritical().noquote() << "finish recording failed,can't open file" << staged << file.errorString();
        return failure();
    }

    const QByteArray placeholder(RecordingFileHeader::kSize, '\0');
    if (file.write(placeholder) != RecordingFileHeader::kSize) {
        zDebug() << "file.write(reinterpret_cast<char *>(&header_),sizeof(header_)) != sizeof(header_)";
        return failure();
    }

    const qint64 total = indexBytes + dataBytes + dataTail.size();
    header.frameIndexOffset = file.pos();
    header.frameIndexSize = indexBytes;
    if (!index.copyTo(file, indexBytes, progress, 0, total)) {
        zCritical().noquote() << "the frame index could not be written to the recording file:" << file.errorString();
        return failure();
    }

    header.dataOffset = file.pos();
    header.dataSize = dataBytes + dataTail.size();
    if (!data.copyTo(file, dataBytes, progress, indexBytes, total)
        || file.write(dataTail) != dataTail.size()) {
        zCritical().noquote() << "the recorded data could not be written to the recording file:" << file.errorString();
        return failure();
    }

    header.tagSize = -1;
    header.tagOffset = -1;
    header.tagCount = -1;

    if (!file.flush()) {
        zCritical() << "finish recording flush failed" << file.errorString();
        return failure();
    }

    header.fileSize = file.size();
    header.updateCheckSum();
    if (!file.seek(0) || file.write(header.toBytes()) != RecordingFileHeader::kSize) {
        zCritical() << "file.seek(0);file.write(reinterpret_cast<char *>(&header_),sizeof(header_)) != "
                       "sizeof(header_)";
        return failure();
    }
    if (written)
        written();
    if (!JournalFile::sync(file)) {
        zCritical().noquote() << "the recording file could not be brought to the disk:" << file.errorString();
        return failure();
    }
    file.close();
    return QString();
}

QString RecordingCharger::saveRun(UnsavedRun& run, QString* target, const RecordingFileHeader& header,
                                  JournalFile& index, qint64 indexBytes, JournalFile& data, qint64 dataBytes,
                                  const QByteArray& dataTail, const JournalFile::Progress& progress)
{
    const QString staged = run.stagingPath();
    SaveProgress steps(progress, {kCopyShare, kSyncShare, kPublishShare});
    QString error = writeFile(staged, header, index, indexBytes, data, dataBytes, dataTail, steps.of(0),
                              [&steps] { steps.step(0, 1, 1); });
    if (!error.isEmpty())
        return error;
    steps.step(1, 1, 1);
    if (!run.publish(staged, target, header.frameCount, &error, steps.of(2))) {
        zCritical().noquote() << "finish recording failed, can't save file" << *target << error;
        QFile::remove(staged);
        return error;
    }
    steps.finish();
    return QString();
}

bool RecordingCharger::finishRecording(const JournalFile::Progress& progress)
{
    emit recordingStatusChanged(false);
    savedFileName_.clear();
    const bool stopped = state_ == State::Stopped;
    if (!stopped)
        errorString_.clear();

    if (header_.frameCount < 1) {
        zInfo() << "No data needs to be record";
        closeRun();
        run_->remove();
        state_ = State::Idle;
        return true;
    }

    if (!QFileInfo(ZPathLocal::kRecording).isDir()) {
        zCritical().noquote() << "finish recording failed,can't open file" << fileName_;
        return fail(ZPathLocal::folderProblem(ZPathLocal::kRecording));
    }
    QString target = UnsavedRun::freeName(fileName_);
    SaveProgress steps(progress, {kRunShare, kRemoveShare});
    const QString error = saveRun(*run_, &target, header_, *fileFrame_, fileFrame_->size(), *fileData_,
                                  fileData_->size(), QByteArray(), steps.of(0));
    if (!error.isEmpty())
        return fail(error);

    closeRun();
    run_->remove();
    steps.finish();
    state_ = State::Idle;
    savedFileName_ = target;
    zInfo().noquote() << "recording saved to" << target << "with" << header_.frameCount << "chunks";
    if (opensFolderAfterSaving_)
        openPath(QFileInfo(ZPathLocal::kRecording).absoluteFilePath());
    return true;
}

void RecordingCharger::closeRun()
{
    fileFrame_->close();
    fileData_->close();
}

void RecordingCharger::discardRecording()
{
    if (state_ == State::Recording)
        return;
    closeRun();
    run_->remove();
    state_ = State::Idle;
    header_.clear();
}

std::unique_ptr<RecordingCharger> RecordingCharger::takeRecording()
{
    if (state_ == State::Idle)
        return nullptr;
    const bool wasRecording = state_ != State::Unsaved;
    auto taken = std::make_unique<RecordingCharger>();
    std::swap(run_, taken->run_);
    std::swap(fileFrame_, taken->fileFrame_);
    std::swap(fileData_, taken->fileData_);
    taken->header_ = header_;
    taken->fileName_ = fileName_;
    taken->state_ = state_;
    taken->errorString_ = errorString_;
    taken->stoppedAt_ = stoppedAt_;
    taken->opensFolderAfterSaving_ = false;
    state_ = State::Idle;
    header_.clear();
    savedFileName_.clear();
    if (wasRecording)
        emit recordingStatusChanged(false);
    return taken;
}

qint64 RecordingCharger::fileSize() const
{
    return RecordingFileHeader::kSize + fileFrame_->size() + fileData_->size();
}

QString RecordingCharger::keepUnsavedRecording()
{
    if (state_ == State::Idle)
        return QString();
    const QString folder = run_->path();
    // What did not fit goes to the files now if it can (the data before its
    // index record); else it is lost with the process.
    qint64 pendingBytes = 0;
    for (JournalFile* file : {fileData_.get(), fileFrame_.get()}) {
        if (!file->writePending())
            pendingBytes += file->pending().size();
    }
    if (pendingBytes > 0)
        zCritical().noquote() << pendingBytes << "recorded bytes did not fit on the disk and are lost";
    closeRun();
    run_->release();
    state_ = State::Idle;
    return folder;
}

namespace {

// Reads a journal left by an earlier process through a block of
// kCopyBlockSize, so that walking its records costs one read per block, not
// one per record. A read that fails before the end of the file is told
// apart from the end (failed, errorString).
class BlockReader
{
public:
    // False when the file cannot be opened (errorString tells why).
    bool open(const QString& fileName)
    {
        file_.setFileName(fileName);
        if (!file_.open(QIODevice::ReadOnly))
            return false;
        size_ = file_.size();
        return true;
    }
    qint64 size() const { return size_; }
    bool failed() const { return failed_; }
    QString errorString() const { return file_.errorString(); }

    // The length bytes at offset; false when the file does not hold them
    // all (at its end, or a read that failed).
    bool read(qint64 offset, int length, char* out)
    {
        if (offset < start_ || offset + length > start_ + block_.size()) {
            start_ = offset;
            const qint64 wanted = qMin(qMax<qint64>(length, JournalFile::kCopyBlockSize), size_ - offset);
            block_ = wanted > 0 && file_.seek(offset) ? file_.read(wanted) : QByteArray();
            if (wanted > 0 && block_.size() < wanted)
                failed_ = true;
            if (block_.size() < length)
                return false;
        }
        std::memcpy(out, block_.constData() + (offset - start_), std::size_t(length));
        return true;
    }

private:
    QFile file_;
    qint64 size_ = 0;
    bool failed_ = false;
    qint64 start_ = 0;
    QByteArray block_;
};

// A length prefix beyond this is not one the port delivered: the data is
// damaged there.
constexpr quint32 kLongestChunk = 64 * 1048576;

// A chunk of the data file, and its time (-1 while unknown).
struct Chunk
{
    qint64 offset;
    qint64 ms;
};

// Bytes of the data file that are not read as chunks.
struct Range
{
    qint64 from;
    qint64 to;
};

// Of the times known (ms >= 0), keeps the most that run in time order and
// forgets the others: a damaged or misplaced time costs its own chunk only,
// not every chunk after it.
void keepOrderedTimes(std::vector<Chunk>& chunks)
{
    std::vector<qint64> tails;     // chunk ending the longest order of each length
    std::vector<qint64> previous(chunks.size(), -1);
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        const qint64 ms = chunks[i].ms;
        if (ms < 0)
            continue;
        const auto at = std::upper_bound(tails.begin(), tails.end(), ms,
                                         [&chunks](qint64 value, qint64 tail) { return value < chunks[tail].ms; });
        if (at != tails.begin())
            previous[i] = *(at - 1);
        if (at == tails.end())
            tails.push_back(qint64(i));
        else
            *at = qint64(i);
    }
    std::vector<char> kept(chunks.size(), 0);
    for (qint64 i = tails.empty() ? -1 : tails.back(); i >= 0; i = previous[std::size_t(i)])
        kept[std::size_t(i)] = 1;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        if (!kept[i])
            chunks[i].ms = -1;
    }
}

} // namespace

bool RecordingCharger::saveAbandoned(UnsavedRun& run, QString* savedFile, qint64* chunks, QString* error,
                                     QStringList* notes, const JournalFile::Progress& progress)
{
    savedFile->clear();
    *chunks = 0;
    error->clear();
    const auto unreadable = [error](const QString& fileName, const QString& reason) {
        *error = JournalFile::readFailureText(fileName, reason);
        zCritical().noquote() << "an interrupted recording cannot be read:" << fileName << reason;
        return false;
    };
    // Without its data file a run holds no recorded byte; a data file or
    // index that is there but cannot be opened keeps the run for a later
    // start.
    const QString dataName = run.filePath(QLatin1String(kDataName));
    const QString indexName = run.filePath(QLatin1String(kIndexName));
    JournalFile data;
    BlockReader dataReader;
    if (!dataReader.open(dataName))
        return JournalFile::isMissing(dataName) ? true : unreadable(dataName, dataReader.errorString());
    if (!data.openExisting(dataName))
        return unreadable(dataName, data.errorString());
    BlockReader indexReader;
    if (!indexReader.open(indexName) && !JournalFile::isMissing(indexName))
        return unreadable(indexName, indexReader.errorString());

    // The end of the recording as the clock on the wall saw it: bounds the
    // times of the index and spaces the chunks after its last good record.
    const QDateTime start = run.startTime();
    const QDateTime lastChange = QFileInfo(dataName).lastModified();
    const qint64 wallEnd = start.isValid() && lastChange.isValid() ? qMax<qint64>(0, start.msecsTo(lastChange)) : -1;
    const qint64 latest = wallEnd >= 0 ? wallEnd + 24 * 3600 * 1000LL : std::numeric_limits<qint64>::max() / 2;

    const qint64 dataSize = dataReader.size();
    const qint64 records = indexReader.size() / RecordingFileHeader::kIndexRecordSize;
    const qint64 total = 2 * dataSize + 2 * records * RecordingFileHeader::kIndexRecordSize;
    const qint64 kReportEvery = 256 * 1024;

    // The index records that can be true: a place in the data file and a
    // time within the run's. Sorted by place, the first record of a place
    // in index order kept: they tell where chunks begin, whatever their
    // order in the index.
    std::vector<Chunk> told;
    for (qint64 i = 0; i < records; ++i) {
        char record[RecordingFileHeader::kIndexRecordSize];
        if (!indexReader.read(i * RecordingFileHeader::kIndexRecordSize, int(RecordingFileHeader::kIndexRecordSize),
                              record))
            return unreadable(indexName, indexReader.errorString());
        const qint64 ms = qFromLittleEndian<qint64>(record);
        const qint64 offset = qFromLittleEndian<qint64>(record + 8);
        if (offset >= 0 && offset < dataSize && ms >= 0 && ms <= latest)
            told.push_back(Chunk{offset, ms});
    }
    std::stable_sort(told.begin(), told.end(), [](const Chunk& a, const Chunk& b) { return a.offset < b.offset; });
    const auto samePlace = [](const Chunk& a, const Chunk& b) { return a.offset == b.offset; };
    told.erase(std::unique(told.begin(), told.end(), samePlace), told.end());
    const auto firstToldAfter = [&told](qint64 offset) {
        return std::size_t(std::upper_bound(told.begin(), told.end(), offset,
                                            [](qint64 value, const Chunk& c) { return value < c.offset; })
                           - told.begin());
    };

    // The chunks: the chain of length-prefixed records of the data file,
    // walked from one place the index tells to the next. A stretch of the
    // chain is taken when it ends where the index tells a chunk begins (it
    // may pass one such place, told by a damaged record); a stretch that
    // breaks before (a damaged length) is given up up to that place, and the
    // walk goes on from there. Past the index's last place the chain alone
    // tells the chunks.
    std::vector<Chunk> found;
    std::vector<Range> damaged;
    std::vector<qint64> stretch;
    QByteArray cutChunk; // the bytes of a last chunk that was cut
    qint64 wholeEnd = 0; // the end of the last whole chunk
    qint64 offset = 0;
    qint64 reported = 0;
    while (offset < dataSize) {
        const std::size_t next = firstToldAfter(offset);
        std::size_t passed = next;
        stretch.clear();
        qint64 at = offset;
        bool whole = false;
        bool cut = false;
        for (;;) {
            while (passed < told.size() && told[passed].offset < at)
                ++passed;
            if (passed >= next + 2)
                break;
            if (at > offset && (at == dataSize || (passed < told.size() && told[passed].offset == at))) {
                whole = true;
                break;
            }
            char prefix[RecordingFileHeader::kLengthPrefixSize];
            if (!dataReader.read(at, int(RecordingFileHeader::kLengthPrefixSize), prefix)) {
                if (dataReader.failed())
                    return unreadable(dataName, dataReader.errorString());
                break; // a length cut at the end
            }
            const quint32 length = qFromLittleEndian<quint32>(prefix);
            if (length != RecordingFileHeader::kNullLength && length > kLongestChunk)
                break;
            const qint64 end = at + RecordingFileHeader::kLengthPrefixSize
                + (length == RecordingFileHeader::kNullLength ? 0 : qint64(length));
            if (end > dataSize) {
                cut = true;
                break;
            }
            stretch.push_back(at);
            at = end;
        }
        if (whole || next >= told.size()) {
            for (const qint64 chunk : stretch)
                found.push_back(Chunk{chunk, -1});
            wholeEnd = at;
        }
        if (whole) {
            offset = at;
        } else if (next < told.size()) {
            // Damage between here and the next place the index tells.
            if (!damaged.empty() && damaged.back().to == offset)
                damaged.back().to = told[next].offset;
            else
                damaged.push_back(Range{offset, told[next].offset});
            offset = told[next].offset;
        } else {
            // The end: a last write that was cut is kept as a shorter chunk;
            // what follows a damaged length is no chunk.
            if (cut) {
                cutChunk = data.read(at + RecordingFileHeader::kLengthPrefixSize,
                                     dataSize - at - RecordingFileHeader::kLengthPrefixSize);
                if (!cutChunk.isEmpty())
                    found.push_back(Chunk{at, -1});
            } else if (at + qint64(RecordingFileHeader::kLengthPrefixSize) <= dataSize) {
                damaged.push_back(Range{at, dataSize});
            }
            break;
        }
        if (progress && offset - reported >= kReportEvery) {
            reported = offset;
            progress(offset, total);
        }
    }
    qint64 restBytes = 0;
    for (const Range& range : damaged)
        restBytes += range.to - range.from;
    const qint64 count = qint64(found.size());
    if (count == 0 && restBytes == 0)
        return true;

    // Each chunk's time from the index record of its place; the chunks whose
    // records are missing or damaged are timed evenly between the
    // neighbouring good ones (after the last good one, up to the data
    // file's last change).
    for (Chunk& chunk : found) {
        const std::size_t i = firstToldAfter(chunk.offset);
        if (i > 0 && told[i - 1].offset == chunk.offset)
            chunk.ms = told[i - 1].ms;
    }
    std::vector<Chunk>().swap(told);
    keepOrderedTimes(found);
    qint64 estimated = 0;
    for (qint64 i = 0; i < count;) {
        if (found[std::size_t(i)].ms >= 0) {
            ++i;
            continue;
        }
        qint64 last = i;
        while (last + 1 < count && found[std::size_t(last + 1)].ms < 0)
            ++last;
        const qint64 before = i > 0 ? i - 1 : 0;
        const qint64 msBefore = i > 0 ? found[std::size_t(i - 1)].ms : 0;
        const bool atEnd = last + 1 == count;
        const qint64 after = atEnd ? count - 1 : last + 1;
        const qint64 msAfter = atEnd ? qMax(msBefore, wallEnd) : found[std::size_t(last + 1)].ms;
        const qint64 span = after - before;
        for (qint64 k = i; k <= last; ++k)
            found[std::size_t(k)].ms = span <= 0 ? msAfter : msBefore + (msAfter - msBefore) * (k - before) / span;
        estimated += last - i + 1;
        i = last + 1;
    }

    // The index of the saved file, every time now known, each place less
    // the damaged bytes before it.
    JournalFile rebuilt;
    if (!rebuilt.create(run.filePath(QStringLiteral("index.rebuilt")))) {
        *error = rebuilt.errorString();
        return false;
    }
    QByteArray records16;
    std::size_t range = 0;
    qint64 dropped = 0;
    for (qint64 i = 0; i < count; ++i) {
        const Chunk& chunk = found[std::size_t(i)];
        for (; range < damaged.size() && damaged[range].from < chunk.offset; ++range)
            dropped += damaged[range].to - damaged[range].from;
        records16 += indexRecord(chunk.ms, chunk.offset - dropped);
        if (records16.size() >= JournalFile::kCopyBlockSize || i + 1 == count) {
            if (!rebuilt.append(records16)) {
                *error = rebuilt.errorString();
                return false;
            }
            records16.clear();
            if (progress)
                progress(dataSize + rebuilt.size(), total);
        }
    }
    const QByteArray tail = cutChunk.isEmpty() ? QByteArray() : dataRecord(cutChunk);

    // The whole chunks' bytes: the data file's first bytes, or, when damage
    // lies between them, the kept stretches copied apart.
    JournalFile* chunkBytes = &data;
    qint64 chunkSize = wholeEnd;
    JournalFile stretches;
    if (!damaged.empty() && damaged.front().from < wholeEnd) {
        if (!stretches.create(run.filePath(QStringLiteral("data.rebuilt")))) {
            *error = stretches.errorString();
            return false;
        }
        qint64 from = 0;
        for (std::size_t r = 0; r <= damaged.size(); ++r) {
            const qint64 to = r < damaged.size() ? qMin(damaged[r].from, wholeEnd) : wholeEnd;
            for (qint64 at = from; at < to; at += JournalFile::kCopyBlockSize) {
                const qint64 wanted = qMin(JournalFile::kCopyBlockSize, to - at);
                const QByteArray block = data.read(at, wanted);
                if (block.size() != wanted)
                    return unreadable(dataName, tr("it ended early"));
                if (!stretches.append(block)) {
                    *error = stretches.errorString();
                    return false;
                }
            }
            if (r < damaged.size())
                from = damaged[r].to;
        }
        chunkBytes = &stretches;
        chunkSize = stretches.size();
    }

    QString target = UnsavedRun::freeName(ZPathLocal::kRecording + QLatin1Char('/') + run.targetName());

    // The damaged bytes stay beside the recording, named so.
    QString restFile;
    if (restBytes > 0) {
        // Created new, never replacing a file that took the name meanwhile.
        QFile rest;
        if (!UnsavedRun::createFree(QFileInfo(target).absolutePath() + QLatin1Char('/')
                                        + QFileInfo(target).completeBaseName() + QStringLiteral("_unreadable.bin"),
                                    &rest, error))
            return false;
        restFile = rest.fileName();
        bool written = true;
        bool read = true;
        for (const Range& part : damaged) {
            for (qint64 from = part.from; read && written && from < part.to; from += JournalFile::kCopyBlockSize) {
                const qint64 wanted = qMin(JournalFile::kCopyBlockSize, part.to - from);
                const QByteArray block = data.read(from, wanted);
                read = block.size() == wanted;
                written = read && rest.write(block) == wanted;
            }
        }
        if (!read || !written) {
            if (!read)
                unreadable(dataName, tr("it ended early"));
            else
                *error = JournalFile::writeFailureText(restFile, rest.errorString(), rest.error());
            rest.close();
            QFile::remove(restFile);
            return false;
        }
        if (!UnsavedRun::closeFree(&rest, error))
            return false;
        zWarning().noquote() << restBytes << "bytes of the interrupted recording in" << run.path() << "in"
                             << damaged.size() << "place(s) cannot be read as chunks (a damaged length, first at"
                             << damaged.front().from << ") and are kept in" << restFile;
    }

    if (count > 0) {
        RecordingFileHeader header;
        header.frameCount = count;
        header.durationMs = found.back().ms;
        const qint64 indexBytes = count * RecordingFileHeader::kIndexRecordSize;
        const auto copied = [&progress, dataSize, indexBytes, total](qint64 done, qint64 of) {
            if (progress && of > 0)
                progress(dataSize + indexBytes + qint64(double(dataSize + indexBytes) * double(done) / double(of)),
                         total);
        };
        *error = saveRun(run, &target, header, rebuilt, indexBytes, *chunkBytes, chunkSize, tail, copied);
        if (!error->isEmpty()) {
            // the run stays whole and is saved again, with its rest, later
            if (!restFile.isEmpty())
                QFile::remove(restFile);
            return false;
        }
        *savedFile = target;
        *chunks = count;
    } else {
        // Nothing but unreadable data: the run is saved as that file.
        QFileInfo restInfo(restFile);
        if (!run.markSaved(restFile, restInfo.size(), 0, error)) {
            QFile::remove(restFile);
            return false;
        }
    }
    rebuilt.close();
    stretches.close();
    if (progress)
        progress(total, total);

    if (notes) {
        if (estimated > 0)
            *notes << tr("The times of %n of its chunks were lost with its index and are estimated.", nullptr,
                         int(qMin<qint64>(estimated, std::numeric_limits<int>::max())));
        if (!cutChunk.isEmpty())
            *notes << tr("Its last chunk was cut short; its %n byte(s) are kept.", nullptr, cutChunk.size());
        if (!restFile.isEmpty())
            *notes << tr("%n byte(s) of it could not be read as chunks and are kept in %1.", nullptr,
                         int(qMin<qint64>(restBytes, std::numeric_limits<int>::max())))
                          .arg(QDir::toNativeSeparators(restFile));
    }
    return true;
}
