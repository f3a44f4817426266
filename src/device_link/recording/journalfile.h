#pragma once

#include "device_link/recording/journalsyncer.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QString>

#include <functional>
#include <memory>

class QFileDevice;

// A file that a running recording or export appends whole records to. Every
// append goes to the system at once (nothing waits in a buffer of the
// process), so a crash or a kill leaves every record appended before it in
// the file, and a write that fails (a full disk) is known at the append that
// meets it. A failed write is taken back: the file keeps only whole records,
// and the records that did not fit stay in memory (pending) until the file
// is copied, so nothing appended is lost while the process lives. A journal
// open for appending is brought to the disk about once a second by
// JournalSyncer, so that a power loss costs at most the last moments.
class JournalFile
{
    Q_DECLARE_TR_FUNCTIONS(JournalFile)
public:
    // Tells how far a long save has come: done of total bytes. Called in
    // the thread that saves.
    using Progress = std::function<void(qint64 done, qint64 total)>;

    JournalFile() = default;
    ~JournalFile();
    JournalFile(const JournalFile&) = delete;
    JournalFile& operator=(const JournalFile&) = delete;

    // Creates (or empties) the file and opens it for appending; false with
    // errorString when it cannot be made.
    bool create(const QString& fileName);
    // Opens a file left by an earlier process, read only.
    bool openExisting(const QString& fileName);
    void close();
    bool isOpen() const { return file_.isOpen(); }

    // Appends bytes that form whole records. False when they could not be
    // written (they are kept in memory); once a write has failed the file is
    // not written again, and every later append goes to memory as well.
    bool append(const QByteArray& bytes);

    bool hasFailed() const { return failed_; }
    // Tries once more to write what is pending (space may have been freed
    // meanwhile); false when some stays in memory only.
    bool writePending();
    // Why the write failed, in words for the user (see writeFailureText).
    QString errorString() const { return errorString_; }

    QString fileName() const { return file_.fileName(); }
    // Bytes in the file, and appended bytes that could not be written.
    qint64 writtenSize() const { return written_; }
    const QByteArray& pending() const { return pending_; }
    qint64 size() const { return written_ + pending_.size(); }

    // Reads length bytes at offset of the whole content (file, then pending);
    // fewer at the end.
    QByteArray read(qint64 offset, qint64 length);
    // Appends the first length bytes of the whole content to destination in
    // blocks of kCopyBlockSize; false when a block cannot be read or written.
    bool copyTo(QFileDevice& destination, qint64 length);

    // Like copyTo, calling progress(done + copied, total) after each block.
    bool copyTo(QFileDevice& destination, qint64 length, const Progress& progress, qint64 done, qint64 total);

    static constexpr qint64 kCopyBlockSize = 1048576;

    // Brings what was written to an open file to the disk: its data, and
    // what is needed to read it back. False when the system says it failed.
    static bool sync(QFileDevice& file);
    static bool syncHandle(int handle);
    // Brings a folder's entries (files made, renamed or removed in it) to
    // the disk.
    static bool syncFolder(const QString& folder);

    // What the user is told about a write into path that failed with the
    // system's error text: that the disk holding the folder is full (the
    // error says so, or hardly any space is left there), else that the
    // folder cannot be written, with the system's text.
    static QString writeFailureText(const QString& path, const QString& systemError,
                                    QFileDevice::FileError error = QFileDevice::WriteError);
    // The same, naming the file at path that could not be written (a work
    // file, or a file being made, whose folder's name tells the user
    // nothing): "<path> cannot be written: the disk holding it is full".
    static QString fileWriteFailureText(const QString& path, const QString& systemError,
                                        QFileDevice::FileError error = QFileDevice::WriteError);
    // Writes all size bytes to file: after a write that took only a part,
    // the rest is written again, so that a failure leaves the system's own
    // reason in the file (a full disk as QFileDevice::ResourceError), where
    // the part alone would tell none. Of a buffered file, what its buffer
    // fails to write later tells nothing either: files written this way
    // are opened unbuffered.
    static bool writeWhole(QFileDevice& file, const char* bytes, qint64 size);
    static bool writeWhole(QFileDevice& file, const QByteArray& bytes);
    // Whether hardly any space is left on the disk that holds path (a file
    // or folder, which need not exist yet).
    static bool isDiskFull(const QString& path);

    // What the user is told about a file at path that is there but cannot
    // be read, with the system's reason: "<path> cannot be read (<reason>)".
    static QString readFailureText(const QString& path, const QString& reason);
    // Whether no directory entry at all is at path: not even one that
    // cannot be opened or read (a link that leads nowhere or in a loop).
    static bool isMissing(const QString& path);
    // Whether the names a and b (either through links) are of one file.
    static bool isSameFile(const QString& a, const QString& b);

    // A count as the user reads it, with all its digits however large
    // (texts tell it as %1, not as %n, which holds an int only), and the
    // number that chooses the plural form of the text that tells it.
    static QString countText(qint64 count);
    static int pluralOf(qint64 count);

private:
    void unregister();
    static QString writeFailure(const QString& path, const QString& systemError, QFileDevice::FileError error,
                                bool namingFile);

    QFile file_;
    std::shared_ptr<JournalSyncer::Entry> synced_; // while open for appending
    qint64 written_ = 0;
    QByteArray pending_;
    bool failed_ = false;
    QString errorString_;
};
