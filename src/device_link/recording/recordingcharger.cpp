#include "device_link/recording/recordingcharger.h"

#include "ModelView/View/currentmodelmanager.h"
#include "common/zlog.h"
#include "common/zpathlocal.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace {

QString scratchTemplate(const char* what)
{
    const QString folder = ZPathLocal::kTemp.isEmpty() ? QDir::tempPath() : ZPathLocal::kTemp;
    return QStringLiteral("%1/zarvolin_recording_%2_XXXXXX").arg(folder, QLatin1String(what));
}

} // namespace

RecordingCharger::RecordingCharger(QObject* parent)
    : QObject(parent)
    , fileFrame_(scratchTemplate("index"))
    , fileData_(scratchTemplate("data"))
{
}

bool RecordingCharger::openScratch(QTemporaryFile& file, QDataStream& stream)
{
    // Made on the first open (private to this user, under a unique name) and
    // kept open, read and write, until the recorder goes.
    if (!file.isOpen() && !file.open())
        return false;
    if (!file.resize(0) || !file.seek(0))
        return false;
    stream.setDevice(&file);
    stream.setByteOrder(QDataStream::LittleEndian);
    stream.resetStatus();
    return true;
}

bool RecordingCharger::startRecording()
{
    elapsed_.start();
    header_.clear();
    dataWritten_ = 0;
    savedFileName_.clear();
    errorString_.clear();
    state_ = State::Idle;

    if (!openScratch(fileFrame_, frameWriter_)) {
        zCritical() << "recording failed, can't open frame file" << fileFrame_.errorString();
        errorString_ = tr("The scratch file of the recording cannot be opened: %1").arg(fileFrame_.errorString());
        return false;
    }
    if (!openScratch(fileData_, dataWriter_)) {
        zCritical() << "recording failed, can't open data file" << fileData_.errorString();
        errorString_ = tr("The scratch file of the recording cannot be opened: %1").arg(fileData_.errorString());
        return false;
    }

    fileName_ = QStringLiteral("%1/%2_%3.dat")
                    .arg(ZPathLocal::kRecording, currentProtocolName(),
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")));
    state_ = State::Recording;
    emit recordingStatusChanged(true);
    return true;
}

void RecordingCharger::appendData(const QByteArray& chunk)
{
    if (state_ != State::Recording)
        return;
    const qint64 t = elapsed_.elapsed();
    frameWriter_ << qint64(t) << qint64(dataWritten_);
    dataWriter_ << chunk; // 4-byte length (0xFFFFFFFF for a null array), then the bytes
    dataWritten_ += RecordingFileHeader::kLengthPrefixSize + chunk.size();
    ++header_.frameCount;
    header_.durationMs = t;
}

QString RecordingCharger::freeTargetName() const
{
    if (!QFileInfo::exists(fileName_))
        return fileName_;
    const QString stem = fileName_.endsWith(QLatin1String(".dat")) ? fileName_.chopped(4) : fileName_;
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

bool RecordingCharger::finishRecording()
{
    emit recordingStatusChanged(false);
    savedFileName_.clear();
    errorString_.clear();

    if (header_.frameCount < 1) {
        zInfo() << "No data needs to be record";
        state_ = State::Idle;
        return true;
    }

    // What went into the scratch files must be whole, or the file would
    // describe bytes it does not hold.
    const bool writersOk = frameWriter_.status() == QDataStream::Ok && dataWriter_.status() == QDataStream::Ok;
    if (!writersOk || !fileFrame_.flush() || !fileData_.flush()
        || fileFrame_.size() != RecordingFileHeader::kIndexRecordSize * header_.frameCount
        || fileData_.size() != dataWritten_) {
        zCritical() << "recording scratch files are incomplete:" << fileFrame_.size() << fileData_.size()
                    << header_.frameCount << dataWritten_;
        state_ = State::Idle;
        errorString_ = tr("Part of the recorded data could not be kept (is the disk full?); "
                          "the recording is lost.");
        return false;
    }

    const QString target = freeTargetName();
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
        zCritical() << "finish recording failed,can't open file" << target << file.errorString();
        return fail(file.errorString());
    }

    const QByteArray placeholder(RecordingFileHeader::kSize, '\0');
    if (file.write(placeholder) != RecordingFileHeader::kSize) {
        zDebug() << "file.write(reinterpret_cast<char *>(&header_),sizeof(header_)) != sizeof(header_)";
        return fail(file.errorString());
    }

    header_.frameIndexOffset = file.pos();
    header_.frameIndexSize = fileFrame_.size();
    if (!appendFile(file, fileFrame_)) {
        zCritical() << "error occurd when write fileFrame_ to file";
        return fail(file.errorString());
    }

    header_.dataOffset = file.pos();
    header_.dataSize = fileData_.size();
    if (!appendFile(file, fileData_)) {
        zCritical() << "error occurd when write fileData_ to file";
        return fail(file.errorString());
    }

    header_.tagSize = -1;
    header_.tagOffset = -1;
    header_.tagCount = -1;

    if (!file.flush()) {
        zCritical() << "finish recording flush failed" << file.errorString();
        return fail(file.errorString());
    }

    header_.fileSize = file.size();
    header_.updateCheckSum();
    if (!file.seek(0) || file.write(header_.toBytes()) != RecordingFileHeader::kSize) {
        zCritical() << "file.seek(0);file.write(reinterpret_cast<char *>(&header_),sizeof(header_)) != "
                       "sizeof(header_)";
        return fail(file.errorString());
    }

    if (!file.commit()) {
        zCritical() << "finish recording failed, can't save file" << target << file.errorString();
        return fail(file.errorString());
    }

    state_ = State::Idle;
    savedFileName_ = target;
    if (opensFolderAfterSaving_)
        openPath(QFileInfo(ZPathLocal::kRecording).absoluteFilePath());
    return true;
}

void RecordingCharger::discardRecording()
{
    if (state_ == State::Recording)
        return;
    state_ = State::Idle;
    header_.clear();
    dataWritten_ = 0;
    if (fileFrame_.isOpen())
        fileFrame_.resize(0);
    if (fileData_.isOpen())
        fileData_.resize(0);
}

QStringList RecordingCharger::keepScratchFiles()
{
    fileFrame_.setAutoRemove(false);
    fileData_.setAutoRemove(false);
    fileFrame_.flush();
    fileData_.flush();
    return {fileFrame_.fileName(), fileData_.fileName()};
}

bool RecordingCharger::appendFile(QFileDevice& destination, QFileDevice& source)
{
    // The scratch files stay open: what is buffered is written out and the
    // copy reads from the first byte.
    if (!source.isOpen() || !source.flush() || !source.seek(0)) {
        zCritical() << "recording append file failed" << source.errorString();
        return false;
    }
    const qint64 total = source.size();
    qint64 copied = 0;
    while (copied < total) {
        const QByteArray buffer = source.read(qMin(kCopyBlockSize, total - copied));
        if (buffer.isEmpty()) {
            zCritical() << "recording append file failed" << source.errorString();
            return false;
        }
        if (destination.write(buffer) != buffer.size()) {
            zCritical() << "destination.write(buffer) == -1" << destination.errorString();
            return false;
        }
        copied += buffer.size();
    }
    return true;
}
