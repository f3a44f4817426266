/*
 * Plays a recording back into the decoding pipeline at its recorded pace, scaled by a play ratio.
 * Opening checks the file and copies its frame index and data into a scratch folder, from which
 * the play then reads. Timed passes send the chunks that are due, set the wait for the next one
 * and pause while the pipeline is behind. A mutex guards the open file and the position, while the
 * clock's state is changed only in the object's own thread, to which calls from other threads are
 * queued. The end is told once the pipeline has drained.
 */
#include "device_link/recording/replaycharger.h"

#include "common/zalgo.h"
#include "common/zlog.h"
#include "common/zpathlocal.h"
#include "device_link/protocol/protocolframeextraction.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QVector>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// The name is the same for each replay; the unique folder around it keeps two replays apart.
QString scratchName(const char* what)
{
    return QString::fromLatin1(QCryptographicHash::hash(QByteArray(what), QCryptographicHash::Md5).toHex());
}

QString scratchDirTemplate()
{
    const QString folder = ZPathLocal::kTemp.isEmpty() ? QDir::tempPath() : ZPathLocal::kTemp;
    return folder + QStringLiteral("/zarvolin_replay_XXXXXX");
}

// Copies size bytes from offset of source to the end of destination, in
// blocks of at most blockSize; false unless every byte was read and written.
bool copySection(QFile& source, qint64 offset, qint64 size, QFile& destination, qint64 blockSize)
{
    // The caller opens destination truncated, so writing starts at its beginning. A size of 0
    // copies nothing and succeeds.
    if (!source.seek(offset))
        return false;
    qint64 remaining = size;
    while (remaining > 0) {
        const QByteArray block = source.read(qMin(remaining, blockSize));
        // An empty block means a read error or a source that ended early; without this test the
        // loop would never finish.
        if (block.isEmpty())
            return false;
        if (destination.write(block) != block.size())
            return false;
        remaining -= block.size();
    }
    return true;
}

// Reads the 4-byte length prefixes of the data section front to back, in
// large blocks; positions never go backwards.
class PrefixReader
{
public:
    PrefixReader(QIODevice& device, qint64 blockSize)
        : device_(device)
        , blockSize_(blockSize)
    {
    }

    bool readAt(qint64 position, quint32& value)
    {
        // Refills also when only part of the prefix is buffered: with 100 bytes buffered from 0,
        // position 98 needs bytes up to 102, so the buffer is read anew from 98. A chunk longer
        // than a block is skipped by the seek.
        if (position < start_ || position + 4 > start_ + buffer_.size()) {
            if (!device_.seek(position))
                return false;
            buffer_ = device_.read(blockSize_);
            start_ = position;
            if (buffer_.size() < 4)
                return false;
        }
        value = qFromLittleEndian<quint32>(buffer_.constData() + (position - start_));
        return true;
    }

private:
    QIODevice& device_;
    qint64 blockSize_;
    QByteArray buffer_;
    qint64 start_ = 0;
};

} // namespace

// One opened file's frame index and data, copied into a private folder. The
// files are closed before the folder goes.
struct ReplayCharger::Scratch
{
    Scratch()
        : dir(scratchDirTemplate())
    {
    }
    ~Scratch()
    {
        fileFrame.close();
        fileData.close();
    }

    // Declared first and so destroyed last: the streams and files below are gone before the folder
    // is removed.
    QTemporaryDir dir;
    QFile fileFrame;
    QDataStream frameReader;
    QFile fileData;
    QDataStream dataReader;
};

ReplayCharger::ReplayCharger(QObject* parent)
    : QObject(parent)
    , playClock_(new QTimer(this))
{
    playClock_->setTimerType(Qt::PreciseTimer);
    // Only a starting value; each pass sets the wait that the recording asks for.
    playClock_->setInterval(0);
    connect(playClock_, &QTimer::timeout, this, &ReplayCharger::readData);
}

ReplayCharger::~ReplayCharger() = default;

// A QTimer may be started and stopped only in the thread it lives in, so whatever touches the
// clock asks this first and queues itself when the answer is no.
bool ReplayCharger::inOwnThread() const
{
    return QThread::currentThread() == thread();
}

// The caller must hold mutex_, since errorString_ is written here. It returns false so that a
// check can log, set the reason and leave in one statement.
bool ReplayCharger::refuse(const QString& logLine, const QString& reason)
{
    zCritical().noquote() << logLine;
    errorString_ = reason;
    return false;
}

