#include "device_link/recording/chunkchain.h"

#include "common/zalgo.h"
#include "device_link/recording/journalfile.h"
#include "device_link/recording/recordingfileheader.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

constexpr qint64 kPrefix = RecordingFileHeader::kLengthPrefixSize;
constexpr qint64 kRecordSize = RecordingFileHeader::kIndexRecordSize;
// Zeros a power loss leaves come in whole pages of the file.
constexpr qint64 kPage = 4096;
// Of the index, about this many records behind and ahead of the one
// expected are held (a range deleted from the data is found again within
// the records ahead, one held twice within those behind).
constexpr qint64 kBehind = 16384;
constexpr qint64 kAhead = 65536;
// Records a stretch of the chain may run over without landing on a place
// the index tells: one may be a damaged record, more mean the chain is.
constexpr int kPassesAllowed = 1;
// Records before and after the one expected that may tell a chunk's place.
constexpr qint64 kNearRecords = 2;
// Records ahead of the one expected that a chunk running over is looked for.
constexpr qint64 kPassLookahead = 4;
// Sizes of consecutive chunks that find a chunk's record in the index, and
// how many are compared between the records that have them.
constexpr int kFingerprint = 3;
constexpr int kCompared = 16;
// Records kept by the sizes of their chunks, at most of the same sizes (of
// more, the sizes tell no place).
constexpr std::size_t kSameSizesKept = 16;
// Chunks held back until a place the index tells confirms them, at most.
constexpr std::size_t kHeldMost = 65536;
// Hops a told place's chunk is followed to see that it leads on.
constexpr int kHoldsHops = 4;
// Hops of a chain found again past damage within which other chains that
// lead to the same place are looked for, and hops followed to where they
// meet.
constexpr qint64 kRegionHops = 8;
constexpr qint64 kChainCompared = 4096;
// Sizes of a chain that agree with the index's where its places are found
// shifted, at least (fewer where the chain ends before).
constexpr int kAgreed = 8;
// Places on chains found to break, remembered at most.
constexpr std::size_t kDeadEndsKept = 1 << 20;
// Chunks a chain found again past damage where the index tells no place
// ahead runs at least, unless it reaches the end before: it may break at
// the next damage (found again from there), but the bytes of a chunk read
// as lengths hardly make so long a chain that does not meet the true one.
constexpr qint64 kLeadsOn = 16;
// Chunks of a chain whose frames are counted (framesOn), and the longest
// chunk that is counted as one frame.
constexpr int kFramesCompared = 16;
constexpr qint64 kLongestFrame = 65535;
// Places the index tells whose chunks fail (not for zeros), and the bytes
// they span at least (an eighth of what is left of the data, within
// bounds, or all of it), before the chain is looked for without them.
constexpr int kToldFailedMost = 8;
constexpr qint64 kDistrustLeast = 8192;
constexpr qint64 kDistrustAfter = 65536;
// Records between the last one landed on and the next told that are
// counted at most to tell whether the index lacks some there.
constexpr qint64 kLackCounted = 4096;
// Places beyond this are none a recording had.
constexpr qint64 kFarthestPlace = qint64(1) << 50;
constexpr qint64 kReportEvery = 256 * 1024;

// Reads a journal through a few blocks, so that walking its records costs
// about one read per block, also where the walk looks ahead and comes back.
// A read that fails before the end of the file is told apart from the end.
class JournalReader
{
public:
    bool open(const QString& fileName)
    {
        file_.setFileName(fileName);
        if (!file_.open(QIODevice::ReadOnly))
            return false;
        size_ = file_.size();
        return true;
    }
    qint64 size() const { return size_; }
    bool failed() const { return failed_; }
    QString errorString() const { return file_.errorString(); }

    // The length bytes at offset; false when the file does not hold them
    // all (at its end, or a read that failed).
    bool read(qint64 offset, int length, char* out)
    {
        if (offset < 0 || offset + length > size_)
            return false;
        for (int done = 0; done < length;) {
            const Block* block = load(offset + done);
            if (!block)
                return false;
            const qint64 at = offset + done - block->start;
            const int n = int(qMin<qint64>(length - done, block->bytes.size() - at));
            std::memcpy(out + done, block->bytes.constData() + at, std::size_t(n));
            done += n;
        }
        return true;
    }

    // The first place from offset on where the four bytes there are not
    // all zero (size() when there is none).
    qint64 endOfZeros(qint64 offset)
    {
        for (qint64 at = offset; at < size_;) {
            const Block* block = load(at);
            if (!block)
                return size_;
            const char* bytes = block->bytes.constData();
            const qint64 end = block->start + block->bytes.size();
            for (; at < end; ++at) {
                if (bytes[at - block->start] != 0)
                    return qMax(offset, at - kPrefix + 1);
            }
        }
        return size_;
    }

private:
    struct Block
    {
        qint64 start = -1;
        QByteArray bytes;
        quint64 used = 0;
    };

    const Block* load(qint64 offset)
    {
        const qint64 start = offset - offset % kBlockSize;
        Block* oldest = &blocks_[0];
        for (Block& block : blocks_) {
            if (block.start == start) {
                block.used = ++clock_;
                return &block;
            }
            if (block.used < oldest->used)
                oldest = &block;
        }
        const qint64 wanted = qMin(kBlockSize, size_ - start);
        oldest->start = -1;
        oldest->bytes.resize(int(wanted));
        if (!file_.seek(start) || file_.read(oldest->bytes.data(), wanted) != wanted) {
            failed_ = true;
            return nullptr;
        }
        oldest->start = start;
        oldest->used = ++clock_;
        return oldest;
    }

