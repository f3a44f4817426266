#include "device_link/recording/recordingcharger.h"

#include "ModelView/View/currentmodelmanager.h"
#include "common/zlog.h"
#include "common/zpathlocal.h"
#include "device_link/recording/chunkchain.h"
#include "device_link/recording/chunkjournal.h"
#include "device_link/recording/newfile.h"
#include "device_link/recording/restfile.h"
#include "device_link/recording/saveprogress.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QtEndian>

#include <deque>
#include <limits>
#include <memory>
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

} // namespace

RecordingCharger::RecordingCharger(QObject* parent)
    : QObject(parent)
    , run_(std::make_unique<UnsavedRun>())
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
    // The salt marks the journal's records as this run's: the description
    // holds it before a record does, the journal's head tells it and the
    // layout.
    salt_ = QRandomGenerator::global()->generate();
    dataBytes_ = 0;
    if (!run_->setList(QLatin1String(kSaltKey), {QString::number(salt_, 16).rightJustified(8, QLatin1Char('0'))})) {
        zCritical().noquote() << "recording failed, the folder of the recording cannot be written:"
                              << run_->errorString();
        errorString_ = run_->errorString();
        closeRun();
        run_->remove();
        return false;
    }
    if (!fileData_->create(run_->filePath(QLatin1String(kDataName))) || !fileData_->append(ChunkJournal::head(salt_))) {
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
    // Each record checks itself: its number, time and bytes.
    const bool written = fileData_->append(ChunkJournal::record(salt_, header_.frameCount, t, chunk));
    ++header_.frameCount;
    header_.durationMs = t;
    dataBytes_ += RecordingFileHeader::kLengthPrefixSize + chunk.size();
    if (written)
        return;
    state_ = State::Stopped;
    stoppedAt_ = QTime::currentTime();
    errorString_ = fileData_->errorString();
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

QString RecordingCharger::writeFile(const QString& staged, RecordingFileHeader header, qint64 indexBytes,
                                    const Section& index, qint64 dataBytes, const Section& data,
                                    const JournalFile::Progress& progress, const std::function<void()>& written)
{
    // Made new: a file an earlier save left under the name may be linked to
    // a saved one, which must stay as it is.
    QFile file(staged);
    const auto failure = [&file, &staged] {
        const QString text = JournalFile::fileWriteFailureText(staged, file.errorString(), file.error());
        file.close();
        QFile::remove(staged);
        return text;
    };
    // Written in whole blocks: a failure tells the system's reason.
    if (!NewFile::makeAnew(&file, QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        zCritical().noquote() << "finish recording failed,can't open file" << staged << file.errorString();
        return failure();
    }

    const QByteArray placeholder(RecordingFileHeader::kSize, '\0');
    if (!JournalFile::writeWhole(file, placeholder)) {
        zDebug() << "file.write(reinterpret_cast<char *>(&header_),sizeof(header_)) != sizeof(header_)";
        return failure();
    }

    const qint64 total = indexBytes + dataBytes;
    header.frameIndexOffset = file.pos();
    header.frameIndexSize = indexBytes;
    const auto indexCopied = [&progress, total](qint64 done, qint64) {
        if (progress)
            progress(done, total);
    };
    if (!index(file, indexCopied) || file.pos() != header.frameIndexOffset + indexBytes) {
        zCritical().noquote() << "the frame index could not be written to the recording file:" << file.errorString();
        return failure();
    }

    header.dataOffset = file.pos();
    header.dataSize = dataBytes;
    const auto dataCopied = [&progress, indexBytes, total](qint64 done, qint64) {
        if (progress)
            progress(indexBytes + done, total);
    };
    if (!data(file, dataCopied) || file.pos() != header.dataOffset + dataBytes) {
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
    if (!file.seek(0) || !JournalFile::writeWhole(file, header.toBytes())) {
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

QString RecordingCharger::saveRun(UnsavedRun& run, UnsavedRun::Publication* publication,
                                  const RecordingFileHeader& header, qint64 indexBytes, const Section& index,
                                  qint64 dataBytes, const Section& data, const JournalFile::Progress& progress)
{
    publication->staged = run.stagingPath();
    SaveProgress steps(progress, {kCopyShare, kSyncShare, kPublishShare});
    QString error = writeFile(publication->staged, header, indexBytes, index, dataBytes, data, steps.of(0),
                              [&steps] { steps.step(0, 1, 1); });
    if (!error.isEmpty())
        return error;
    steps.step(1, 1, 1);
    if (!run.publish(publication, &error, steps.of(2))) {
        zCritical().noquote() << "finish recording failed, can't save file" << publication->target << error;
        QFile::remove(publication->staged);
        return error;
    }
    steps.finish();
    return QString();
}

bool RecordingCharger::finishRecording(const JournalFile::Progress& progress)
{
    emit recordingStatusChanged(false);
    savedFileName_.clear();
    notes_.clear();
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
    SaveProgress steps(progress, {kRunShare, kRemoveShare});
    // The file is made of the journal's records, read as at a recovery:
    // one way from a journal to a recording file.
    QString error;
    QString target;
    qint64 chunks = 0;
    QStringList notes;
    if (!saveJournal(*run_, fileData_.get(), &target, &chunks, &error, &notes, steps.of(0)))
        return fail(error);
    if (!notes.isEmpty())
        zWarning().noquote() << "the journal of the recording was damaged:" << notes.join(QLatin1Char(' '));
    notes_ = notes;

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
    std::swap(fileData_, taken->fileData_);
    taken->header_ = header_;
    taken->salt_ = salt_;
    taken->dataBytes_ = dataBytes_;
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
    return RecordingFileHeader::kSize + header_.frameCount * RecordingFileHeader::kIndexRecordSize + dataBytes_;
}

QString RecordingCharger::keepUnsavedRecording()
{
    if (state_ == State::Idle)
        return QString();
    const QString folder = run_->path();
    // What did not fit goes to the journal now if it can; else it is lost
    // with the process.
    qint64 pendingBytes = 0;
    if (!fileData_->writePending())
        pendingBytes = fileData_->pending().size();
    if (pendingBytes > 0)
        zCritical().noquote() << pendingBytes << "recorded bytes did not fit on the disk and are lost";
    closeRun();
    run_->release();
    state_ = State::Idle;
    return folder;
}

namespace {

// Of a run's chunks, the record kept in a work file: the place of its
// record in the data journal, the bytes there and the time the index tells
// (-1 when it tells none).
constexpr qint64 kChunkRecordSize = 24;
// Times compared with each one told, to see that it runs in order.
constexpr int kTimesCompared = 8;

QByteArray chunkRecord(const ChunkChain::Chunk& chunk)
{
    QByteArray bytes(int(kChunkRecordSize), Qt::Uninitialized);
    qToLittleEndian<qint64>(chunk.offset, bytes.data());
    qToLittleEndian<qint64>(chunk.size, bytes.data() + 8);
    qToLittleEndian<qint64>(chunk.ms, bytes.data() + 16);
    return bytes;
}

// Reads the chunk records of a work file one after the other.
class ChunkRecords
{
public:
    bool open(const QString& fileName)
    {
        file_.setFileName(fileName);
        return file_.open(QIODevice::ReadOnly);
    }
    QString errorString() const { return file_.errorString(); }
    bool next(ChunkChain::Chunk* chunk)
    {
        char bytes[kChunkRecordSize];
        if (file_.read(bytes, kChunkRecordSize) != kChunkRecordSize)
            return false;
        chunk->offset = qFromLittleEndian<qint64>(bytes);
        chunk->size = qFromLittleEndian<qint64>(bytes + 8);
        chunk->ms = qFromLittleEndian<qint64>(bytes + 16);
        return true;
    }

private:
    QFile file_;
};

} // namespace

// A recording's journal saved step by step: opened, its chunks found into a
// work file with the frame index, and the bytes that are none into a rest
// file, the recording file written and put in its place. A journal of this
// version checks each of its records (ChunkJournal); one that an earlier
// version left (no head, an index beside it, or where that is lost the
// chain of its records) is walked by its chain (ChunkChain), its times
// taken where they run in order and estimated where not. A save that
// cannot finish leaves the run as it found it.
class RecordingCharger::Abandoned
{
    Q_DECLARE_TR_FUNCTIONS(RecordingCharger)
public:
    // live: the journal of a recording of this process (else the run's is
    // opened).
    Abandoned(UnsavedRun& run, QString* error, const JournalFile::Progress& progress, JournalFile* live = nullptr)
        : run_(run)
        , error_(error)
        , progress_(progress)
        , live_(live)
        , rest_(run)
    {
    }
    // A save that did not finish leaves none of its work files (the next
    // start makes them anew); the journal stays as it is.
    ~Abandoned()
    {
        if (saved_)
            return;
        index_.close();
        QFile::remove(workFile("chunks.part"));
        QFile::remove(workFile("index.rebuilt"));
        rest_.discard();
    }

    enum class Opened { Ok, NoData, Failed };
    Opened open();
    // Of a journal without a head or a record of this version: opens it as
    // one of the earlier layout (chain_) where that layout shows.
    Opened openEarlier();
    bool findChunks();
    bool isEmpty() const { return count_ == 0 && rest_.isEmpty(); }
    bool timeChunks();
    bool save(QString* savedFile, qint64* chunks, QStringList* notes);

private:
    bool unreadable(const QString& fileName, const QString& reason);
    bool cannotWrite(const QFileDevice& file);
    // Writes the estimated times of chunks from first to end (not
    // including) into the frame index, spaced evenly between msBefore (of
    // the chunk before first) and msAfter (of the chunk end).
    bool estimate(qint64 first, qint64 end, qint64 msBefore, qint64 msAfter);
    // The data section: the chunks' records copied from the data journal
    // (the length of the last one cut short told as what is there).
    bool writeData(QFileDevice& file, const JournalFile::Progress& progress);
    // Of a journal of this version: its records read (ChunkJournal), and
    // the data section made of their chunks.
    bool readRecords();
    bool writeRecords(QFileDevice& file, const JournalFile::Progress& progress);
    QStringList notes() const;
    QString workFile(const char* name) const { return run_.filePath(QLatin1String(name)); }

    UnsavedRun& run_;
    QString* error_;
    const JournalFile::Progress& progress_;
    std::unique_ptr<SaveProgress> steps_;
    QString dataName_;
    QString indexName_;
    JournalFile* live_;
    std::unique_ptr<ChunkChain> chain_;     // a journal of the earlier layout
    std::unique_ptr<ChunkJournal> records_; // one of this version
    JournalFile data_;
    JournalFile* journal_ = &data_; // the data journal read
    RestFile rest_;
    qint64 wallEnd_ = -1;
    qint64 count_ = 0;
    qint64 dataBytes_ = 0;
    qint64 estimated_ = 0;
    qint64 durationMs_ = 0;
    ChunkChain::Chunk last_{};
    QFile index_;
    bool saved_ = false;
};

bool RecordingCharger::Abandoned::unreadable(const QString& fileName, const QString& reason)
{
    *error_ = JournalFile::readFailureText(fileName, reason);
    zCritical().noquote() << "an interrupted recording cannot be read:" << fileName << reason;
    return false;
}

bool RecordingCharger::Abandoned::cannotWrite(const QFileDevice& file)
{
    *error_ = JournalFile::fileWriteFailureText(file.fileName(), file.errorString(), file.error());
    return false;
}

RecordingCharger::Abandoned::Opened RecordingCharger::Abandoned::open()
{
    dataName_ = run_.filePath(QLatin1String(kDataName));
    indexName_ = run_.filePath(QLatin1String(kIndexName));
    if (!live_ && !data_.openExisting(dataName_)) {
        if (JournalFile::isMissing(dataName_))
            return Opened::NoData;
        unreadable(dataName_, data_.errorString());
        return Opened::Failed;
    }
    if (live_)
        journal_ = live_;
    // A journal of this version starts with its head; where that is
    // damaged, its records that check tell it. A journal with neither is
    // of the earlier layout only where what that layout left shows it
    // (openEarlier); else it is one of this version that holds no whole
    // record.
    if (!live_ && !ChunkJournal::hasHead(*journal_) && !ChunkJournal::holdsRecord(*journal_)) {
        const Opened earlier = openEarlier();
        if (chain_ || earlier != Opened::Ok)
            return earlier;
    }
    // The salt of the run's records, as its description tells it.
    std::optional<quint32> salt;
    const QStringList salts = run_.list(QLatin1String(kSaltKey));
    bool described = false;
    const quint32 value = salts.size() == 1 ? salts.first().toUInt(&described, 16) : 0;
    if (described)
        salt = value;
    records_ = std::make_unique<ChunkJournal>(*journal_, run_.path(), salt);
    const double dataSize = double(journal_->size());
    steps_ = std::make_unique<SaveProgress>(progress_, std::vector<double>{dataSize, 0, dataSize});
    return Opened::Ok;
}

RecordingCharger::Abandoned::Opened RecordingCharger::Abandoned::openEarlier()
{
    data_.close();
    // The end of the recording as the clock on the wall saw it: bounds the
    // times of the index and spaces the chunks after its last good record.
    const QDateTime start = run_.startTime();
    const QDateTime lastChange = QFileInfo(dataName_).lastModified();
    wallEnd_ = start.isValid() && lastChange.isValid() ? qMax<qint64>(0, start.msecsTo(lastChange)) : -1;
    const qint64 latest = wallEnd_ >= 0 ? wallEnd_ + 24 * 3600 * 1000LL : std::numeric_limits<qint64>::max() / 2;
    // Without its data journal a run holds no recorded byte; a journal
    // that is there but cannot be opened keeps the run for a later start.
    auto chain = std::make_unique<ChunkChain>(latest);
    switch (chain->open(dataName_, indexName_)) {
    case ChunkChain::Opened::NoData:
        return Opened::NoData;
    case ChunkChain::Opened::DataUnreadable:
        unreadable(dataName_, chain->errorString());
        return Opened::Failed;
    case ChunkChain::Opened::IndexUnreadable:
        unreadable(indexName_, chain->errorString());
        return Opened::Failed;
    case ChunkChain::Opened::Ok:
        break;
    }
    if (!data_.openExisting(dataName_)) {
        unreadable(dataName_, data_.errorString());
        return Opened::Failed;
    }
    // The earlier layout left its index beside the data journal from the
    // start of a recording on (this version writes none); where the index
    // is lost, the data journal's own chain of records tells it.
    if (JournalFile::isMissing(indexName_) && !chain->showsLayout())
        return Opened::Ok;
    chain_ = std::move(chain);
    // The shares of the steps: the walk reads the data journal, the times
    // about as much as the index, the save both again.
    const double dataSize = double(chain_->dataSize());
    const double indexSize = double(chain_->indexSize());
    steps_ = std::make_unique<SaveProgress>(progress_, std::vector<double>{dataSize, indexSize, dataSize + indexSize});
    return Opened::Ok;
}

bool RecordingCharger::Abandoned::readRecords()
{
    // Both written in whole blocks: a failure tells the system's reason.
    QFile chunks(workFile("chunks.part"));
    index_.setFileName(workFile("index.rebuilt"));
    if (!NewFile::makeAnew(&chunks, QIODevice::WriteOnly | QIODevice::Unbuffered))
        return cannotWrite(chunks);
    if (!NewFile::makeAnew(&index_, QIODevice::ReadWrite | QIODevice::Unbuffered))
        return cannotWrite(index_);
    // The chunks' places in the journal, and the frame index as the
    // recording file holds it: each chunk's own time, its place there.
    QByteArray places;
    QByteArray times;
    places.reserve(int(JournalFile::kCopyBlockSize + kChunkRecordSize));
    times.reserve(int(JournalFile::kCopyBlockSize));
    // A failure is told as it happens: the reading's own work files, gone
    // when it ends, may have filled the disk.
    bool written = true;
    const auto flush = [&]() {
        written = (JournalFile::writeWhole(chunks, places) || cannotWrite(chunks))
            && (JournalFile::writeWhole(index_, times) || cannotWrite(index_));
        places.resize(0); // (their room is kept)
        times.resize(0);
        return written;
    };
    const qint64 size = journal_->size();
    const bool read = records_->read(
        [&](const ChunkJournal::Chunk& chunk) {
            char record[kChunkRecordSize];
            qToLittleEndian<qint64>(chunk.offset, record);
            qToLittleEndian<qint64>(chunk.null ? -1 : chunk.size, record + 8);
            qToLittleEndian<qint64>(chunk.ms, record + 16);
            places.append(record, int(kChunkRecordSize));
            qToLittleEndian<qint64>(chunk.ms, record);
            qToLittleEndian<qint64>(dataBytes_, record + 8);
            times.append(record, int(RecordingFileHeader::kIndexRecordSize));
            dataBytes_ += RecordingFileHeader::kLengthPrefixSize + chunk.size;
            durationMs_ = chunk.ms;
            ++count_;
            return places.size() < JournalFile::kCopyBlockSize || flush();
        },
        [this](qint64 offset, qint64 bytes, ChunkJournal::Rest) { return rest_.add(*journal_, offset, bytes, error_); },
        [this, size](qint64 done) { steps_->step(0, done, size); });
    if (!written)
        return false;
    if (!read) {
        if (error_->isEmpty() && !records_->errorString().isEmpty())
            *error_ = records_->errorString();
        else if (error_->isEmpty())
            unreadable(journal_->fileName(), tr("it ended early"));
        return false;
    }
    if (!flush() || !rest_.finish(error_))
        return false;
    if (!rest_.isEmpty())
        zWarning().noquote() << rest_.size() << "bytes of the recording in" << run_.path() << "are no chunk of it:"
                             << records_->damagedPlaces() << "damaged place(s)," << records_->repeatedChunks()
                             << "chunk(s) held again";
    return true;
}

bool RecordingCharger::Abandoned::writeRecords(QFileDevice& file, const JournalFile::Progress& progress)
{
    ChunkRecords chunks;
    if (!chunks.open(workFile("chunks.part")))
        return false;
    ChunkJournal::Window window(*journal_);
    QByteArray block;
    block.reserve(int(2 * JournalFile::kCopyBlockSize));
    qint64 done = 0;
    const auto flush = [&]() {
        if (!JournalFile::writeWhole(file, block))
            return false;
        done += block.size();
        block.resize(0); // (its room is kept)
        progress(done, dataBytes_);
        return true;
    };
    ChunkChain::Chunk chunk{};
    char prefix[RecordingFileHeader::kLengthPrefixSize];
    for (qint64 i = 0; i < count_; ++i) {
        if (!chunks.next(&chunk))
            return false;
        qToLittleEndian<quint32>(chunk.size < 0 ? RecordingFileHeader::kNullLength : quint32(chunk.size), prefix);
        block.append(prefix, int(RecordingFileHeader::kLengthPrefixSize));
        if (chunk.size > 0) {
            const char* bytes = window.at(chunk.offset, chunk.size);
            if (!bytes)
                return false;
            block.append(bytes, int(chunk.size));
        }
        if (block.size() >= JournalFile::kCopyBlockSize && !flush())
            return false;
    }
    return flush();
}

bool RecordingCharger::Abandoned::findChunks()
{
    if (records_)
        return readRecords();
    QFile chunks(workFile("chunks.part"));
    if (!NewFile::makeAnew(&chunks, QIODevice::WriteOnly | QIODevice::Unbuffered))
        return cannotWrite(chunks);
    QByteArray records;
    const auto flush = [&chunks, &records]() {
        const bool written = JournalFile::writeWhole(chunks, records);
        records.clear();
        return written;
    };
    bool written = true;
    const qint64 dataSize = chain_->dataSize();
    const bool walked = chain_->walk(
        [&](const ChunkChain::Chunk& chunk) {
            records += chunkRecord(chunk);
            last_ = chunk;
            ++count_;
            dataBytes_ += chunk.size;
            if (records.size() >= JournalFile::kCopyBlockSize)
                written = flush();
            return written;
        },
        [this](qint64 offset, qint64 bytes) { return rest_.add(data_, offset, bytes, error_); },
        [this, dataSize](qint64 walked) { steps_->step(0, walked, dataSize); });
    if (written)
        written = flush() && chunks.flush();
    if (!written)
        return cannotWrite(chunks);
    if (!walked) {
        if (error_->isEmpty())
            unreadable(chain_->indexFailed() ? indexName_ : dataName_, chain_->errorString());
        return false;
    }
    if (!rest_.finish(error_))
        return false;
    if (!rest_.isEmpty())
        zWarning().noquote() << rest_.size() << "bytes of the interrupted recording in" << run_.path() << "in"
                             << chain_->damagedPlaces() << "place(s) cannot be read as chunks";
    return true;
}

bool RecordingCharger::Abandoned::timeChunks()
{
    // A journal of this version tells each chunk's time itself.
    if (records_ || count_ == 0)
        return true;
    // Each chunk's time as the index tells it, where it runs in order with
    // the times kept before and the next ones told (a damaged or misplaced
    // time costs its own chunk only, not every chunk after it); the others
    // are spaced evenly between the neighbouring kept ones (after the last,
    // up to the data journal's last change).
    ChunkRecords chunks;
    ChunkRecords ahead;
    if (!chunks.open(workFile("chunks.part")) || !ahead.open(workFile("chunks.part")))
        return unreadable(workFile("chunks.part"), chunks.errorString());
    index_.setFileName(workFile("index.rebuilt"));
    if (!NewFile::makeAnew(&index_, QIODevice::ReadWrite))
        return cannotWrite(index_);
    std::deque<std::pair<qint64, qint64>> told; // the next times told: chunk, ms
    qint64 aheadAt = 0;
    qint64 kept = -1;     // the last time kept
    qint64 runFirst = -1; // the first chunk of the times to estimate
    qint64 place = 0;
    ChunkChain::Chunk chunk{};
    ChunkChain::Chunk next{};
    for (qint64 i = 0; i < count_; ++i) {
        if (!chunks.next(&chunk))
            return unreadable(workFile("chunks.part"), tr("it ended early"));
        while (!told.empty() && told.front().first <= i)
            told.pop_front();
        while (int(told.size()) < kTimesCompared && aheadAt < count_) {
            if (!ahead.next(&next))
                return unreadable(workFile("chunks.part"), tr("it ended early"));
            if (aheadAt > i && next.ms >= 0)
                told.emplace_back(aheadAt, next.ms);
            ++aheadAt;
        }
        const qint64 floor = qMax<qint64>(kept, 0);
        bool inOrder = chunk.ms >= floor;
        for (const auto& later : told) {
            if (later.second >= floor && later.second < chunk.ms)
                inOrder = false;
        }
        if (inOrder) {
            if (runFirst >= 0 && !estimate(runFirst, i, kept, chunk.ms))
                return false;
            runFirst = -1;
            kept = chunk.ms;
        } else if (runFirst < 0) {
            runFirst = i;
        }
        if (!JournalFile::writeWhole(index_, indexRecord(inOrder ? chunk.ms : -1, place)))
            return cannotWrite(index_);
        place += chunk.size;
        steps_->step(1, i, count_);
    }
    if (runFirst >= 0 && !estimate(runFirst, count_, kept, qMax(qMax<qint64>(kept, 0), wallEnd_)))
        return false;
    char last[RecordingFileHeader::kIndexRecordSize];
    if (!index_.flush() || !index_.seek((count_ - 1) * RecordingFileHeader::kIndexRecordSize)
        || index_.read(last, RecordingFileHeader::kIndexRecordSize) != RecordingFileHeader::kIndexRecordSize)
        return cannotWrite(index_);
    durationMs_ = qFromLittleEndian<qint64>(last);
    return true;
}

bool RecordingCharger::Abandoned::estimate(qint64 first, qint64 end, qint64 msBefore, qint64 msAfter)
{
    // Evenly between the chunk before and the one after (at the end: the
    // last chunk itself), in chunks.
    const qint64 before = first > 0 ? first - 1 : 0;
    const qint64 from = first > 0 ? msBefore : 0;
    const qint64 after = end < count_ ? end : count_ - 1;
    const qint64 span = after - before;
    const qint64 resume = index_.pos();
    constexpr qint64 kBlockRecords = JournalFile::kCopyBlockSize / RecordingFileHeader::kIndexRecordSize;
    for (qint64 k = first; k < end; k += kBlockRecords) {
        const qint64 records = qMin(kBlockRecords, end - k);
        const qint64 at = k * RecordingFileHeader::kIndexRecordSize;
        if (!index_.seek(at))
            return cannotWrite(index_);
        QByteArray block = index_.read(records * RecordingFileHeader::kIndexRecordSize);
        if (block.size() != records * RecordingFileHeader::kIndexRecordSize)
            return cannotWrite(index_);
        for (qint64 r = 0; r < records; ++r) {
            const qint64 chunk = k + r;
            const qint64 ms = span <= 0 ? msAfter
                                        : from + qint64(double(msAfter - from) * double(chunk - before) / double(span));
            qToLittleEndian<qint64>(ms, block.data() + r * RecordingFileHeader::kIndexRecordSize);
        }
        if (!index_.seek(at) || !JournalFile::writeWhole(index_, block))
            return cannotWrite(index_);
    }
    estimated_ += end - first;
    return index_.seek(resume) || cannotWrite(index_);
}

bool RecordingCharger::Abandoned::writeData(QFileDevice& file, const JournalFile::Progress& progress)
{
    ChunkRecords chunks;
    if (!chunks.open(workFile("chunks.part")))
        return false;
    qint64 done = 0;
    const auto copy = [&](qint64 from, qint64 bytes) {
        for (qint64 at = from; at < from + bytes; at += JournalFile::kCopyBlockSize) {
            const qint64 wanted = qMin(JournalFile::kCopyBlockSize, from + bytes - at);
            const QByteArray block = data_.read(at, wanted);
            if (block.size() != wanted || !JournalFile::writeWhole(file, block))
                return false;
            done += wanted;
            progress(done, dataBytes_);
        }
        return true;
    };
    // Chunks that follow each other in the journal are copied as one.
    qint64 from = 0;
    qint64 to = 0;
    ChunkChain::Chunk chunk{};
    for (qint64 i = 0; i < count_; ++i) {
        if (!chunks.next(&chunk))
            return false;
        const bool cut = i + 1 == count_ && chain_->lastChunkCut();
        if (chunk.offset != to || cut) {
            if (!copy(from, to - from))
                return false;
            from = chunk.offset;
            to = chunk.offset;
        }
        if (cut) {
            QByteArray prefix(int(RecordingFileHeader::kLengthPrefixSize), Qt::Uninitialized);
            qToLittleEndian<quint32>(quint32(chunk.size - RecordingFileHeader::kLengthPrefixSize), prefix.data());
            if (!JournalFile::writeWhole(file, prefix))
                return false;
            done += prefix.size();
            from = to = chunk.offset + chunk.size;
            if (!copy(chunk.offset + RecordingFileHeader::kLengthPrefixSize,
                      chunk.size - RecordingFileHeader::kLengthPrefixSize))
                return false;
            continue;
        }
        to = chunk.offset + chunk.size;
    }
    return copy(from, to - from);
}

bool RecordingCharger::Abandoned::save(QString* savedFile, qint64* chunks, QStringList* notes)
{
    UnsavedRun::Publication publication;
    publication.target = run_.targetPath();
    publication.count = count_;
    publication.notes = this->notes();
    if (count_ > 0) {
        RecordingFileHeader header;
        header.frameCount = count_;
        header.durationMs = durationMs_;
        const qint64 indexBytes = count_ * RecordingFileHeader::kIndexRecordSize;
        publication.rest = rest_.isEmpty() ? QString() : rest_.path();
        const Section index = [this, indexBytes](QFileDevice& file, const JournalFile::Progress& progress) {
            if (!index_.seek(0))
                return false;
            for (qint64 done = 0; done < indexBytes;) {
                const QByteArray block = index_.read(qMin(JournalFile::kCopyBlockSize, indexBytes - done));
                if (block.isEmpty() || !JournalFile::writeWhole(file, block))
                    return false;
                done += block.size();
                progress(done, indexBytes);
            }
            return true;
        };
        const Section data = [this](QFileDevice& file, const JournalFile::Progress& progress) {
            return records_ ? writeRecords(file, progress) : writeData(file, progress);
        };
        *error_ = saveRun(run_, &publication, header, indexBytes, index, dataBytes_, data, steps_->of(2));
        if (!error_->isEmpty())
            return false; // the run stays whole and is saved again, with its rest, later
        *savedFile = publication.target;
        *chunks = count_;
    } else {
        // Nothing but unreadable data: the run is saved as that file.
        publication.staged = rest_.path();
        publication.target = RestFile::nameBeside(publication.target);
        if (!run_.publish(&publication, error_))
            return false;
        publication.restFile = publication.target;
    }
    index_.close();
    QFile::remove(index_.fileName());
    QFile::remove(workFile("chunks.part"));
    saved_ = true;
    if (notes) {
        *notes << publication.notes;
        if (!publication.restFile.isEmpty())
            *notes << RestFile::note(UnsavedRun::Kind::Recording, rest_.size(), publication.restFile);
    }
    return true;
}

QStringList RecordingCharger::Abandoned::notes() const
{
    QStringList notes;
    const qint64 damaged = records_ ? records_->damagedPlaces() : chain_->damagedPlaces();
    const qint64 zeroed = records_ ? records_->zeroedPlaces() : chain_->zeroedPlaces();
    const qint64 repeated = records_ ? records_->repeatedChunks() : chain_->repeatedChunks();
    const qint64 missing = records_ ? records_->missingChunks() : 0;
    if (damaged > 0) {
        notes << tr("Its recorded data was damaged in %1 place(s).", nullptr, JournalFile::pluralOf(damaged))
                     .arg(JournalFile::countText(damaged));
        if (zeroed > 0)
            notes << tr("%1 of them held zeros, as a power loss leaves where data never reached the disk.", nullptr,
                        JournalFile::pluralOf(zeroed))
                         .arg(JournalFile::countText(zeroed));
    }
    if (missing > 0)
        notes << tr("%1 of its chunks are missing: their sequence numbers are skipped in its data.", nullptr,
                    JournalFile::pluralOf(missing))
                     .arg(JournalFile::countText(missing));
    if (repeated > 0)
        notes << tr("%1 chunk(s) that its data held a second time are left out.", nullptr,
                    JournalFile::pluralOf(repeated))
                     .arg(JournalFile::countText(repeated));
    if (estimated_ > 0)
        notes << tr("The times of %1 of its chunks could not be read from its index and are estimated.", nullptr,
                    JournalFile::pluralOf(estimated_))
                     .arg(JournalFile::countText(estimated_));
    if (chain_ && chain_->lastChunkCut() && count_ > 0) {
        const qint64 kept = last_.size - RecordingFileHeader::kLengthPrefixSize;
        notes << tr("Its last chunk was cut short; its %1 byte(s) are kept.", nullptr, JournalFile::pluralOf(kept))
                     .arg(JournalFile::countText(kept));
    }
    return notes;
}

bool RecordingCharger::saveJournal(UnsavedRun& run, JournalFile* live, QString* savedFile, qint64* chunks,
                                   QString* error, QStringList* notes, const JournalFile::Progress& progress)
{
    savedFile->clear();
    *chunks = 0;
    error->clear();
    Abandoned recording(run, error, progress, live);
    switch (recording.open()) {
    case Abandoned::Opened::NoData:
        return true;
    case Abandoned::Opened::Failed:
        return false;
    case Abandoned::Opened::Ok:
        break;
    }
    if (!recording.findChunks())
        return false;
    if (recording.isEmpty())
        return true;
    return recording.timeChunks() && recording.save(savedFile, chunks, notes);
}

bool RecordingCharger::saveAbandoned(UnsavedRun& run, QString* savedFile, qint64* chunks, QString* error,
                                     QStringList* notes, const JournalFile::Progress& progress)
{
    return saveJournal(run, nullptr, savedFile, chunks, error, notes, progress);
}