// Opens a file in steps that build on each other: header, layout, scratch copies, index against
// data, tags. scratch_ is set only after all of them have passed, so after a refusal hasFile is
// false and a play still running stops at its next pass. The lock is held throughout, so the
// getters wait until the outcome is known.
bool ReplayCharger::startReplay(const QString& fileName)
{
    QMutexLocker locker(&mutex_);
    // Whatever was open before is no longer playable.
    retire(std::move(scratch_));
    tags_.clear();
    header_.clear();
    currentIndex_ = currentMs_ = currentDataOffset_ = 0;
    errorString_.clear();
    currentBaseFileName_ = QFileInfo(fileName).completeBaseName();

    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("start replay failed,can't open file %1: %2").arg(fileName, file.errorString()),
                      tr("The file cannot be opened: %1").arg(file.errorString()));

    const QByteArray headerBytes = file.read(RecordingFileHeader::kSize);
    if (headerBytes.size() != RecordingFileHeader::kSize)
        return refuse(QStringLiteral("file.read(&header_,sizeof(header_)) != sizeof(header_)"),
                      tr("The file is too short to be a recording."));
    // Checked before any field is used, because the sizes and offsets below steer the reading.
    if (!ZAlgo::verifyCheckSum8(headerBytes.constData(), RecordingFileHeader::kSize))
        return refuse(QStringLiteral("!ZAlgo::verifyCheckSum8(&header_,sizeof(header_))"),
                      tr("The file is damaged: the checksum of its header is wrong."));
    header_ = RecordingFileHeader::fromBytes(headerBytes.constData());
    const qint64 actualSize = file.size();
    if (header_.fileSize != actualSize)
        return refuse(QStringLiteral("header_.fileSize != file_.size():%1,%2").arg(header_.fileSize).arg(actualSize),
                      tr("The file is damaged: its header gives a size of %1 bytes, but it holds %2 bytes.")
                          .arg(header_.fileSize)
                          .arg(actualSize));
    // An intact recording without chunks is also answered with false, but it is logged as
    // information and not as an error.
    if (header_.frameCount <= 0) {
        zInfo() << "No data needs to be replayed";
        errorString_ = tr("The recording holds no data.");
        return false;
    }
    // Must come before the copying, which takes the offsets and sizes from the header as they are.
    if (!checkLayout(actualSize))
        return false;

    auto scratch = std::make_unique<Scratch>();
    if (!scratch->dir.isValid())
        return refuse(QStringLiteral("start replay failed,can't open fileFrame_ 0 (%1)").arg(scratch->dir.errorString()),
                      tr("No scratch folder can be made: %1").arg(scratch->dir.errorString()));

    scratch->fileFrame.setFileName(scratch->dir.filePath(scratchName("frame")));
    if (!scratch->fileFrame.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return refuse(QStringLiteral("start replay failed,can't open fileFrame_ 0"),
                      tr("A scratch file cannot be made: %1").arg(scratch->fileFrame.errorString()));
    // The flush writes out what QFile still buffers, so a full disk shows here; close returns no
    // result.
    if (!copySection(file, header_.frameIndexOffset, header_.frameIndexSize, scratch->fileFrame, kCopyBlockSize)
        || !scratch->fileFrame.flush())
        return refuse(QStringLiteral("start replay failed,can't copy the frame index: %1, %2")
                          .arg(file.errorString(), scratch->fileFrame.errorString()),
                      tr("The frame index cannot be copied: %1").arg(scratch->fileFrame.errorString()));
    scratch->fileFrame.close();
    if (!scratch->fileFrame.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("start replay failed,can't open fileFrame_ 1"),
                      tr("A scratch file cannot be opened: %1").arg(scratch->fileFrame.errorString()));
    scratch->frameReader.setDevice(&scratch->fileFrame);
    scratch->frameReader.setByteOrder(QDataStream::LittleEndian);

    scratch->fileData.setFileName(scratch->dir.filePath(scratchName("data")));
    if (!scratch->fileData.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return refuse(QStringLiteral("start replay failed,can't open fileData_ 0"),
                      tr("A scratch file cannot be made: %1").arg(scratch->fileData.errorString()));
    if (!copySection(file, header_.dataOffset, header_.dataSize, scratch->fileData, kCopyBlockSize)
        || !scratch->fileData.flush())
        return refuse(QStringLiteral("start replay failed,can't copy the data: %1, %2")
                          .arg(file.errorString(), scratch->fileData.errorString()),
                      tr("The recorded data cannot be copied: %1").arg(scratch->fileData.errorString()));
    scratch->fileData.close();
    if (!scratch->fileData.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("start replay failed,can't open fileData_ 1"),
                      tr("A scratch file cannot be opened: %1").arg(scratch->fileData.errorString()));
    scratch->dataReader.setDevice(&scratch->fileData);
    scratch->dataReader.setByteOrder(QDataStream::LittleEndian);

    // Runs on the copies, so what is checked is what will be played.
    if (!checkIndexAndData(*scratch))
        return false;
    if (!readTags(file))
        return false;
    file.close();

    scratch_ = std::move(scratch);
    // The check of the index has read both files to their ends; this brings them back to the first
    // chunk.
    positionAt(0);
    locker.unlock();
    stopClock();
    return true;
}

// Tests the header's numbers against the file size and against each other. The order matters: the
// chunk count is bounded first, so the products made of it further down cannot overflow. The
// caller holds mutex_.
bool ReplayCharger::checkLayout(qint64 actualSize)
{
    const RecordingFileHeader& h = header_;
    const qint64 k = RecordingFileHeader::kSize;
    // What remains for index, data and tags. In a file of 181 bytes it is 100, which at 20 bytes a
    // chunk allows at most 5 chunks.
    const qint64 body = actualSize - k;
    // Every chunk takes at least its index record and its length prefix.
    const qint64 perChunk = RecordingFileHeader::kIndexRecordSize + RecordingFileHeader::kLengthPrefixSize;
    QString problem;
    // The ends of the sections are tested by subtracting the size from the file size, because
    // offset plus size could overflow with a damaged header. Sections may touch: an index from 81
    // to 161 and data from 161 on do not overlap. Tags are tested only when offset and size are
    // positive, and each takes at least 12 bytes.
    if (h.durationMs < 0)
        problem = QStringLiteral("durationMs %1 < 0").arg(h.durationMs);
    else if (h.frameCount > body / perChunk)
        problem = QStringLiteral("frameCount %1 does not fit %2 bytes").arg(h.frameCount).arg(actualSize);
    else if (h.frameIndexSize != RecordingFileHeader::kIndexRecordSize * h.frameCount)
        problem = QStringLiteral("frameIndexSize %1 != 16 * frameCount %2").arg(h.frameIndexSize).arg(h.frameCount);
    else if (h.frameIndexOffset < k || h.frameIndexOffset > actualSize - h.frameIndexSize)
        problem = QStringLiteral("frame index %1+%2 outside the file").arg(h.frameIndexOffset).arg(h.frameIndexSize);
    else if (h.dataSize < RecordingFileHeader::kLengthPrefixSize * h.frameCount)
        problem = QStringLiteral("dataSize %1 too small for %2 chunks").arg(h.dataSize).arg(h.frameCount);
    else if (h.dataOffset < k || h.dataOffset > actualSize - h.dataSize)
        problem = QStringLiteral("data %1+%2 outside the file").arg(h.dataOffset).arg(h.dataSize);
    else if (h.frameIndexOffset < h.dataOffset + h.dataSize && h.dataOffset < h.frameIndexOffset + h.frameIndexSize)
        problem = QStringLiteral("frame index and data overlap");
    else if (h.tagOffset > 0 && h.tagSize > 0
             && (h.tagOffset < k || h.tagOffset > actualSize - h.tagSize || h.tagCount < 0
                 || h.tagCount > h.tagSize / 12))
        problem = QStringLiteral("tags %1+%2 (%3) do not fit the file").arg(h.tagOffset).arg(h.tagSize).arg(h.tagCount);
    if (problem.isEmpty())
        return true;
    return refuse(QStringLiteral("replay refused, the header does not match the file: %1").arg(problem),
                  tr("The file is damaged: its header does not match its contents (%1).").arg(problem));
}

// Walks index and data together and stops at the first problem. It reads through the stream that
// the play uses later, so positionAt must follow before anything is played.
bool ReplayCharger::checkIndexAndData(Scratch& scratch)
{
    // The index must list the chunks in order, back to back from offset 0,
    // with times that do not go backwards and stay within the duration; each
    // chunk's length must end inside the data section, and the last chunk
    // exactly at its end.
    PrefixReader prefixes(scratch.fileData, kCopyBlockSize);
    QDataStream& index = scratch.frameReader;
    qint64 expected = 0;
    qint64 previousMs = 0;
    QString problem;
    for (qint64 i = 0; i < header_.frameCount && problem.isEmpty(); ++i) {
        qint64 ms = 0;
        qint64 offset = 0;
        index >> ms >> offset;
        quint32 prefix = 0;
        if (index.status() != QDataStream::Ok)
            problem = QStringLiteral("index record %1 unreadable").arg(i);
        else if (ms < previousMs || ms > header_.durationMs)
            problem = QStringLiteral("time %1 of chunk %2 out of order").arg(ms).arg(i);
        else if (offset != expected)
            problem = QStringLiteral("offset %1 of chunk %2, expected %3").arg(offset).arg(i).arg(expected);
        else if (header_.dataSize - expected < RecordingFileHeader::kLengthPrefixSize
                 || !prefixes.readAt(expected, prefix))
            problem = QStringLiteral("length of chunk %1 unreadable").arg(i);
        else {
            // A null chunk takes only its prefix. With a chunk of 5 bytes followed by a null one,
            // the offsets must be 0 and 9, and the data section must be 13 bytes long.
            const qint64 length = prefix == RecordingFileHeader::kNullLength ? 0 : qint64(prefix);
            if (length > header_.dataSize - expected - RecordingFileHeader::kLengthPrefixSize)
                problem = QStringLiteral("length %1 of chunk %2 beyond the data").arg(length).arg(i);
            expected += RecordingFileHeader::kLengthPrefixSize + length;
            previousMs = ms;
        }
    }
    // Bytes left over after the last chunk are refused as well.
    if (problem.isEmpty() && expected != header_.dataSize)
        problem = QStringLiteral("chunks end at %1, data size %2").arg(expected).arg(header_.dataSize);
    if (problem.isEmpty())
        return true;
    return refuse(QStringLiteral("replay refused, the frame index does not match the data: %1").arg(problem),
                  tr("The file is damaged: its frame index does not match its data (%1).").arg(problem));
}

// Reads the optional tags into a local list and hands them to tags_ only when all are read, so a
// refused file leaves tags_ empty. Without a tag section it succeeds at once.
bool ReplayCharger::readTags(QFile& file)
{
    if (header_.tagOffset <= 0 || header_.tagSize <= 0)
        return true;
    QString problem;
    QList<Tag> tags;
    if (!file.seek(header_.tagOffset))
        problem = QStringLiteral("seek to %1 failed").arg(header_.tagOffset);
    QDataStream in(&file);
    in.setByteOrder(QDataStream::LittleEndian);
    qint64 remaining = header_.tagSize;
    for (qint64 i = 0; i < header_.tagCount && problem.isEmpty(); ++i) {
        Tag tag;
        quint32 length = 0;
        // The fixed part of a tag, its time and its text length, takes 12 bytes; remaining keeps
        // the reading inside the section even where the file goes on behind it.
        if (remaining < 12) {
            problem = QStringLiteral("tag %1 beyond the tag section").arg(i);
            break;
        }
        in >> tag.ms >> length;
        remaining -= 12;
        if (length != RecordingFileHeader::kNullLength) {
            // The text is stored in 16-bit units, so an odd length cannot be right. The bound is
            // tested before the text is read, so a damaged length allocates nothing.
            if (length % 2 != 0 || qint64(length) > remaining) {
                problem = QStringLiteral("text length %1 of tag %2").arg(length).arg(i);
                break;
            }
            // Read past the stream, straight from the file. This works because QDataStream keeps
            // no buffer of its own, so both share the file's position.
            const QByteArray text = file.read(length);
            if (text.size() != int(length)) {
                problem = QStringLiteral("text of tag %1 unreadable").arg(i);
                break;
            }
            QVector<ushort> units(int(length / 2));
            for (int u = 0; u < units.size(); ++u)
                units[u] = qFromLittleEndian<quint16>(text.constData() + 2 * u);
            tag.text = QString::fromUtf16(units.constData(), units.size());
            remaining -= length;
        }
        if (in.status() != QDataStream::Ok)
            problem = QStringLiteral("tag %1 unreadable").arg(i);
        else
            tags.append(tag);
    }
    if (!problem.isEmpty())
        return refuse(QStringLiteral("replay refused, the tag section is damaged: %1").arg(problem),
                      tr("The file is damaged: its stamps cannot be read (%1).").arg(problem));
    tags_ = tags;
    return true;
}

// Makes chunk k the next one to be sent. The caller holds mutex_ and scratch_ must be set. For k =
// 2 the index is read at byte 32; afterwards the index stands at record 3 and the data at the
// prefix of chunk 2, from where a pass reads on without seeking.
void ReplayCharger::positionAt(qint64 k)
{
    currentIndex_ = k;
    // An error status of QDataStream stays until it is reset and would make the reads after the
    // seek fail.
    scratch_->frameReader.resetStatus();
    scratch_->dataReader.resetStatus();
    scratch_->fileFrame.seek(RecordingFileHeader::kIndexRecordSize * k);
    scratch_->frameReader >> currentMs_ >> currentDataOffset_;
    scratch_->fileData.seek(currentDataOffset_);
}

// Moves the position in the index, so a caller has to end with positionAt before the play goes on.
qint64 ReplayCharger::timeOf(qint64 k)
{
    qint64 ms = 0;
    scratch_->frameReader.resetStatus();
    scratch_->fileFrame.seek(RecordingFileHeader::kIndexRecordSize * k);
    scratch_->frameReader >> ms;
    return ms;
}

// Ends the play and forgets its timing, in the object's own thread. endPending_ is left alone on
// purpose: a pass that reaches the end halts the clock first, and a pause after it must not
// swallow the report of the end.
void ReplayCharger::haltClock()
{
    playClock_->stop();
    playing_.store(false);
    hasUnreportedMs_ = false;
    waitingForPipeline_ = false;
    owedMs_ = 0;
    lastWaitMs_ = -1;
}

// Either limit is enough: bytes not yet examined or frames still pending. Without a pipeline it is
// never full, so the play runs on its timing alone.
bool ReplayCharger::pipelineIsFull()
{
    ProtocolFrameExtraction* pipeline = ProtocolFrameExtraction::me;
    return pipeline
        && (pipeline->unexaminedBytes() >= kMaxBacklogBytes || pipeline->pendingFrames() >= kMaxBacklogFrames);
}

// Used both by a play that is too far ahead and by one that has ended. Without a pipeline there is
// nothing to wait for, and handleDrained goes on at once.
void ReplayCharger::waitForPipeline()
{
    ProtocolFrameExtraction* pipeline = ProtocolFrameExtraction::me;
    if (!pipeline) {
        handleDrained();
        return;
    }
    // Connected once and kept for later waits; queued, so that the handler runs in this object's
    // thread.
    if (!drainedConnection_)
        drainedConnection_ = connect(pipeline, &ProtocolFrameExtraction::drained, this,
                                     &ReplayCharger::handleDrained, Qt::QueuedConnection);
    pipeline->notifyWhenDrained();
}

void ReplayCharger::handleDrained()
{
    // The wait may have been called off by a stop, a jump or a new play since the report was
    // queued.
    if (!waitingForPipeline_ && !endPending_)
        return;
    // A report meant for an earlier wait: wait on.
    if (ProtocolFrameExtraction::me && !ProtocolFrameExtraction::me->isDrained()) {
        waitForPipeline();
        return;
    }
    if (endPending_) {
        // Cleared before the signal, so that a slot that starts the next play meets a settled
        // state and the end is not told twice.
        endPending_ = false;
        emit replayFinished();
    }
    if (waitingForPipeline_) {
        // Has to be cleared first, because readData returns at once while it is set.
        waitingForPipeline_ = false;
        if (playing_.load())
            readData();
    }
}

void ReplayCharger::reportPosition()
{
    // Nothing sent since the last report, so pausing twice does not repeat a position.
    if (!hasUnreportedMs_)
        return;
    hasUnreportedMs_ = false;
    reportNextPass_ = false;
    lastReport_.start();
    emit msChanged(unreportedMs_);
}

void ReplayCharger::stopClock()
{
    // A file opened, rewound or closed: the end of an earlier play is not
    // told any more.
    if (inOwnThread()) {
        haltClock();
        endPending_ = false;
        return;
    }
    // Until the queued call runs, isPlaying can still be true. A play requested afterwards from
    // the same thread is queued behind this stop and is not undone by it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            haltClock();
            endPending_ = false;
        },
        Qt::QueuedConnection);
}

