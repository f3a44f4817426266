#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QString>

#include <functional>

// Sorts the entries of a work file (entries of one size, written by this
// process in its own byte order) into another, with memory bounded whatever
// the file's size: runs of at most entriesInMemory entries are sorted in
// memory and written to a scratch file beside the output, then merged, at
// most runsMerged at a time, until one run is left. Entries that compare
// equal keep their order.
class WorkFileSort
{
    Q_DECLARE_TR_FUNCTIONS(WorkFileSort)
public:
    // Whether the entry at a goes before the one at b.
    using Less = std::function<bool(const char* a, const char* b)>;

    // What a sort holds in memory at most: the entries of a run, or the
    // blocks of the runs being merged (each a share of the same room).
    static constexpr qint64 kMemoryBytes = 8 * 1048576;
    // Work files are written and read in blocks of this many bytes.
    static constexpr qint64 kBlockBytes = 1048576;

    WorkFileSort(int entryBytes, Less less, qint64 entriesInMemory = 0, int runsMerged = 16);

    // Writes the entries of input, sorted, to output (made anew); the
    // scratch files are removed. False with errorString when a file could
    // not be read or written (output is removed then).
    bool sort(const QString& input, const QString& output);
    QString errorString() const { return errorString_; }

    // Entries written to a work file through a block.
    class Writer
    {
    public:
        explicit Writer(int entryBytes);
        // Makes the file anew.
        bool open(const QString& fileName);
        bool add(const char* entry);
        // Writes what the block holds.
        bool finish();
        qint64 count() const { return count_; }
        // What the user is told of a failed write: where, and why.
        QString failure() const;

    private:
        bool flush();

        QFile file_;
        int entryBytes_;
        QByteArray block_;
        qint64 count_ = 0;
    };

    // The entries of a work file from first to end, read a block at a time.
    class Reader
    {
    public:
        explicit Reader(int entryBytes, qint64 blockBytes = kBlockBytes);
        // end -1: the file's last entry.
        bool open(const QString& fileName, qint64 first = 0, qint64 end = -1);
        // The next entry (valid until the next call); null at the end or
        // when it cannot be read (failed).
        const char* next();
        bool failed() const { return failed_; }
        // What the user is told of a failed open or read: the file, and why.
        QString failure() const;

    private:
        QFile file_;
        int entryBytes_;
        qint64 blockEntries_;
        qint64 next_ = 0; // of the file, the next entry to read
        qint64 end_ = 0;
        QByteArray buffer_;
        qint64 at_ = 0;
        qint64 count_ = 0;
        bool failed_ = false;
        bool opened_ = false;
    };

private:
    bool sortRuns(const QString& input, const QString& into, qint64 count);
    bool merge(const QString& from, const QString& into, qint64 count, qint64 runEntries);
    bool failed(const QString& failure);

    int entryBytes_;
    Less less_;
    qint64 entriesInMemory_;
    int runsMerged_;
    QString errorString_;
};
