/*
 * Sorts a file of fixed-size entries that may be larger than memory. sort() lets sortRuns() write
 * sorted runs, then calls merge() in passes that alternate between two scratch files until the
 * last pass writes the output. Both steps write through a Writer, and merge() reads each run
 * through a Reader of its own. Failures travel up as false with the text in errorString_, and
 * removing files is left to sort(). A pass finds its runs by position alone, at multiples of
 * runEntries, so each step must write them whole and without gaps.
 */
#include "device_link/recording/workfilesort.h"

#include "device_link/recording/journalfile.h"
#include "device_link/recording/newfile.h"

#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <numeric>
#include <vector>

WorkFileSort::Writer::Writer(int entryBytes)
    : entryBytes_(entryBytes)
{
    // add() appends before it looks at the size, so the block can pass kBlockBytes by less than
    // one entry; the extra room avoids a reallocation.
    block_.reserve(int(kBlockBytes + entryBytes));
}

bool WorkFileSort::Writer::open(const QString& fileName)
{
    file_.setFileName(fileName);
    count_ = 0;
    block_.resize(0);
    // (Written in whole blocks: a failure tells the system's reason.)
    return NewFile::makeAnew(&file_, QIODevice::WriteOnly | QIODevice::Unbuffered);
}

bool WorkFileSort::Writer::add(const char* entry)
{
    block_.append(entry, entryBytes_);
    ++count_;
    return block_.size() < kBlockBytes || flush();
}

// The block is emptied even when the write failed, so its entries are gone: the caller has to give
// up at the first false.
bool WorkFileSort::Writer::flush()
{
    const bool written = JournalFile::writeWhole(file_, block_);
    block_.resize(0); // (its room is kept)
    return written;
}

bool WorkFileSort::Writer::finish()
{
    return flush() && file_.flush();
}

QString WorkFileSort::Writer::failure() const
{
    return JournalFile::fileWriteFailureText(file_.fileName(), file_.errorString(), file_.error());
}

WorkFileSort::Reader::Reader(int entryBytes, qint64 blockBytes)
    : entryBytes_(entryBytes)
    , blockEntries_(qMax<qint64>(1, blockBytes / entryBytes))
{
}

// A negative end becomes the number of whole entries in the file. at_ and count_ start out equal,
// which makes the first next() load a block.
bool WorkFileSort::Reader::open(const QString& fileName, qint64 first, qint64 end)
{
    file_.setFileName(fileName);
    opened_ = file_.open(QIODevice::ReadOnly);
    failed_ = !opened_;
    next_ = first;
    end_ = end >= 0 ? end : (failed_ ? 0 : file_.size() / entryBytes_);
    at_ = count_ = 0;
    return !failed_;
}

const char* WorkFileSort::Reader::next()
{
    // Equal means that the block is used up. With 10 entries and 4 to a block, the loads take 4, 4
    // and 2 entries; then next_ has reached end_ and null follows.
    if (at_ == count_) {
        if (failed_ || next_ >= end_)
            return nullptr;
        count_ = qMin(blockEntries_, end_ - next_);
        at_ = 0;
        const qint64 bytes = count_ * entryBytes_;
        buffer_.resize(int(bytes));
        // A short read is a failure, since end_ promised these entries. at_ and count_ are both 0
        // afterwards, so further calls return null too.
        if (!file_.seek(next_ * entryBytes_) || file_.read(buffer_.data(), bytes) != bytes) {
            failed_ = true;
            count_ = 0;
            return nullptr;
        }
        next_ += count_;
    }
    return buffer_.constData() + entryBytes_ * at_++;
}

QString WorkFileSort::Reader::failure() const
{
    return JournalFile::readFailureText(file_.fileName(), opened_ ? tr("it ended early") : file_.errorString());
}

// Without a given limit, entries of 16 bytes make runs of 8388608 / 16 = 524288. At least two runs
// are merged at a time: with one, runEntries would not grow in sort() and its loop would not end.
WorkFileSort::WorkFileSort(int entryBytes, Less less, qint64 entriesInMemory, int runsMerged)
    : entryBytes_(entryBytes)
    , less_(std::move(less))
    , entriesInMemory_(entriesInMemory > 0 ? entriesInMemory : qMax<qint64>(1, kMemoryBytes / entryBytes))
    , runsMerged_(qMax(2, runsMerged))
{
}

bool WorkFileSort::failed(const QString& failure)
{
    errorString_ = failure;
    return false;
}