// Deletes the scratch files in the object's thread. Called from there it does so at once; an empty
// pointer is fine.
void ReplayCharger::retire(std::unique_ptr<Scratch> scratch)
{
    if (!scratch)
        return;
    if (inOwnThread()) {
        scratch.reset();
        return;
    }
    // Queued behind whatever pass or jump is already on its way, so the files
    // are closed there only after their last use.
    std::shared_ptr<Scratch> last(scratch.release());
    // The lambda owns the files, so they are freed with it even if the object goes before the call
    // is delivered.
    QMetaObject::invokeMethod(
        this, [last]() mutable { last.reset(); }, Qt::QueuedConnection);
}

// Plays or pauses at the current position. A pause keeps the position, so the next play goes on
// with the chunk that was due; after the end of the file that is the first one.
void ReplayCharger::setStatus(bool play)
{
    if (!inOwnThread()) {
        QMetaObject::invokeMethod(
            this, [this, play] { setStatus(play); }, Qt::QueuedConnection);
        return;
    }
    if (!play) {
        // The position shown stays the exact one of the last chunk sent.
        reportPosition();
        haltClock();
        return;
    }
    // A request to play without an open file is dropped.
    if (!hasFile())
        return;
    // Played again before the end of the last play was decoded: this play
    // ends on its own.
    endPending_ = false;
    waitingForPipeline_ = false;
    owedMs_ = 0;
    lastWaitMs_ = -1;
    // Set before the first pass, which does nothing while it is false.
    playing_.store(true);
    reportNextPass_ = true;
    readData();
}

