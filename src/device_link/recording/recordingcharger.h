#pragma once

#include "device_link/recording/journalfile.h"
#include "device_link/recording/recordingfileheader.h"
#include "device_link/recording/unsavedrun.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTime>

#include <memory>

class QFileDevice;

// Records the raw serial stream, chunk by chunk as the port delivers it, with
// each chunk's arrival time. While recording, each chunk goes at once into
// the data journal of the run's folder (UnsavedRun) as a record that checks
// itself (ChunkJournal: its sequence number, time, bytes and a CRC), so that
// a crash or a kill leaves all but the last moments there, and the next
// start saves them. Finishing reads the journal as that start would, and writes the
// recording file "<recording_data>/<protocol>_<yyyyMMdd_HHmmss>.dat" in one
// pass (header, frame index, data) and atomically, so that no half-written
// file is ever left under that name.
//
// A write that fails while recording (a full disk) stops the recording at
// once: recordingStopped tells why, no further chunk is taken, and every
// chunk taken before is kept (the part that did not fit in memory) for the
// finish.
//
// The object belongs to the record/replay thread, but all its work runs in the
// GUI thread: start and finish are called directly, and the port's dataArrived
// is connected directly to appendData while a recording runs.
class RecordingCharger : public QObject
{
    Q_OBJECT
public:
    explicit RecordingCharger(QObject* parent = nullptr);
    // A recording that was not saved stays for the next start.
    ~RecordingCharger() override;

    // Begins a recording: clock restarted, header zeroed, the run's files
    // made, the file name fixed. False when they cannot be made (errorString
    // tells why). Unsaved data of an earlier recording is kept for the next
    // start (keepUnsavedRecording).
    bool startRecording();
    // Ends the recording and writes the file. True when it was saved, and
    // also when nothing was recorded (then no file is made). On failure the
    // recorded data is kept: calling it again retries, discardRecording drops
    // it, keepUnsavedRecording leaves it for the next start.
    bool finishRecording(const JournalFile::Progress& progress = {});
    // Hands the recording that is to be finished (running, stopped or
    // unsaved) over to a recorder of its own, which saves it with
    // finishRecording, in any thread, and keeps or discards it; this one is
    // idle at once, ready for the next recording. Null when there is none.
    std::unique_ptr<RecordingCharger> takeRecording();
    // Drops the data of a recording that could not be saved.
    void discardRecording();
    // Leaves a recording that could not be saved where the next start finds
    // and saves it; the folder that holds it (empty when there is none).
    QString keepUnsavedRecording();

    // Whether a saved recording opens the recording folder (not while the
    // program closes).
    void setOpensFolderAfterSaving(bool opens) { opensFolderAfterSaving_ = opens; }

    bool isRecording() const { return state_ == State::Recording || state_ == State::Stopped; }
    // A write failed while recording: the recording takes no more data and
    // waits to be finished.
    bool hasStopped() const { return state_ == State::Stopped; }
    // A finished recording whose file could not be written yet.
    bool hasUnsavedData() const { return state_ == State::Unsaved; }
    // The path the recording was to be saved under, fixed at the start.
    QString fileName() const { return fileName_; }
    // Where the last finish saved the file; empty when nothing was saved.
    QString savedFileName() const { return savedFileName_; }
    // What the user is to learn of the last finish besides where the file
    // went: what the reading of its journal set aside (damaged places,
    // chunks missing or held again) and the file beside it that keeps
    // those bytes, as a recovery at the next start tells them; empty when
    // the journal was whole.
    QStringList notes() const { return notes_; }
    // Why the last start, append or finish failed, for the user.
    QString errorString() const { return errorString_; }
    // When a failed write stopped the recording.
    QTime stoppedAt() const { return stoppedAt_; }
    const RecordingFileHeader& header() const { return header_; }
    // The folder of the running or unsaved recording.
    QString runFolder() const { return run_->path(); }
    // The size of the recording file to be written (header, index, data).
    qint64 fileSize() const;