    static constexpr qint64 kBlockSize = 65536;
    QFile file_;
    qint64 size_ = 0;
    bool failed_ = false;
    std::array<Block, 8> blocks_;
    quint64 clock_ = 0;
};

// The sizes of three consecutive chunks.
struct Sizes
{
    qint64 first;
    qint64 second;
    qint64 third;
    bool operator==(const Sizes& other) const
    {
        return first == other.first && second == other.second && third == other.third;
    }
};

struct SizesHash
{
    std::size_t operator()(const Sizes& sizes) const
    {
        return std::hash<qint64>()(sizes.first * 1000003 + sizes.second * 10007 + sizes.third);
    }
};

// The records of the index around the one the walk expects: for each its
// place (-1 when it tells none that can be true: garbage, or the zeros of
// a lost page) and time, found by number, by place, and by the sizes of the
// chunks it and the records after it tell.
class IndexWindow
{
public:
    IndexWindow(JournalReader& reader, qint64 latestMs)
        : reader_(reader)
        , count_(reader.size() / kRecordSize)
        , latestMs_(latestMs)
    {
    }

    qint64 count() const { return count_; }

    // Holds record k, if the index has it, and those about it (records far
    // behind go). False when the index could not be read.
    bool reach(qint64 k)
    {
        while (end_ < count_ && end_ <= k + kAhead) {
            if (!append())
                return false;
        }
        while (end_ - first_ > kBehind + kAhead)
            dropFront();
        return true;
    }

    bool isHeld(qint64 k) const { return k >= first_ && k < end_; }
    qint64 first() const { return first_; }
    // The place record k tells, -1 when it tells none or is not held.
    qint64 place(qint64 k) const { return isHeld(k) ? records_[std::size_t(k - first_)].place : -1; }
    qint64 ms(qint64 k) const { return isHeld(k) ? records_[std::size_t(k - first_)].ms : -1; }
    // The first held record that tells place, -1 when none does.
    qint64 recordAt(qint64 place) const
    {
        const auto found = byPlace_.find(place);
        return found == byPlace_.end() ? -1 : found->second;
    }
    // The held records whose chunk and the next two have these sizes.
    const std::vector<qint64>* withSizes(const Sizes& sizes) const
    {
        const auto found = bySizes_.find(sizes);
        return found == bySizes_.end() ? nullptr : &found->second;
    }

private:
    struct Record
    {
        qint64 place;
        qint64 ms;
    };

    bool append()
    {
        char bytes[kRecordSize];
        if (!reader_.read(end_ * kRecordSize, int(kRecordSize), bytes))
            return false;
        Record record{qFromLittleEndian<qint64>(bytes + 8), qFromLittleEndian<qint64>(bytes)};
        // The zeros of a lost page are no record but the first's.
        const bool zeroed = record.place == 0 && record.ms == 0 && end_ > 0;
        if (zeroed || record.place < 0 || record.place > kFarthestPlace || record.ms < 0 || record.ms > latestMs_)
            record.place = -1;
        records_.push_back(record);
        const qint64 k = end_++;
        if (record.place >= 0)
            byPlace_.emplace(record.place, k); // the first of a place stays
        Sizes sizes{};
        if (sizesAt(k - kFingerprint, &sizes)) {
            std::vector<qint64>& same = bySizes_[sizes];
            if (same.size() < kSameSizesKept)
                same.push_back(k - kFingerprint);
        }
        return true;
    }

    void dropFront()
    {
        const qint64 k = first_;
        Sizes sizes{};
        if (sizesAt(k, &sizes)) {
            const auto found = bySizes_.find(sizes);
            if (found != bySizes_.end()) {
                std::vector<qint64>& same = found->second;
                same.erase(std::remove(same.begin(), same.end(), k), same.end());
                if (same.empty())
                    bySizes_.erase(found);
            }
        }
        const qint64 place = records_.front().place;
        if (place >= 0) {
            const auto found = byPlace_.find(place);
            if (found != byPlace_.end() && found->second == k)
                byPlace_.erase(found);
        }
        records_.pop_front();
        ++first_;
    }

    // The sizes records k to k + 3 tell, when all tell places in order.
    bool sizesAt(qint64 k, Sizes* sizes) const
    {
        if (k < first_ || k + kFingerprint >= end_)
            return false;
        qint64 places[kFingerprint + 1];
        for (int i = 0; i <= kFingerprint; ++i) {
            places[i] = place(k + i);
            if (places[i] < 0 || (i > 0 && places[i] <= places[i - 1]))
                return false;
        }
        *sizes = Sizes{places[1] - places[0], places[2] - places[1], places[3] - places[2]};
        return true;
    }

    JournalReader& reader_;
    const qint64 count_;
    const qint64 latestMs_;
    std::deque<Record> records_;
    qint64 first_ = 0;
    qint64 end_ = 0;
    std::unordered_map<qint64, qint64> byPlace_;
    std::unordered_map<Sizes, std::vector<qint64>, SizesHash> bySizes_;
};

} // namespace

struct ChunkChain::Files
{
    JournalReader data;
    JournalReader index;
    bool hasIndex = false;
};

ChunkChain::ChunkChain(qint64 latestMs)
    : latestMs_(latestMs)
    , files_(std::make_unique<Files>())
{
}

ChunkChain::~ChunkChain() = default;

ChunkChain::Opened ChunkChain::open(const QString& dataFile, const QString& indexFile)
{
    if (!files_->data.open(dataFile)) {
        errorString_ = files_->data.errorString();
        return JournalFile::isMissing(dataFile) ? Opened::NoData : Opened::DataUnreadable;
    }
    files_->hasIndex = files_->index.open(indexFile);
    if (!files_->hasIndex && !JournalFile::isMissing(indexFile)) {
        errorString_ = files_->index.errorString();
        return Opened::IndexUnreadable;
    }
    return Opened::Ok;
}

