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

// Reads a journal through a block of kCopyBlockSize, so that walking its
// records costs one read per block, not one per record.
class BlockReader
{
public:
    explicit BlockReader(JournalFile& file)
        : file_(file)
    {
    }
    // The length bytes at offset; false when the file does not hold them
    // all (at its end, or a read that failed).
    bool read(qint64 offset, int length, char* out)
    {
        if (offset < start_ || offset + length > start_ + block_.size()) {
            start_ = offset;
            block_ = file_.read(offset, qMax<qint64>(length, JournalFile::kCopyBlockSize));
            if (block_.size() < length)
                return false;
        }
        std::memcpy(out, block_.constData() + (offset - start_), std::size_t(length));
        return true;
    }

private:
    JournalFile& file_;
    qint64 start_ = 0;
    QByteArray block_;
};

// A length prefix beyond this is not one the port delivered: the data is
// damaged there.
constexpr quint32 kLongestChunk = 64 * 1048576;

// Chunks whose index records are missing or damaged: [first, last], timed
// evenly between the good record of chunk before (at msBefore) and the one
// of chunk after (at msAfter).
struct Gap
{
    qint64 first;
    qint64 last;
    qint64 before;
    qint64 msBefore;
    qint64 after;
    qint64 msAfter;
};

} // namespace