bool WorkFileSort::sort(const QString& input, const QString& output)
{
    errorString_.clear();
    // A missing input has size 0 and passes the test below; sortRuns() reports it when the file
    // does not open.
    const qint64 size = QFileInfo(input).size();
    if (size % entryBytes_ != 0)
        return failed(JournalFile::readFailureText(input, tr("it ended early")));
    const qint64 count = size / entryBytes_;
    const QString runs = output + QStringLiteral(".runs");
    const QString merging = output + QStringLiteral(".merging");
    const auto cleanUp = [&](bool sorted) {
        QFile::remove(runs);
        QFile::remove(merging);
        if (!sorted)
            QFile::remove(output);
        return sorted;
    };
    // Runs as long as memory holds, then merged into runs ever longer; the
    // last step writes the output.
    qint64 runEntries = entriesInMemory_;
    // Input that fits into one run, empty input included, goes straight to the output, and the
    // merge loop does not run.
    if (!sortRuns(input, runEntries >= count ? output : runs, count))
        return cleanUp(false);
    QString from = runs;
    QString into = merging;
    // With 2000 entries, 100 in memory and 16 runs merged, sortRuns() leaves 20 runs. The first
    // pass makes a run of 1600 and one of 400, and the second, as 1600 * 16 >= 2000, writes the
    // output. The swap makes the file just written the next source.
    for (; runEntries < count; runEntries *= runsMerged_) {
        const bool last = runEntries * runsMerged_ >= count;
        if (!merge(from, last ? output : into, count, runEntries))
            return cleanUp(false);
        std::swap(from, into);
    }
    return cleanUp(true);
}

bool WorkFileSort::sortRuns(const QString& input, const QString& into, qint64 count)
{
    QFile in(input);
    if (!in.open(QIODevice::ReadOnly))
        return failed(JournalFile::readFailureText(input, in.errorString()));
    Writer sorted(entryBytes_);
    if (!sorted.open(into))
        return failed(sorted.failure());
    std::vector<char> block(std::size_t(qMin(entriesInMemory_, qMax<qint64>(count, 1)) * entryBytes_));
    std::vector<qint32> order;
    const int e = entryBytes_;
    for (qint64 done = 0; done < count;) {
        const qint64 n = qMin(entriesInMemory_, count - done);
        if (in.read(block.data(), n * e) != n * e)
            return failed(JournalFile::readFailureText(input, tr("it ended early")));
        order.resize(std::size_t(n));
        std::iota(order.begin(), order.end(), 0);
        const char* entries = block.data();
        // Indexes are sorted instead of entries, whose size is known only at run time. Stability
        // matters: merge() keeps the order of equal entries only between runs, not within one.
        std::stable_sort(order.begin(), order.end(), [this, entries, e](qint32 a, qint32 b) {
            return less_(entries + qint64(a) * e, entries + qint64(b) * e);
        });
        for (const qint32 i : order) {
            if (!sorted.add(entries + qint64(i) * e))
                return failed(sorted.failure());
        }
        done += n;
    }
    if (!sorted.finish())
        return failed(sorted.failure());
    return true;
}

bool WorkFileSort::merge(const QString& from, const QString& into, qint64 count, qint64 runEntries)
{
    Writer merged(entryBytes_);
    if (!merged.open(into))
        return failed(merged.failure());
    // The runs merged share the room of one run.
    const qint64 blockBytes = qMax<qint64>(entryBytes_, entriesInMemory_ / runsMerged_ * entryBytes_);
    // With room for 524288 entries of 16 bytes and 16 runs, each Reader gets a block of 32768
    // entries, 512 KiB. Readers are held by pointer because a QFile can be neither copied nor
    // moved.
    std::vector<std::unique_ptr<Reader>> runs;
    std::vector<const char*> first; // of each run, its least entry not yet merged
    std::vector<int> heap;
    // Of the runs' least entries, the least (of equal ones, the earlier
    // run's) on top.
    const auto after = [this, &first](int a, int b) {
        const char* x = first[std::size_t(a)];
        const char* y = first[std::size_t(b)];
        // The standard heap puts the greatest on top, so the comparison is turned round. Runs are
        // numbered in file order, so the lower index first keeps equal entries in input order.
        return less_(y, x) || (!less_(x, y) && a > b);
    };
    const qint64 groupEntries = runEntries * runsMerged_;
    for (qint64 group = 0; group < count; group += groupEntries) {
        runs.clear();
        first.clear();
        heap.clear();
        for (qint64 start = group; start < count && start < group + groupEntries; start += runEntries) {
            runs.push_back(std::make_unique<Reader>(entryBytes_, blockBytes));
            if (!runs.back()->open(from, start, qMin(start + runEntries, count)))
                return failed(runs.back()->failure());
            first.push_back(runs.back()->next());
            // A run starts before count and so has at least one entry: null can only mean a failed
            // read here.
            if (!first.back())
                return failed(runs.back()->failure());
            heap.push_back(int(runs.size()) - 1);
        }
        std::make_heap(heap.begin(), heap.end(), after);
        while (!heap.empty()) {
            std::pop_heap(heap.begin(), heap.end(), after);
            const std::size_t run = std::size_t(heap.back());
            // The entry must be copied out before next() is called, which may load another block
            // over it.
            if (!merged.add(first[run]))
                return failed(merged.failure());
            first[run] = runs[run]->next();
            if (first[run])
                std::push_heap(heap.begin(), heap.end(), after);
            else if (runs[run]->failed())
                return failed(runs[run]->failure());
            else
                heap.pop_back();
        }
    }
    if (!merged.finish())
        return failed(merged.failure());
    return true;
}