qint64 ChunkChain::dataSize() const
{
    return files_->data.size();
}

qint64 ChunkChain::indexSize() const
{
    return files_->hasIndex ? files_->index.size() : 0;
}

// One walk over the data journal.
class ChunkChain::Walker
{
public:
    Walker(ChunkChain& chain, const ChunkSink& chunkSink, const DamageSink& damageSink,
           const std::function<void(qint64)>& progress)
        : chain_(chain)
        , data_(chain.files_->data)
        , index_(chain.files_->index, chain.latestMs_)
        , n_(data_.size())
        , chunkSink_(chunkSink)
        , damageSink_(damageSink)
        , progress_(progress)
    {
    }

    bool run();
    // Whether the chain from the first byte shows the layout (showsLayout).
    bool showsChain();

private:
    // What the record at a place of the data journal reads as.
    enum class Read {
        Chunk,   // a chunk, whole
        Cut,     // a chunk that runs past the end
        Null,    // the length of a null chunk (none the port delivers)
        Zero,    // a length of zero: no chunk
        Garbage, // a length that cannot be one
        Torn     // fewer bytes than a length at the end
    };
    // A chunk of the chain not told yet: confirmed once the chain lands on
    // a place the index tells (or the end) after it.
    struct Held
    {
        Chunk chunk;
        qint64 rec;    // the record that tells it, -1 when none
        bool confirmed;
        bool passed;   // it runs over a place the index tells
        bool repeated; // of a range the journal holds twice
    };
    bool failed() const { return data_.failed(); }
    Read read(qint64 at, qint64* size);
    // The record of the index that tells a chunk at place at of the data
    // (the index's places shifted as found), -1 when none.
    qint64 toldAt(qint64 at) const { return index_.recordAt(at + shift_); }
    // The same where that record is about expected (the records tell the
    // chunks one by one: one far from it tells that place by chance).
    qint64 toldAt(qint64 at, qint64 expected) const
    {
        if (ignoreIndex_)
            return -1;
        const qint64 rec = toldAt(at);
        return rec >= 0 && rec >= expected - kNearRecords && rec <= expected + kNearRecords ? rec : -1;
    }
    // Read for a chain: a null chunk is one, a length of zero only where the
    // index tells a chunk at both its ends.
    Read link(qint64 at, qint64* size);
    // Read for a chain looked for past damage: a null chunk is none (the
    // port delivers none; bytes of -1 read as one).
    Read found(qint64 at, qint64* size);
    // Records expected after rec whose places lie inside (from, to).
    int passedRecords(qint64 rec, qint64 from, qint64 to) const;

    bool step();
    bool take(const Held& held);
    bool damage(qint64 from, qint64 to);
    bool flushDamage();
    bool release();
    bool broke(Read read);
    bool takeCut(qint64 told);

    // Finding the chain again after damage that begins at from: the place
    // of the next chunk to take (n_ when there is none). Candidates from
    // notBefore on; before shiftedBefore only where the index's places
    // shift (or do not fit).
    qint64 resync(qint64 from, qint64 shiftedBefore, qint64 notBefore);
    // Whether the chain from a place the index tells (by record told) leads
    // on as the index tells.
    bool holds(qint64 at, qint64 told);
    // Whether the chain from at has the sizes the index tells from one of
    // its records only, at another place: then the index's places are
    // taken shifted by as much from here on.
    bool matchesIndex(qint64 at);
    // The chunks of the chain from at up to target; -1 when it leads
    // elsewhere.
    qint64 probe(qint64 at, qint64 target);
    // Whether the chain from at leads on: to the end, or kLeadsOn chunks
    // before it breaks.
    bool leadsOn(qint64 at);
    // Whether the chain from at leads to target, or on where that is the end.
    bool leadsTo(qint64 at, qint64 target) { return target == n_ ? leadsOn(at) : probe(at, target) >= 0; }
    // Whether the zeros at at are of a lost page (they begin where the page
    // does, or before); zerosFrom tells where they begin, not before from.
    bool isLostPage(qint64 at, qint64 from, qint64* zerosFrom = nullptr);
    // Of the chains that lead to target from within the first hops of the
    // one from first, the one of the finest chunks; where target is the end,
    // a chain beside it that never meets it is taken instead where most of
    // its chunks are frames, more than of that one (framesOn).
    qint64 finestChain(qint64 first, qint64 target);
    // Of the first kFramesCompared chunks of the chain from at (chunks
    // tells how many it has, up to that), those that are one frame each by
    // the check of the program's frames (the 8-bit sum of its bytes but the
    // last is the last, ProtocolBase::verify).
    int framesOn(qint64 at, int* chunks = nullptr);
    // Whether the records before told (not told) lack more than the
    // chunks walked since the last place the chain landed on.
    bool lacksRecords(qint64 told);
    // Whether no record after rec tells a place.
    bool isLastTold(qint64 rec);
    void report(qint64 at);

    ChunkChain& chain_;
    JournalReader& data_;
    IndexWindow index_;
    const qint64 n_;
    const ChunkSink& chunkSink_;
    const DamageSink& damageSink_;
    const std::function<void(qint64)>& progress_;

