#include "device_link/recording/recordingcharger.h"

#include "ModelView/View/currentmodelmanager.h"
#include "common/zlog.h"
#include "common/zpathlocal.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QtEndian>

namespace {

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
        zCritical().noquote() << "recording failed, can't open frame file:" << run_->errorString();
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

QString RecordingCharger::freeName(const QString& target)
{
    if (!QFileInfo::exists(target))
        return target;
    const QString stem = target.endsWith(QLatin1String(".dat")) ? target.chopped(4) : target;
    for (int n = 2;; ++n) {
        const QString name = QStringLiteral("%1_%2.dat").arg(stem).arg(n);
        if (!QFileInfo::exists(name))
            return name;
    }
}

bool RecordingCharger::fail(const QString& reason)
{
    errorString_ = ZPathLocal::writeFailure(fileName_, reason);
    state_ = State::Unsaved;
    return false;
}

QString RecordingCharger::writeFile(const QString& target, RecordingFileHeader header, JournalFile& index,
                                    qint64 indexBytes, JournalFile& data, qint64 dataBytes)
{
    QSaveFile file(target);
    const auto failure = [&file, &target] {
        return JournalFile::writeFailureText(target, file.errorString(), file.error());
    };
    if (!file.open(QIODevice::WriteOnly)) {
        zCritical().noquote() << "finish recording failed,can't open file" << target << file.errorString();
        return failure();
    }

    const QByteArray placeholder(RecordingFileHeader::kSize, '\0');
    if (file.write(placeholder) != RecordingFileHeader::kSize) {
        zDebug() << "file.write(reinterpret_cast<char *>(&header_),sizeof(header_)) != sizeof(header_)";
        return failure();
    }

    header.frameIndexOffset = file.pos();
    header.frameIndexSize = indexBytes;
    if (!index.copyTo(file, indexBytes)) {
        zCritical() << "error occurd when write fileFrame_ to file" << file.errorString();
        return failure();
    }

    header.dataOffset = file.pos();
    header.dataSize = dataBytes;
    if (!data.copyTo(file, dataBytes)) {
        zCritical() << "error occurd when write fileData_ to file" << file.errorString();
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

    if (!file.commit()) {
        zCritical().noquote() << "finish recording failed, can't save file" << target << file.errorString();
        return failure();
    }
    return QString();
}

bool RecordingCharger::finishRecording([[maybe_unused]] const JournalFile::Progress& progress)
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

    const QString target = freeName(fileName_);
    const QString error = writeFile(target, header_, *fileFrame_, fileFrame_->size(), *fileData_, fileData_->size());
    if (!error.isEmpty())
        return fail(error);

    closeRun();
    run_->remove();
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

bool RecordingCharger::saveAbandoned(UnsavedRun& run, QString* savedFile, qint64* chunks, QString* error,
                                     [[maybe_unused]] const JournalFile::Progress& progress)
{
    savedFile->clear();
    *chunks = 0;
    error->clear();
    JournalFile index;
    JournalFile data;
    if (!index.openExisting(run.filePath(QLatin1String(kIndexName)))
        || !data.openExisting(run.filePath(QLatin1String(kDataName)))) {
        // A run that ended before its files were made holds nothing.
        return true;
    }

    // Every index record whose chunk lies whole in the data counts, up to
    // the first one that does not.
    const qint64 records = index.size() / RecordingFileHeader::kIndexRecordSize;
    const qint64 dataSize = data.size();
    constexpr qint64 kRecordsPerBlock = 65536;
    qint64 count = 0;
    qint64 expectedOffset = 0;
    qint64 lastMs = 0;
    bool whole = true;
    for (qint64 first = 0; whole && first < records; first += kRecordsPerBlock) {
        const qint64 inBlock = qMin(kRecordsPerBlock, records - first);
        const QByteArray block = index.read(first * RecordingFileHeader::kIndexRecordSize,
                                            inBlock * RecordingFileHeader::kIndexRecordSize);
        for (qint64 i = 0; i < inBlock; ++i) {
            const char* record = block.constData() + i * RecordingFileHeader::kIndexRecordSize;
            const qint64 ms = qFromLittleEndian<qint64>(record);
            const qint64 offset = qFromLittleEndian<qint64>(record + 8);
            const QByteArray prefix = data.read(offset, RecordingFileHeader::kLengthPrefixSize);
            if (offset != expectedOffset || ms < lastMs || prefix.size() != RecordingFileHeader::kLengthPrefixSize) {
                whole = false;
                break;
            }
            const quint32 length = qFromLittleEndian<quint32>(prefix.constData());
            const qint64 end = offset + RecordingFileHeader::kLengthPrefixSize
                + (length == RecordingFileHeader::kNullLength ? 0 : qint64(length));
            if (end > dataSize) {
                whole = false;
                break;
            }
            expectedOffset = end;
            lastMs = ms;
            ++count;
        }
    }
    if (count == 0)
        return true;

    RecordingFileHeader header;
    header.frameCount = count;
    header.durationMs = lastMs;
    const QString target = freeName(ZPathLocal::kRecording + QLatin1Char('/') + run.targetName());
    *error = writeFile(target, header, index, count * RecordingFileHeader::kIndexRecordSize, data, expectedOffset);
    if (!error->isEmpty())
        return false;
    *savedFile = target;
    *chunks = count;
    return true;
}
