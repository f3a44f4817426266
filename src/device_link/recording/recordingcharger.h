#pragma once

#include "device_link/recording/recordingfileheader.h"

#include <QDataStream>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>

class QFileDevice;

// Records the raw serial stream, chunk by chunk as the port delivers it, with
// each chunk's arrival time. While recording, the index records and the
// length-prefixed chunks go into two private scratch files; finishing writes
// the recording file "<recording_data>/<protocol>_<yyyyMMdd_HHmmss>.dat" in
// one pass (header, frame index, data) and atomically, so that no half-written
// file is ever left under that name.
//
// The object belongs to the record/replay thread, but all its work runs in the
// GUI thread: start and finish are called directly, and the port's dataArrived
// is connected directly to appendData while a recording runs.
class RecordingCharger : public QObject
{
    Q_OBJECT
public:
    explicit RecordingCharger(QObject* parent = nullptr);

    // Begins a recording: clock restarted, header zeroed, scratch files
    // emptied, the file name fixed. False when a scratch file cannot be
    // opened. Any unsaved data of an earlier recording is dropped.
    bool startRecording();
    // Ends the recording and writes the file. True when it was saved, and
    // also when nothing was recorded (then no file is made). On failure the
    // recorded data is kept: calling it again retries, discardRecording drops
    // it.
    bool finishRecording();
    // Drops the data of a recording that could not be saved.
    void discardRecording();
    // Keeps the scratch files of a recording that could not be saved when
    // the recorder goes (they are removed otherwise); their paths.
    QStringList keepScratchFiles();

    // Copies the whole of source to the end of destination; false when a
    // block cannot be read or written in full.
    bool appendFile(QFileDevice& destination, QFileDevice& source);

    // Whether a saved recording opens the recording folder (not while the
    // program closes).
    void setOpensFolderAfterSaving(bool opens) { opensFolderAfterSaving_ = opens; }

    bool isRecording() const { return state_ == State::Recording; }
    // A finished recording whose file could not be written yet.
    bool hasUnsavedData() const { return state_ == State::Unsaved; }
    // The path the recording was to be saved under, fixed at the start.
    QString fileName() const { return fileName_; }
    // Where the last finish saved the file; empty when nothing was saved.
    QString savedFileName() const { return savedFileName_; }
    // Why the last start or finish failed, for the user.
    QString errorString() const { return errorString_; }
    const RecordingFileHeader& header() const { return header_; }

    // Block size of the copies into the recording file.
    static constexpr qint64 kCopyBlockSize = 1048576;

public slots:
    // Appends one chunk with its arrival time. Ignored unless recording.
    void appendData(const QByteArray& chunk);

signals:
    void recordingStatusChanged(bool isRecording);

private:
    enum class State { Idle, Recording, Unsaved };

    bool openScratch(QTemporaryFile& file, QDataStream& stream);
    // The file name to write: fileName_, or when a file of that name exists
    // already (a recording started in the same second), the first free name
    // with a number added.
    QString freeTargetName() const;
    bool fail(const QString& reason);

    QTemporaryFile fileFrame_;
    QDataStream frameWriter_;
    QTemporaryFile fileData_;
    QDataStream dataWriter_;
    RecordingFileHeader header_;
    QString fileName_;
    QElapsedTimer elapsed_;

    State state_ = State::Idle;

    bool opensFolderAfterSaving_ = true;
    qint64 dataWritten_ = 0; // bytes in the data scratch file
    QString savedFileName_;
    QString errorString_;
};