    qint64 at_ = 0;       // the place of the next chunk
    qint64 shift_ = 0;    // the index's places less the data's
    qint64 rec_ = 0;      // the record expected to tell the next chunk
    qint64 maxRec_ = -1;  // the last record a chunk was found by
    qint64 lastLand_ = -1;
    qint64 untoldSinceLand_ = 0;
    qint64 repeatUntil_ = -1; // chunks told by records up to this are repeats
    qint64 suspectRec_ = -1;  // the record of a chunk that may be given up
    qint64 untoldFrom_ = 0;   // records from here up to untoldTo_ tell no place
    qint64 untoldTo_ = 0;
    bool ignoreIndex_ = false; // the index's places fit not the chain walked
    std::deque<Held> held_;
    int passes_ = 0;
    qint64 toldEnd_ = 0; // the end of what was told (chunks and damage)
    qint64 damageFrom_ = -1;
    qint64 damageTo_ = -1;
    qint64 reported_ = 0;
    std::unordered_set<qint64> deadEnds_;
    std::unordered_map<qint64, qint64> chunksOn_; // of places walked, the chunks of their chain, at most kLeadsOn
};

ChunkChain::Walker::Read ChunkChain::Walker::read(qint64 at, qint64* size)
{
    char prefix[kPrefix];
    if (!data_.read(at, int(kPrefix), prefix))
        return Read::Torn;
    const quint32 length = qFromLittleEndian<quint32>(prefix);
    *size = kPrefix;
    if (length == RecordingFileHeader::kNullLength)
        return Read::Null;
    if (length == 0)
        return Read::Zero;
    if (length > kLongestChunk)
        return Read::Garbage;
    *size = kPrefix + qint64(length);
    return at + *size > n_ ? Read::Cut : Read::Chunk;
}

ChunkChain::Walker::Read ChunkChain::Walker::link(qint64 at, qint64* size)
{
    const Read result = read(at, size);
    if (result == Read::Null)
        return Read::Chunk;
    if (result == Read::Zero && toldAt(at) >= 0 && (at + kPrefix == n_ || toldAt(at + kPrefix) >= 0))
        return Read::Chunk;
    return result;
}

ChunkChain::Walker::Read ChunkChain::Walker::found(qint64 at, qint64* size)
{
    const Read result = read(at, size);
    return result == Read::Null ? Read::Garbage : link(at, size);
}

int ChunkChain::Walker::passedRecords(qint64 rec, qint64 from, qint64 to) const
{
    int passed = 0;
    if (ignoreIndex_)
        return 0;
    for (qint64 k = rec + 1; k <= rec + kPassLookahead; ++k) {
        const qint64 place = index_.place(k);
        if (place >= 0 && place - shift_ > from && place - shift_ < to)
            ++passed;
    }
    return passed;
}

void ChunkChain::Walker::report(qint64 at)
{
    if (progress_ && at - reported_ >= kReportEvery) {
        reported_ = at;
        progress_(at);
    }
}

bool ChunkChain::Walker::flushDamage()
{
    if (damageFrom_ < 0)
        return true;
    const qint64 from = damageFrom_;
    const qint64 to = damageTo_;
    damageFrom_ = -1;
    return damageSink_(from, to - from);
}

bool ChunkChain::Walker::damage(qint64 from, qint64 to)
{
    if (to <= from)
        return true;
    if (damageFrom_ >= 0 && damageTo_ == from) {
        damageTo_ = to;
    } else {
        if (!flushDamage())
            return false;
        damageFrom_ = from;
        damageTo_ = to;
    }
    toldEnd_ = to;
    return true;
}

bool ChunkChain::Walker::take(const Held& held)
{
    const qint64 end = held.chunk.offset + held.chunk.size;
    if (held.repeated) {
        ++chain_.repeatedChunks_;
        return damage(held.chunk.offset, end);
    }
    if (!flushDamage())
        return false;
    toldEnd_ = end;
    return chunkSink_(held.chunk);
}

bool ChunkChain::Walker::release()
{
    // The last confirmed chunk waits until the chain lands again after it:
    // a chunk whose end only happens to be a place the index tells (a range
    // cut out of it or put into it) is given up with what follows.
    const auto laterConfirmed = [this]() { return held_.size() > 1 && held_[1].confirmed; };
    while (!held_.empty() && ((held_.front().confirmed && laterConfirmed()) || held_.size() > kHeldMost)) {
        if (held_.front().passed)
            --passes_;
        if (!take(held_.front()))
            return false;
        held_.pop_front();
    }
    return true;
}

bool ChunkChain::Walker::run()
{
    while (at_ < n_) {
        if (!index_.reach(qMax(rec_, maxRec_)) || !step())
            return false;
        if (failed())
            return false;
        report(at_);
    }
    for (Held& held : held_) {
        if (!take(held))
            return false;
    }
    held_.clear();
    if (!flushDamage())
        return false;
    if (progress_)
        progress_(n_);
    return !failed();
}

bool ChunkChain::Walker::showsChain()
{
    // The first record holds bytes (a null one is what the bytes of -1 read
    // as); after it a null chunk links the chain as in a walk.
    qint64 at = 0;
    bool fromStart = true;
    for (qint64 records = 0; at < n_ && records < kLeadsOn; ++records) {
        qint64 size = 0;
        const Read result = records == 0 ? read(at, &size) : link(at, &size);
        if (failed())
            return false;
        if (result == Read::Cut || result == Read::Torn) {
            fromStart = records > 0;
            break;
        }
        if (result != Read::Chunk) {
            fromStart = false;
            break;
        }
        at += size;
    }
    if (fromStart && at > 0)
        return true;
    // Damage at the start (a lost page, a damaged length): a chain found
    // again past it, as a walk finds it, of kLeadsOn chunks at least (one
    // that only reaches the end may be chance where the journal is short).
    for (at = 0; at < n_; ++at) {
        qint64 size = 0;
        const Read result = found(at, &size);
        if (failed())
            return false;
        if (result == Read::Zero) {
            at = qMax(at, data_.endOfZeros(at) - 1);
            continue;
        }
        if (result != Read::Chunk || !leadsOn(at))
            continue;
        qint64 chunks = 0;
        for (qint64 x = at; chunks < kLeadsOn && x < n_ && found(x, &size) == Read::Chunk; x += size)
            ++chunks;
        if (failed())
            return false;
        if (chunks >= kLeadsOn)
            return true;
    }
    return false;
}

