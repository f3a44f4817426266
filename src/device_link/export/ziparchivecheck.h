#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Reads a ZIP archive back whole: its central directory is found at the end,
// and every entry it names lies at its place and unpacks (stored or
// deflated) to exactly the size and CRC-32 the directory gives. What each
// entry unpacks to can be read on the way, in blocks of at most blockSize
// bytes. Archives of more than 4 GB (ZIP64) are not read.
class ZipArchiveCheck
{
public:
    // Bytes read from the file, and unpacked, at a time.
    static constexpr int kBlockSize = 1048576;

    // Called with each block an entry unpacks to, in order; once with no
    // bytes for an empty entry.
    using ContentReader = std::function<void(const QByteArray& entryName, const char* data, int size)>;

    explicit ZipArchiveCheck(int blockSize = kBlockSize);

    void setContentReader(ContentReader reader) { reader_ = std::move(reader); }

    // True when fileName holds a whole archive; else errorString tells the
    // first fault found.
    bool check(const QString& fileName);
    QString errorString() const { return errorString_; }
    // Entries the last check read through, whole.
    int entriesChecked() const { return entriesChecked_; }

private:
    bool fail(const QString& what);

    const int blockSize_;
    ContentReader reader_;
    QString errorString_;
    int entriesChecked_ = 0;
};