    // Saves a recording that an earlier process left unsaved (its run is
    // locked by the caller) into the recording folder. Of a data journal of
    // this version, every record of the run's salt (kSaltKey) whose check
    // holds is a chunk, once, in the order of the sequence numbers, with its
    // own time (ChunkJournal); the bytes that are none (damaged, zeros,
    // records held again or of another run, a record cut by the end) are
    // kept in a file beside the recording, a journal with no
    // whole record as that file alone. A journal an earlier version left
    // (no head and no such record; an index beside it, or none left) is
    // walked by the chain of its records and checked against the index
    // (ChunkChain): every chunk it holds whole, a last one cut short as far
    // as it goes, its time where the index tells it in order, else spaced
    // evenly between the kept ones. True when it
    // was saved (savedFile set) or held no recorded byte (savedFile empty);
    // chunks tells how many were saved, notes (when given) what the user is
    // to know beyond that: what was damaged, missing, held again or
    // estimated, the rest file. False, with error naming the file and why,
    // when a journal is there but cannot be read: the run stays as it is.
    static bool saveAbandoned(UnsavedRun& run, QString* savedFile, qint64* chunks, QString* error,
                              QStringList* notes = nullptr, const JournalFile::Progress& progress = {});

    // Names of the run's files: the data journal, and the index that
    // journals of an earlier version had beside it.
    static constexpr const char* kIndexName = "index";
    static constexpr const char* kDataName = "data";
    // The entry of the run's description that holds the salt of its
    // records (eight hex digits), written before the journal's head; runs
    // of an earlier version have none.
    static constexpr const char* kSaltKey = "salt";

public slots:
    // Appends one chunk with its arrival time. Ignored unless recording.
    void appendData(const QByteArray& chunk);

signals:
    void recordingStatusChanged(bool isRecording);
    // A write failed: the recording took its last chunk. reason is in words
    // for the user.
    void recordingStopped(const QString& reason);

private:
    class Abandoned;
    enum class State { Idle, Recording, Stopped, Unsaved };

    bool fail(const QString& reason);
    void closeRun();

    // A section of the recording file: writes its bytes at the file's end,
    // telling progress (done of them) after each block; false when a block
    // could not be read or written.
    using Section = std::function<bool(QFileDevice& file, const JournalFile::Progress& progress)>;
    // Saves the run of the journal live (of this process; else the run's
    // own journal is read) as saveAbandoned does.
    static bool saveJournal(UnsavedRun& run, JournalFile* live, QString* savedFile, qint64* chunks, QString* error,
                            QStringList* notes, const JournalFile::Progress& progress);
    // Writes the recording file staged (in the run folder): the frame index
    // of indexBytes, then the data section of dataBytes; header carries the
    // count and duration. The file is synced (written is called before the
    // sync). An empty text on success, else why it failed.
    static QString writeFile(const QString& staged, RecordingFileHeader header, qint64 indexBytes,
                             const Section& index, qint64 dataBytes, const Section& data,
                             const JournalFile::Progress& progress, const std::function<void()>& written = {});
    // Writes the file of the run and puts it in its place with what else
    // the publication holds (UnsavedRun::publish, which tells the names
    // taken there): the run is marked saved, the files are in their places;
    // the caller removes the run. An empty text on success.
    static QString saveRun(UnsavedRun& run, UnsavedRun::Publication* publication, const RecordingFileHeader& header,
                           qint64 indexBytes, const Section& index, qint64 dataBytes, const Section& data,
                           const JournalFile::Progress& progress);

    // Held apart, so that a recording to be saved can be handed over.
    std::unique_ptr<UnsavedRun> run_;
    std::unique_ptr<JournalFile> fileData_;
    RecordingFileHeader header_;
    quint32 salt_ = 0;      // marks the run's records
    qint64 dataBytes_ = 0;  // of the recording file's data section
    QString fileName_;
    QElapsedTimer elapsed_;

    State state_ = State::Idle;

    bool opensFolderAfterSaving_ = true;
    QString savedFileName_;
    QStringList notes_;
    QString errorString_;
    QTime stoppedAt_;
};