bool ChunkChain::Walker::step()
{
    qint64 size = 0;
    const Read result = link(at_, &size);
    if (failed())
        return false;
    const qint64 told = toldAt(at_, rec_);
    if (told >= 0) {
        rec_ = told;
        // Past the records found already: the repeated range has ended.
        if (repeatUntil_ >= 0 && told > repeatUntil_)
            repeatUntil_ = -1;
    }
    if (result == Read::Cut)
        return takeCut(told);
    if (result != Read::Chunk)
        return broke(result);
    if (told >= 0 && repeatUntil_ < 0)
        maxRec_ = qMax(maxRec_, told);

    const qint64 end = at_ + size;
    const Held held{Chunk{at_, size, told >= 0 ? index_.ms(told) : -1}, told, false, false, repeatUntil_ >= 0};
    // A chunk that runs over places the index tells is none, whatever it
    // comes to (one may be a damaged record).
    const int passed = passedRecords(rec_, at_, end);
    if (passes_ + passed > kPassesAllowed)
        return broke(Read::Garbage);
    // The chain lands on a place the index tells. A chunk whose place and
    // end the index tells as one record and the next confirms the chunks
    // before it (a place shifted data comes to by chance does not).
    const qint64 landed = end < n_ ? toldAt(end, rec_ + 1) : -1;
    if (landed >= 0 || end == n_) {
        held_.push_back(held);
        if (end == n_ || (told >= 0 && landed != told && landed >= told - 1 && landed <= told + kNearRecords + 1)) {
            for (Held& h : held_)
                h.confirmed = true;
        }
        passes_ = 0;
        if (landed >= 0) {
            lastLand_ = landed;
            untoldSinceLand_ = 0;
            rec_ = landed;
        }
    } else {
        passes_ += passed;
        held_.push_back(held);
        held_.back().passed = passed > 0;
        if (told < 0)
            ++untoldSinceLand_;
        ++rec_;
    }
    at_ = end;
    return release();
}

bool ChunkChain::Walker::takeCut(qint64 told)
{
    // A length that runs past the end is the last chunk, cut short, where
    // the chain came to it whole (or the index tells it); else it is damage.
    const bool reached = passes_ == 0 && (told >= 0 || !held_.empty() || at_ == 0);
    if (!reached || n_ - at_ <= kPrefix || passedRecords(rec_, at_, n_) > 0)
        return broke(n_ - at_ <= kPrefix ? Read::Torn : Read::Garbage);
    for (Held& held : held_) {
        if (!take(held))
            return false;
    }
    held_.clear();
    chain_.lastChunkCut_ = true;
    if (!take(Held{Chunk{at_, n_ - at_, told >= 0 ? index_.ms(told) : -1}, told, true, false, repeatUntil_ >= 0}))
        return false;
    at_ = n_;
    return true;
}

bool ChunkChain::Walker::broke(Read result)
{
    const qint64 b = at_;
    // Chunks that end after limit are damaged. Zeros where data never
    // reached the disk begin where a write ended (the chunks before are
    // whole, whatever zeros they end with) or with a page: one that begins
    // inside the last chunk ends it.
    qint64 limit = b;
    // Zeros a power loss left: a page of them, or a run of a page or more
    // (to the end); others are read as a damaged length.
    bool zeroed = false;
    qint64 zeros = b;
    if (result == Read::Zero) {
        const bool page = isLostPage(b, toldEnd_, &zeros);
        const qint64 end = data_.endOfZeros(b);
        zeroed = page || end - zeros >= kPage || end >= n_;
        if (page)
            limit = b - b % kPage;
        if (zeroed)
            ++chain_.zeroedPlaces_;
    }
    ++chain_.damagedPlaces_;

    // What the chain found before the break is kept as far as it is
    // whole: up to a chunk that ran over a place the index tells, and
    // short of the last one that led to garbage unless the index confirmed
    // it. A chunk at the last place the index tells has no later place to
    // confirm its end; as its record is written after it, the chunk is
    // whole where the damage begins at its end.
    std::size_t kept = 0;
    for (; kept < held_.size(); ++kept) {
        const Held& held = held_[kept];
        if (held.chunk.offset + held.chunk.size > limit || held.passed)
            break;
        if (!held.confirmed && (result == Read::Garbage || (result == Read::Zero && !zeroed)) && kept + 1 == held_.size()
            && (held.rec < 0 || !isLastTold(held.rec)))
            break;
    }
    // The last confirmed chunk and those after it wait for what the chain
    // is found again by: where that is a shift of the index's places
    // against the data from within them on, or a chain the index's places
    // do not fit (a range was cut out of them or put into them), they are
    // damaged too.
    const bool waiting = kept > 0 && held_.front().confirmed && result != Read::Torn && !zeroed;
    const std::vector<Held> group(held_.begin(), held_.begin() + std::ptrdiff_t(kept));
    const std::vector<Held> walked(held_.begin(), held_.end());
    held_.clear();
    passes_ = 0;
    if (!waiting) {
        for (const Held& held : group) {
            if (!take(held))
                return false;
        }
    }
    const qint64 groupEnd = group.empty() ? toldEnd_ : group.back().chunk.offset + group.back().chunk.size;
    const qint64 shift = shift_;
    suspectRec_ = waiting ? group.front().rec : -1;
    const qint64 next = resync(toldEnd_, waiting ? groupEnd : -1, zeroed ? zeros : -1);
    suspectRec_ = -1;
    if (failed())
        return false;
    if (waiting && shift_ == shift && !ignoreIndex_ && next >= groupEnd) {
        for (const Held& held : group) {
            if (!take(held))
                return false;
        }
    } else if (waiting && group.front().rec >= 0) {
        maxRec_ = qMin(maxRec_, group.front().rec - 1);
    }
    // Where the index's places were found shifted, the chunks walked just
    // before that the shifted places tell are the chain's too.
    if (shift_ != shift && !ignoreIndex_) {
        std::size_t last = 0;
        while (last < walked.size() && walked[last].chunk.offset + walked[last].chunk.size <= next)
            ++last;
        std::size_t first = last;
        qint64 end = next;

        while (first > 0 && walked[first - 1].chunk.offset + walked[first - 1].chunk.size == end
               && walked[first - 1].chunk.offset >= toldEnd_ && toldAt(walked[first - 1].chunk.offset) >= 0) {
            --first;
            end = walked[first].chunk.offset;
        }
        if (first < last && !damage(toldEnd_, walked[first].chunk.offset))
            return false;
        for (std::size_t i = first; i < last; ++i) {
            Held held = walked[i];
            held.rec = toldAt(held.chunk.offset);
            held.chunk.ms = index_.ms(held.rec);
            held.repeated = repeatUntil_ >= 0 && held.rec <= repeatUntil_;
            if (!take(held))
                return false;
        }
    }
    if (!damage(toldEnd_, next))
        return false;
    at_ = next;
    return true;
}