bool RecordingCharger::saveAbandoned(UnsavedRun& run, QString* savedFile, qint64* chunks, QString* error,
                                     QStringList* notes, const JournalFile::Progress& progress)
{
    savedFile->clear();
    *chunks = 0;
    error->clear();
    JournalFile index;
    JournalFile data;
    // Without its data file a run holds no recorded byte.
    if (!data.openExisting(run.filePath(QLatin1String(kDataName))))
        return true;
    index.openExisting(run.filePath(QLatin1String(kIndexName)));

    // The end of the recording as the clock on the wall saw it: bounds the
    // times of the index and spaces the chunks after its last good record.
    const QDateTime start = run.startTime();
    const QDateTime lastChange = QFileInfo(data.fileName()).lastModified();
    const qint64 wallEnd = start.isValid() && lastChange.isValid() ? qMax<qint64>(0, start.msecsTo(lastChange)) : -1;
    const qint64 latest = wallEnd >= 0 ? wallEnd + 24 * 3600 * 1000LL : std::numeric_limits<qint64>::max() / 2;

    const qint64 dataSize = data.size();
    const qint64 records = index.isOpen() ? index.size() / RecordingFileHeader::kIndexRecordSize : 0;
    const qint64 total = 2 * dataSize + 2 * records * RecordingFileHeader::kIndexRecordSize;
    const qint64 kReportEvery = 256 * 1024;

    // The chunks: the chain of length-prefixed records of the data file.
    // Each index record that names its chunk's place, in time order and
    // within the run's time, gives that chunk its time.
    BlockReader dataReader(data);
    BlockReader indexReader(index);
    std::vector<Gap> gaps;
    qint64 count = 0;
    qint64 offset = 0;
    qint64 lastGood = -1; // chunk of the last good record
    qint64 lastMs = 0;
    qint64 restOffset = -1; // where data that cannot be read as chunks begins
    QByteArray cutChunk;    // the bytes of a last chunk that was cut
    qint64 reported = 0;
    while (offset < dataSize) {
        char prefix[RecordingFileHeader::kLengthPrefixSize];
        if (!dataReader.read(offset, int(RecordingFileHeader::kLengthPrefixSize), prefix))
            break; // a length cut at the end: no chunk byte follows it
        const quint32 length = qFromLittleEndian<quint32>(prefix);
        const qint64 bytes = length == RecordingFileHeader::kNullLength ? 0 : qint64(length);
        const qint64 end = offset + RecordingFileHeader::kLengthPrefixSize + bytes;
        if (length != RecordingFileHeader::kNullLength && length > kLongestChunk) {
            restOffset = offset;
            break;
        }
        if (end > dataSize) {
            // The last write was cut: its bytes are kept as a shorter chunk.
            cutChunk = data.read(offset + RecordingFileHeader::kLengthPrefixSize,
                                 dataSize - offset - RecordingFileHeader::kLengthPrefixSize);
            if (cutChunk.isEmpty())
                break;
        }
        char record[RecordingFileHeader::kIndexRecordSize];
        bool good = false;
        qint64 ms = 0;
        if (count < records
            && indexReader.read(count * RecordingFileHeader::kIndexRecordSize,
                                int(RecordingFileHeader::kIndexRecordSize), record)) {
            ms = qFromLittleEndian<qint64>(record);
            good = qFromLittleEndian<qint64>(record + 8) == offset && ms >= lastMs && ms <= latest;
        }
        if (good) {
            if (!gaps.empty() && gaps.back().after < 0) {
                gaps.back().after = count;
                gaps.back().msAfter = ms;
            }
            lastGood = count;
            lastMs = ms;
        } else if (gaps.empty() || gaps.back().after >= 0) {
            gaps.push_back(Gap{count, count, qMax<qint64>(lastGood, 0), lastMs, -1, 0});
        }
        if (!gaps.empty() && gaps.back().after < 0)
            gaps.back().last = count;
        ++count;
        if (!cutChunk.isEmpty())
            break;
        offset = end;
        if (progress && offset - reported >= kReportEvery) {
            reported = offset;
            progress(offset, total);
        }
    }
    if (count == 0 && restOffset < 0)
        return true;
    qint64 durationMs = lastMs;
    if (!gaps.empty() && gaps.back().after < 0) {
        // The chunks after the last good record: up to the data file's last
        // change.
        gaps.back().after = count - 1;
        gaps.back().msAfter = qMax(lastMs, wallEnd);
        durationMs = gaps.back().msAfter;
    }
    qint64 estimated = 0;
    for (const Gap& gap : gaps)
        estimated += gap.last - gap.first + 1;

    // The index of the saved file, every time now known.
    JournalFile rebuilt;
    if (!rebuilt.create(run.filePath(QStringLiteral("index.rebuilt")))) {
        *error = rebuilt.errorString();
        return false;
    }
    QByteArray records16;
    std::size_t gap = 0;
    qint64 at = 0;
    for (qint64 i = 0; i < count; ++i) {
        while (gap < gaps.size() && gaps[gap].last < i)
            ++gap;
        qint64 ms = 0;
        if (gap < gaps.size() && gaps[gap].first <= i) {
            const Gap& g = gaps[gap];
            const qint64 span = g.after - g.before;
            ms = span <= 0 ? g.msAfter : g.msBefore + (g.msAfter - g.msBefore) * (i - g.before) / span;
        } else {
            char record[RecordingFileHeader::kIndexRecordSize];
            if (!indexReader.read(i * RecordingFileHeader::kIndexRecordSize,
                                  int(RecordingFileHeader::kIndexRecordSize), record)) {
                *error = tr("the index of the recording could not be read again");
                return false;
            }
            ms = qFromLittleEndian<qint64>(record);
        }
        records16 += indexRecord(ms, at);
        char prefix[RecordingFileHeader::kLengthPrefixSize];
        if (i + 1 < count || cutChunk.isEmpty()) {
            if (!dataReader.read(at, int(RecordingFileHeader::kLengthPrefixSize), prefix)) {
                *error = tr("the data of the recording could not be read again");
                return false;
            }
            const quint32 length = qFromLittleEndian<quint32>(prefix);
            at += RecordingFileHeader::kLengthPrefixSize
                + (length == RecordingFileHeader::kNullLength ? 0 : qint64(length));
        }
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
    const qint64 wholeBytes = at; // the chunks before a cut last one
    const QByteArray tail = cutChunk.isEmpty() ? QByteArray() : dataRecord(cutChunk);

    QString target = UnsavedRun::freeName(ZPathLocal::kRecording + QLatin1Char('/') + run.targetName());

    // Data past a damaged length stays beside the recording, named so.
    QString restFile;
    if (restOffset >= 0) {
        restFile = UnsavedRun::freeName(QFileInfo(target).absolutePath() + QLatin1Char('/')
                                        + QFileInfo(target).completeBaseName() + QStringLiteral("_unreadable.bin"));
        QSaveFile rest(restFile);
        bool written = rest.open(QIODevice::WriteOnly);
        for (qint64 from = restOffset; written && from < dataSize; from += JournalFile::kCopyBlockSize) {
            const qint64 wanted = qMin(JournalFile::kCopyBlockSize, dataSize - from);
            const QByteArray block = data.read(from, wanted);
            written = block.size() == wanted && rest.write(block) == wanted;
        }
        if (!written || !JournalFile::sync(rest) || !rest.commit()) {
            *error = JournalFile::writeFailureText(restFile, rest.errorString(), rest.error());
            return false;
        }
        JournalFile::syncFolder(QFileInfo(restFile).absolutePath());
        zWarning().noquote() << dataSize - restOffset << "bytes of the interrupted recording in" << run.path()
                             << "cannot be read as chunks (a damaged length at" << restOffset << ") and are kept in"
                             << restFile;
    }

    if (count > 0) {
        RecordingFileHeader header;
        header.frameCount = count;
        header.durationMs = durationMs;
        const qint64 indexBytes = count * RecordingFileHeader::kIndexRecordSize;
        const auto copied = [&progress, dataSize, indexBytes, total](qint64 done, qint64 of) {
            if (progress && of > 0)
                progress(dataSize + indexBytes + qint64(double(dataSize + indexBytes) * double(done) / double(of)),
                         total);
        };
        *error = saveRun(run, &target, header, rebuilt, indexBytes, data, wholeBytes, tail, copied);
        if (!error->isEmpty())
            return false;
        *savedFile = target;
        *chunks = count;
    } else {
        // Nothing but unreadable data: the run is saved as that file.
        QFileInfo restInfo(restFile);
        if (!run.markSaved(restFile, restInfo.size(), 0, error))
            return false;
    }
    rebuilt.close();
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
                         int(qMin<qint64>(dataSize - restOffset, std::numeric_limits<int>::max())))
                          .arg(QDir::toNativeSeparators(restFile));
    }
    return true;
}