// One pass of the play: settle how late it came, read the chunks that are due under the lock,
// then, with the lock released, feed the pipeline, start the timer for the next pass and report
// the position. The timer, setStatus, jumpTo and handleDrained all come through here.
void ReplayCharger::readData()
{
    if (!inOwnThread()) {
        QMetaObject::invokeMethod(this, &ReplayCharger::readData, Qt::QueuedConnection);
        return;
    }
    // A call queued earlier may arrive after a stop or during a wait for the pipeline.
    if (!playing_.load() || waitingForPipeline_)
        return;
    if (pipelineIsFull()) {
        // Far enough ahead: the recorded waits already due are made up for
        // once the pipeline has caught up.
        playClock_->stop();
        waitingForPipeline_ = true;
        // A planned wait of 0 makes the whole time spent waiting count as delay in the next pass.
        lastWaitMs_ = 0;
        sincePass_.start();
        waitForPipeline();
        return;
    }
    if (lastWaitMs_ >= 0) {
        // Takes the delay off what is owed. If the wait was to be 10 ms and the pass came after
        // 14, owedMs_ falls by 4, and chunks worth 4 ms are sent without a wait.
        owedMs_ -= double(sincePass_.nsecsElapsed()) / 1e6 - lastWaitMs_;
        lastWaitMs_ = -1;
    }
    struct Sent
    {
        QByteArray chunk;
        qint64 ms;
    };
    QVector<Sent> sent;
    qint64 sentBytes = 0;
    bool finished = false;
    bool beforeLongWait = false;
    int interval = -1; // the wait before the next pass; -1: none
    {
        QMutexLocker locker(&mutex_);
        // The file may have been closed, or replaced by one that was refused, since this pass was
        // set.
        if (!scratch_) {
            haltClock();
            return;
        }
        for (;;) {
            QDataStream& data = scratch_->dataReader;
            quint32 prefix = 0;
            data >> prefix;
            QByteArray chunk;
            if (prefix != RecordingFileHeader::kNullLength && prefix > 0) {
                // The length was checked against the data when the file was
                // opened.
                chunk.resize(int(prefix));
                // A short read is turned into a stream error, so that the one test below covers
                // prefix and bytes alike.
                if (data.readRawData(chunk.data(), int(prefix)) != int(prefix))
                    data.setStatus(QDataStream::ReadPastEnd);
            }
            if (data.status() != QDataStream::Ok) {
                zCritical() << "replay read failed at chunk" << currentIndex_;
                // A failed read ends the play like the end of the file: rewound and reported as
                // finished. Chunks read earlier in this pass are still sent.
                haltClock();
                positionAt(0);
                finished = true;
                break;
            }
            sent.append(Sent{chunk, currentMs_});
            sentBytes += chunk.size();
            // Kept because the next index record overwrites currentMs_, and the step needs both
            // times.
            const qint64 sentMs = currentMs_;
            ++currentIndex_;
            if (currentIndex_ >= header_.frameCount) {
                haltClock();
                // Rewound at once, so that the next play begins at the first chunk. interval stays
                // -1 and no timer is started.
                positionAt(0);
                finished = true;
                break;
            }
            scratch_->frameReader >> currentMs_ >> currentDataOffset_;
            // Waits below a millisecond add up until they make one, and a
            // pass that came late sends what fell due meanwhile, so the play
            // keeps to its speed without a pass per chunk.
            const double step = double(currentMs_ - sentMs) / playRatio_.load();
            // Chunks at 100 and 103 ms at a ratio of 2 give a step of 1.5: the pass ends with a
            // wait of 1 ms, and 0.5 is carried over. At a ratio of 4 the step is 0.75, and the
            // next chunk goes out in the same pass.
            owedMs_ += step;
            // A pause in the recording as long as a report's spacing ends
            // the pass even when it is already due, so that its position is
            // shown.
            if (owedMs_ >= 1.0 || step >= double(kMsChangedIntervalMs)) {
                // After a long step owedMs_ can still be negative when the play is far behind. The
                // wait is then 0 and the debt stays for the next passes.
                const double wait = std::max(0.0, std::floor(owedMs_));
                // The timer takes an int, so a longer wait is capped at the largest one.
                interval = wait >= double(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                           : int(wait);
                owedMs_ -= wait;
                beforeLongWait = step >= double(kMsChangedIntervalMs) || wait >= double(kMsChangedIntervalMs);
                break;
            }
            // Many chunks can be due at once, by equal times or after a delay. The limit keeps
            // them from being read and sent in a single pass; the last chunk may go beyond it.
            if (sentBytes >= kMaxPassBytes) {
                interval = 0; // the next pass first looks at the pipeline
                break;
            }
        }
    }
    // Done without the lock, as are the signals below, so that slots can call the getters that
    // take it. Empty chunks feed nothing but still move the position.
    for (const Sent& s : sent) {
        if (!s.chunk.isEmpty() && ProtocolFrameExtraction::me)
            ProtocolFrameExtraction::me->appendNewData(s.chunk);
    }
    if (interval >= 0) {
        playClock_->setInterval(interval);
        playClock_->start();
        // The planned wait and the moment it began belong together; the next pass compares them to
        // find its delay.
        lastWaitMs_ = interval;
        sincePass_.start();
    }
    // One report a pass at most, and while the passes follow each other
    // closely, one every kMsChangedIntervalMs; the first pass after a play
    // or a jump also shows where it began when it sent more than one time.
    if (reportNextPass_ && !sent.isEmpty() && sent.first().ms != sent.last().ms)
        emit msChanged(sent.first().ms);
    if (!sent.isEmpty()) {
        unreportedMs_ = sent.last().ms;
        hasUnreportedMs_ = true;
    }
    if (finished || reportNextPass_ || !lastReport_.isValid() || lastReport_.elapsed() >= kMsChangedIntervalMs
        || beforeLongWait)
        reportPosition();
    if (finished) {
        // Told once every frame of the file has been decoded.
        endPending_ = true;
        // Comes after the report of the last position, so listeners get that before
        // replayFinished.
        waitForPipeline();
    }
}

// Moves to the chunk at ms or, if there is none, to the last one before it. A time before the
// first chunk gives the first, one after the last gives the last. While paused only the position
// changes, and no signal is sent.
void ReplayCharger::jumpTo(qlonglong ms)
{
    if (!inOwnThread()) {
        QMetaObject::invokeMethod(
            this, [this, ms] { jumpTo(ms); }, Qt::QueuedConnection);
        return;
    }
    {
        QMutexLocker locker(&mutex_);
        if (!scratch_)
            return;
        const qint64 n = header_.frameCount;
        const qint64 d = header_.durationMs;
        // First guess by proportion; a recording without duration has all
        // its chunks at 0 and starts the walk at the first.
        qint64 g = 0;
        if (d > 0 && ms > 0) {
            const qint64 target = qMin<qint64>(ms, d);
            qint64 product = 0;
            // The product of time and count may exceed 64 bits; the guess is then made in floating
            // point, which is exact enough since the walk corrects it.
            if (__builtin_mul_overflow(target, n, &product))
                g = qint64(static_cast<long double>(target) * n / d);
            else
                g = product / d;
        }
        // A target equal to the duration gives n itself, one past the last chunk.
        if (g >= n)
            g = n - 1;

        qint64 below = -1; // last index seen earlier than the target
        qint64 above = -1; // last index seen later than the target
        qint64 result = g;
        // Walks one chunk at a time until the target is met or passed, which works because the
        // times never decrease. With chunks at 0, 10, 20 and 90 ms and a target of 50, the guess
        // is 50 * 4 / 90 = 2; 20 is too early, 90 too late, so chunk 2 is taken.
        for (;;) {
            const qint64 t = timeOf(g);
            if (t == ms) {
                result = g;
                break;
            }
            if (t > ms) {
                above = g;
                if (below >= 0) {
                    result = below;
                    break;
                }
                if (g == 0) {
                    result = 0;
                    break;
                }
                --g;
            } else {
                below = g;
                if (above >= 0) {
                    result = below;
                    break;
                }
                if (g + 1 >= n) {
                    result = n - 1;
                    break;
                }
                ++g;
            }
        }
        // Also needed when the guess was right at once, because timeOf has moved the index.
        positionAt(result);
    }
    // The first chunk after the jump reports its time at once.
    reportNextPass_ = true;
    endPending_ = false;
    // Delay built up at the old place must not speed up the play at the new one.
    owedMs_ = 0;
    lastWaitMs_ = -1;
    // A running timer still holds the wait for the old place, so the new chunk is sent now. During
    // a wait for the pipeline, handleDrained starts the pass.
    if (playing_.load() && !waitingForPipeline_) {
        playClock_->stop();
        readData();
    }
}

// A ratio outside the limits, or NaN, is ignored and the old one stays. The new one counts from
// the next step worked out, so a wait already running is not shortened: at 2, a step of 10 ms
// becomes 5.
void ReplayCharger::setPlayRatio(double ratio)
{
    if (ratio >= kMinRatio && ratio <= kMaxRatio)
        playRatio_.store(ratio);
}

// Rewinds to the first chunk and stops the play, with the file left open.
void ReplayCharger::initPlayParameter()
{
    {
        QMutexLocker locker(&mutex_);
        if (scratch_)
            positionAt(0);
    }
    stopClock();
}

// Closes the file. The files are taken out under the lock, so a pass either finishes its reading
// first or finds none; only then is the clock stopped and the folder removed. Header, tags, name
// and error text stay readable.
bool ReplayCharger::finishReplay()
{
    std::unique_ptr<Scratch> old;
    {
        QMutexLocker locker(&mutex_);
        old = std::move(scratch_);
        currentIndex_ = currentMs_ = currentDataOffset_ = 0;
    }
    stopClock();
    retire(std::move(old));
    return true;
}

// Returns a copy made under the lock, as the getters below do, because startReplay may be changing
// the value in another thread.
QString ReplayCharger::currentBaseFileName() const
{
    QMutexLocker locker(&mutex_);
    return currentBaseFileName_;
}

RecordingFileHeader ReplayCharger::header() const
{
    QMutexLocker locker(&mutex_);
    return header_;
}

QList<ReplayCharger::Tag> ReplayCharger::tags() const
{
    QMutexLocker locker(&mutex_);
    return tags_;
}

QString ReplayCharger::errorString() const
{
    QMutexLocker locker(&mutex_);
    return errorString_;
}

bool ReplayCharger::hasFile() const
{
    QMutexLocker locker(&mutex_);
    return scratch_ != nullptr;
}

// The chunk to be sent next, not the last one sent: 3 after the first three chunks, and 0 again
// after the end.
qint64 ReplayCharger::currentIndex() const
{
    QMutexLocker locker(&mutex_);
    return currentIndex_;
}

// The time of the chunk to be sent next, so it can be ahead of msChanged, which tells times
// already sent.
qint64 ReplayCharger::currentMs() const
{
    QMutexLocker locker(&mutex_);
    return currentMs_;
}

// Stays true while the play waits for the pipeline, and is already false when replayFinished is
// emitted.
bool ReplayCharger::isPlaying() const
{
    return playing_.load();
}

// The wait last set, in milliseconds; it keeps that value after the play has stopped.
int ReplayCharger::playInterval() const
{
    return playClock_->interval();
}