qint64 ChunkChain::Walker::resync(qint64 from, qint64 shiftedBefore, qint64 notBefore)
{
    // The first place the index tells after the candidate (its record
    // cursor), and whether the index lacks records before it.
    qint64 cursor = qMax(lastLand_ + 1, index_.first());
    qint64 toldNext = -1;
    int lacking = -1; // not known yet for toldNext
    const auto toldAfter = [this, &cursor](qint64 at) {
        while (cursor < index_.count() && index_.reach(cursor) && index_.isHeld(cursor)
               && (index_.place(cursor) < 0 || index_.place(cursor) - shift_ <= at))
            ++cursor;
        return cursor < index_.count() && index_.isHeld(cursor);
    };
    // Where the places the index tells all fail (its places shifted by a
    // range the data lost or gained, where the chunks' sizes cannot tell
    // by how much), a chain that leads to the end is looked for from the
    // start again.
    int toldFailed = 0;
    bool distrust = false;
    const qint64 first = qMax(from + 1, notBefore);
    const qint64 distrustAfter = qBound(kDistrustLeast, (n_ - first) / 8, kDistrustAfter);
    ignoreIndex_ = false;
    for (qint64 at = first;; ++at) {
        if (!distrust && toldFailed >= kToldFailedMost && (at - first >= distrustAfter || at >= n_)) {
            distrust = true;
            at = first;
        }
        if (at >= n_)
            break;
        report(at);
        const bool toldAhead = toldAfter(at);
        if (toldAhead && cursor != toldNext) {
            toldNext = cursor;
            lacking = -1;
        }
        qint64 size = 0;
        const Read result = read(at, &size);
        const qint64 told = toldAt(at);
        if (failed())
            return n_;
        // Zeros are no chunk: on at their end or the next place told.
        if (result == Read::Zero && told < 0) {
            qint64 skipTo = data_.endOfZeros(at);
            if (toldAhead)
                skipTo = qMin(skipTo, index_.place(cursor) - shift_);
            at = qMax(at, skipTo - 1);
            continue;
        }
        // Within chunks that wait, only the index's places shifted (or not
        // fitting at all) find the chain.
        const bool shiftedOnly = at < shiftedBefore && !distrust;
        // A place the index tells, whose chain leads on. (Else the place may
        // still be one where shifted data has a chunk.)
        if (told >= 0) {
            if (!shiftedOnly && holds(at, told)) {
                rec_ = told;
                return at;
            }
            if (result != Read::Zero)
                ++toldFailed;
        }
        if (failed())
            return n_;
        // A chain whose chunks have the sizes the index tells elsewhere:
        // its places are shifted against the data from here.
        if (matchesIndex(at))
            return at;
        if (shiftedOnly)
            continue;
        // Where the index lacks records, a chain that leads to the next
        // place it tells; past its last place, one that leads on (to the
        // end, or far enough to the next damage).
        if (!toldAhead || distrust) {
            if (leadsOn(at)) {
                rec_ = qMax(rec_, maxRec_ + 1);
                // Places the index tells do not fit this chain: they are
                // left aside until it breaks again.
                ignoreIndex_ = distrust;
                return finestChain(at, n_);
            }
        } else {
            if (lacking < 0)
                lacking = lacksRecords(toldNext) ? 1 : 0;
            const qint64 target = index_.place(toldNext) - shift_;
            if (lacking == 1 && probe(at, target) >= 0) {
                at = finestChain(at, target);
                const qint64 chunks = probe(at, target);
                rec_ = chunks >= 0 ? toldNext - chunks : qMax(rec_, maxRec_ + 1);
                return at;
            }
        }
        if (failed())
            return n_;
    }
    return n_;
}

