#pragma once

#include "device_link/recording/unsavedrun.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>

class JournalFile;

// The bytes of a run's journals that could not be read (as chunks of a
// recording, as rows of an export), gathered in their order into one file
// in the run's folder as they are found. The save of the run puts it beside
// the saved file, as "<saved file's name>_unreadable.bin" (the next free
// name when that one is taken), together with that file (UnsavedRun::publish),
// so that the run is marked saved only once both are in their places; a
// rest file an interrupted save put there already is used again.
class RestFile
{
    Q_DECLARE_TR_FUNCTIONS(RestFile)
public:
    explicit RestFile(const UnsavedRun& run);
    // Removes a rest file that was not finished.
    ~RestFile();
    RestFile(const RestFile&) = delete;
    RestFile& operator=(const RestFile&) = delete;

    // Appends bytes of journal from offset on; the file is made at the
    // first. False with error when they could not be read (naming the
    // journal) or written.
    bool add(JournalFile& journal, qint64 offset, qint64 bytes, QString* error);
    qint64 size() const { return size_; }
    bool isEmpty() const { return size_ == 0; }
    // Brings what was added to the disk and closes the file; false with
    // error (the file is removed then).
    bool finish(QString* error);
    // Removes the file this made (a save that failed: the next one makes
    // it anew).
    void discard();
    // Where it lies in the run's folder until the save places it.
    QString path() const { return file_.fileName(); }

    // The name of the rest file of savedFile.
    static QString nameBeside(const QString& savedFile);
    // What the user is told of the rest file file of a run of kind, holding
    // bytes that could not be read as chunks or rows.
    static QString note(UnsavedRun::Kind kind, qint64 bytes, const QString& file);

private:
    QFile file_;
    qint64 size_ = 0;
    bool made_ = false;
};