qint64 ChunkChain::Walker::finestChain(qint64 first, qint64 target)
{
    // Chains that lead to target meet the first one found on its way (at
    // target, if not before). Of the chains from within its first hops, the
    // one with the most chunks up to where they meet is taken (on a tie the
    // one that begins first): bytes of a chunk read as a length make a
    // chain of fewer, longer hops over the chunks of the true one.
    std::unordered_map<qint64, qint64> reference; // place on the first chain, hops from first
    qint64 place = first;
    qint64 end = first;
    for (qint64 hops = 0; place < target && hops < kChainCompared; ++hops) {
        reference.emplace(place, hops);
        if (hops == kRegionHops)
            end = place;
        qint64 size = 0;
        if (found(place, &size) != Read::Chunk)
            break;
        place += size;
    }
    reference.emplace(place, qint64(reference.size()));
    if (end == first)
        end = place;
    // Of each place walked: the hops from it to where it meets the first
    // chain, and that place's hops on it (-1: they do not meet).
    struct Meeting
    {
        qint64 hops;
        qint64 at;
    };
    std::unordered_map<qint64, Meeting> walked;
    std::vector<qint64> path;
    qint64 best = first;
    qint64 bestScore = 0;
    // Lengths within the chunks of a chain may make a second chain beside
    // it that leads on as far and never meets it: a frame that tells its
    // own length as 4 bytes at the place a chunk's length stands (node
    // frame 2, read one frame a chunk, at its bytes 2 to 5) makes one 6
    // bytes into every record, and it passes a damaged length of the
    // records' own. Both fit the bytes; the chunks of the records' chain
    // are the recording's frames, and the frames' own check tells them: a
    // chain beside is taken where most of its chunks are frames, more of
    // them than of the one found (bytes that are no frames pass the check
    // by chance, now and then).
    qint64 beside = -1;
    int besideFrames = -1;
    for (qint64 at = first + 1; at < end && !failed(); ++at) {
        path.clear();
        qint64 x = at;
        Meeting meeting{0, -1};
        for (;;) {
            const auto met = reference.find(x);
            if (met != reference.end()) {
                meeting = Meeting{0, met->second};
                break;
            }
            const auto known = walked.find(x);
            if (known != walked.end()) {
                meeting = known->second;
                break;
            }
            qint64 size = 0;
            if (x >= target || qint64(path.size()) >= kChainCompared || found(x, &size) != Read::Chunk)
                break;
            path.push_back(x);
            x += size;
        }
        // the places of the path, each with its hops to the meeting
        for (std::size_t i = 0; i < path.size() && walked.size() < kDeadEndsKept; ++i)
            walked.emplace(path[i], Meeting{meeting.at < 0 ? 0 : meeting.hops + qint64(path.size() - i), meeting.at});
        if (meeting.at < 0) {
            if (target == n_ && leadsOn(at)) {
                int chunks = 0;
                const int frames = framesOn(at, &chunks);
                if (2 * frames > chunks && frames > besideFrames) {
                    beside = at;
                    besideFrames = frames;
                }
            }
            continue;
        }
        const qint64 score = meeting.hops + qint64(path.size()) - (meeting.at - reference.at(first));
        if (score > bestScore && leadsTo(at, target)) {
            best = at;
            bestScore = score;
        }
    }
    if (beside >= 0 && besideFrames > framesOn(best))
        return beside;
    return best;
}

int ChunkChain::Walker::framesOn(qint64 at, int* chunks)
{
    int frames = 0;
    int hop = 0;
    QByteArray bytes;
    for (; hop < kFramesCompared && at < n_; ++hop) {
        qint64 size = 0;
        if (found(at, &size) != Read::Chunk)
            break;
        const qint64 length = size - kPrefix;
        if (length <= kLongestFrame) {
            bytes.resize(int(length));
            if (!data_.read(at + kPrefix, int(length), bytes.data()))
                break;
            if (ZAlgo::verifyCheckSum8(bytes.constData(), static_cast<unsigned short>(length)))
                ++frames;
        }
        at += size;
    }
    if (chunks)
        *chunks = hop;
    return frames;
}

bool ChunkChain::Walker::holds(qint64 at, qint64 told)
{
    // The chain from a place told lands on the next places told, twice
    // (once may be chance), or on one and leads on without running over any
    // (the index lacks records after), or to the end.
    qint64 rec = told;
    int passes = 0;
    int landings = 0;
    for (int hop = 0; hop < kHoldsHops; ++hop) {
        qint64 size = 0;
        const Read result = link(at, &size);
        // A chunk cut short by the end is the last the index tells.
        if (result == Read::Cut)
            return n_ - at > kPrefix && passes == 0 && isLastTold(rec);
        if (result != Read::Chunk)
            return false;
        const qint64 end = at + size;
        passes += passedRecords(rec, at, end);
        if (passes > kPassesAllowed)
            return false;
        if (end == n_)
            return true;
        const qint64 landed = toldAt(end, rec + 1);
        if (landed >= 0 && ++landings >= 2)
            return true;
        rec = landed >= 0 ? landed : rec + 1;
        at = end;
    }
    return passes == 0 && landings > 0;
}

bool ChunkChain::Walker::matchesIndex(qint64 at)
{
    // The chain's sizes from at, as far as kCompared chunks.
    qint64 sizes[kCompared];
    int count = 0;
    qint64 place = at;
    const auto next = [this, &sizes, &count, &place]() {
        qint64 size = 0;
        if (place >= n_ || found(place, &size) != Read::Chunk)
            return false;
        sizes[count++] = size;
        place += size;
        return true;
    };
    // A chain that comes to places the index tells as it stands (after a
    // first hop: a chunk's bytes read as a length that leads to the next)
    // is found there, not here.
    int landings = 0;
    while (count < kFingerprint) {
        if (!next())
            return false;
        if (toldAt(place) >= 0 && ++landings > 1)
            return false;
    }
    const std::vector<qint64>* same = index_.withSizes(Sizes{sizes[0], sizes[1], sizes[2]});
    if (!same || same->size() >= kSameSizesKept)
        return false;
    while (count < kCompared && next()) {
    }
    // Chunks all of one size tell no place: a chain inside them, as far
    // into each, has their sizes too.
    if (std::all_of(sizes + 1, sizes + count, [&sizes](qint64 size) { return size == sizes[0]; }))
        return false;
    // The one record whose next ones agree the longest.
    qint64 best = -1;
    int bestAgreed = 0;
    bool tie = false;
    for (const qint64 k : *same) {
        int agreed = kFingerprint;
        while (agreed < count && index_.place(k + agreed + 1) >= 0
               && index_.place(k + agreed + 1) - index_.place(k + agreed) == sizes[agreed])
            ++agreed;
        tie = agreed == bestAgreed || (agreed < bestAgreed && tie);
        if (agreed > bestAgreed) {
            best = k;
            bestAgreed = agreed;
        }
    }
    if (best < 0 || tie || bestAgreed < qMin(count, kAgreed))
        return false;
    // The records found already, but for a chunk that waits to be given up.
    const qint64 found = suspectRec_ >= 0 ? qMin(maxRec_, suspectRec_ - 1) : maxRec_;
    shift_ = index_.place(best) - at;
    rec_ = best;
    // Records found already: the data holds their chunks a second time.
    if (best <= found)
        repeatUntil_ = found;
    return true;
}

qint64 ChunkChain::Walker::probe(qint64 at, qint64 target)
{
    std::vector<qint64> visited;
    qint64 chunks = 0;
    const auto failedAfter = [this, &visited]() {
        if (visited.size() >= 4) {
            if (deadEnds_.size() + visited.size() > kDeadEndsKept)
                deadEnds_.clear();
            deadEnds_.insert(visited.begin(), visited.end());
        }
        return qint64(-1);
    };
    while (at < target) {
        if (deadEnds_.count(at))
            return failedAfter();
        visited.push_back(at);
        qint64 size = 0;
        const Read result = found(at, &size);
        if (result != Read::Chunk || failed())
            return failedAfter();
        at += size;
        ++chunks;
    }
    return at == target ? chunks : failedAfter();
}

bool ChunkChain::Walker::leadsOn(qint64 at)
{
    // The chunks from each place walked up to where the chain breaks (or
    // kLeadsOn, where it goes that far or reaches the end).
    std::vector<qint64> path;
    qint64 more = 0;
    for (qint64 x = at;;) {
        if (x == n_ || qint64(path.size()) >= kLeadsOn) {
            more = kLeadsOn;
            break;
        }
        const auto known = chunksOn_.find(x);
        if (known != chunksOn_.end()) {
            more = known->second;
            break;
        }
        qint64 size = 0;
        if (found(x, &size) != Read::Chunk || failed())
            break;
        path.push_back(x);
        x += size;
    }
    if (chunksOn_.size() + path.size() > kDeadEndsKept)
        chunksOn_.clear();
    for (std::size_t i = 0; i < path.size(); ++i)
        chunksOn_[path[i]] = qMin(kLeadsOn, more + qint64(path.size() - i));
    return qMin(kLeadsOn, more + qint64(path.size())) >= kLeadsOn;
}

bool ChunkChain::Walker::isLostPage(qint64 at, qint64 from, qint64* zerosFrom)
{
    qint64 zeros = at;
    char byte = 0;
    while (zeros > from && data_.read(zeros - 1, 1, &byte) && byte == 0)
        --zeros;
    if (zerosFrom)
        *zerosFrom = zeros;
    return at - at % kPage >= zeros;
}

bool ChunkChain::Walker::isLastTold(qint64 rec)
{
    // Records known to tell no place are not read again: a stretch of
    // them is asked about at every break within it.
    const qint64 from = rec + 1;
    qint64 k = from;
    while (k < index_.count()) {
        if (k >= untoldFrom_ && k < untoldTo_) {
            k = untoldTo_;
            continue;
        }
        if (!index_.reach(k) || !index_.isHeld(k) || index_.place(k) >= 0)
            break;
        ++k;
    }
    untoldFrom_ = from <= untoldTo_ && k >= untoldFrom_ ? qMin(from, untoldFrom_) : from;
    untoldTo_ = k;
    return k >= index_.count();
}

bool ChunkChain::Walker::lacksRecords(qint64 told)
{
    const qint64 first = lastLand_ + 1;
    if (told - first > kLackCounted)
        return true;
    qint64 lacking = 0;
    for (qint64 k = first; k < told; ++k) {
        if (index_.place(k) < 0)
            ++lacking;
    }
    return lacking > untoldSinceLand_;
}

bool ChunkChain::showsLayout()
{
    const ChunkSink noChunk;
    const DamageSink noDamage;
    const std::function<void(qint64)> noProgress;
    return Walker(*this, noChunk, noDamage, noProgress).showsChain();
}

bool ChunkChain::walk(const ChunkSink& chunk, const DamageSink& damaged, const std::function<void(qint64)>& progress)
{
    lastChunkCut_ = false;
    damagedPlaces_ = 0;
    zeroedPlaces_ = 0;
    repeatedChunks_ = 0;
    Walker walker(*this, chunk, damaged, progress);
    const bool walked = walker.run();
    indexFailed_ = !files_->data.failed() && files_->index.failed();
    if (files_->data.failed())
        errorString_ = files_->data.errorString();
    else if (files_->index.failed())
        errorString_ = files_->index.errorString();
    return walked;
}
