#include "device_link/protocol/protocolframeextraction.h"

#include "common/zlog.h"
#include "common/zthreadmanager.h"
#include "device_link/protocol/protocolbase.h"

#include <QMutexLocker>

#include <algorithm>
#include <cstring>

ProtocolFrameExtraction* ProtocolFrameExtraction::me = nullptr;

namespace {

// First position at or after from where needle starts in data; -1 if none.
int findBytes(const char* data, int size, int from, const char* needle, int needleSize)
{
    if (needleSize <= 0 || from < 0)
        return -1;
    const char first = needle[0];
    const char* p = data + from;
    const char* const last = data + size - needleSize; // last possible start
    while (p <= last) {
        p = static_cast<const char*>(std::memchr(p, first, std::size_t(last - p) + 1));
        if (!p)
            return -1;
        if (needleSize == 1 || std::memcmp(p + 1, needle + 1, std::size_t(needleSize - 1)) == 0)
            return int(p - data);
        ++p;
    }
    return -1;
}

// The smallest shift at which the header can start again while an earlier
// start of it is still under way: its size for a header that no end of its
// own begins again (55 04), less for one that does (5C 5C: 1, AA BA AA: 2).
// No hit lies nearer than this to the one before it.
int headerStep(const QByteArray& header)
{
    const int size = header.size();
    const char* const bytes = header.constData();
    for (int shift = 1; shift < size; ++shift) {
        if (bytes[shift] == bytes[0] && std::memcmp(bytes, bytes + shift, std::size_t(size - shift)) == 0)
            return shift;
    }
    return size;
}

} // namespace

ProtocolFrameExtraction* ProtocolFrameExtraction::createInstance(QObject* parent)
{
    if (!me)
        me = new ProtocolFrameExtraction(parent);
    return me;
}

ProtocolFrameExtraction::ProtocolFrameExtraction(QObject* parent)
    : QObject(parent)
{
    ProtocolDataProcessor* processor = ProtocolDataProcessor::createInstance(nullptr);
    ZThreadManager::moveObjectToThread(processor, ZThreadManager::kThreadDataProcessing);
    tick_ = new ZDemandTick(
        kPassIntervalMs, [this] { return tick(); }, "protocol frame extraction handle timer create failed", this);
    connect(processor, &ProtocolDataProcessor::framesFinished, this, &ProtocolFrameExtraction::checkDrained,
            Qt::DirectConnection);
}

ProtocolFrameExtraction::~ProtocolFrameExtraction()
{
    if (me == this)
        me = nullptr;
}

void ProtocolFrameExtraction::appendNewData(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    bool wake = true;
    {
        QMutexLocker locker(&inputMutex_);
        appendedBytes_ += bytes.size();
        if (isEnabled_.load() && !ProtocolBase::isAnyUsedForRead()) {
            // No protocol reads, so a pass would keep nothing but the last
            // byte, where a header may begin once one reads again: that
            // byte is kept here, and the thread sleeps on, unless a pass
            // from before kept more, which is to go.
            input_ = bytes.right(1);
            dropLeftover_ = true;
            wake = leftoverSize_.load() > 1;
            if (!wake)
                examinedBytes_.store(appendedBytes_.load());
        } else {
            input_.append(bytes);
        }
    }
    if (wake)
        tick_->wake();
}

bool ProtocolFrameExtraction::isTicking() const
{
    return tick_->isTicking();
}

ZDemandTick::Outcome ProtocolFrameExtraction::tick()
{
    if (!isEnabled_.load()) {
        // Bytes that came while passes are off wait for the first pass
        // after they are switched on: the tick keeps looking until then.
        QMutexLocker locker(&inputMutex_);
        return input_.isEmpty() ? ZDemandTick::Outcome::kNothing : ZDemandTick::Outcome::kLeft;
    }
    if (ZThreadManager::isGuiThread())
        zDebug() << "ProtocolFrameExtraction shouldn't be in gui thread";
    return handleData() ? ZDemandTick::Outcome::kDone : ZDemandTick::Outcome::kNothing;
}

int ProtocolFrameExtraction::findTail(int protocolIndex, const QByteArray& tail, int from)
{
    // Searches of one protocol within a pass reuse the last answer: a search
    // from a later start finds the same tail as long as it lies after that
    // start, and no tail at all when there was none.
    TailSearch& last = tailSearches_[std::size_t(protocolIndex)];
    if (last.from >= 0 && last.from <= from && (last.hit < 0 || last.hit >= from))
        return last.hit;
    last.from = from;
    last.hit = findBytes(passData_, passSize_, from, tail.constData(), tail.size());
    return last.hit;
}

bool ProtocolFrameExtraction::handleData()
{
    QByteArray taken;
    {
        QMutexLocker locker(&inputMutex_);
        if (input_.isEmpty())
            return false;
        taken.swap(input_);
        takenUpTo_ = appendedBytes_.load();
        if (dropLeftover_) {
            leftover_.clear();
            acceptedInLeftover_ = 0;
        }
        dropLeftover_ = false;
    }

    // The registry stays locked for the pass, so that no protocol in use here
    // can be destroyed meanwhile.
    QMutexLocker registryLocker(&ProtocolBase::registryMutex_);
    const QList<ProtocolBase*> protocols = ProtocolBase::allUsedProtocols_;

    QByteArray buffer;
    if (leftover_.isEmpty()) {
        buffer.swap(taken);
    } else {
        buffer.swap(leftover_);
        buffer.append(taken);
        taken.clear();
    }
    leftover_.clear();
    const int size = buffer.size();
    const char* const data = buffer.constData();
    keepFrom_ = size;
    passData_ = data;
    passSize_ = size;

    // Candidates: every occurrence of every header, also where one overlaps
    // the one before (a run of 5C is a hit of 5C 5C at each of its bytes but
    // the last): a hit that is no frame never hides a frame one byte later.
    candidates_.clear();
    int longestHeader = 0;
    bool hasTail = false;
    for (int i = 0; i < protocols.size(); ++i) {
        const ProtocolBase* protocol = protocols.at(i);
        const QByteArray& header = protocol->header_;
        const int headerSize = header.size();
        if (headerSize == 0)
            continue; // never registered; kept out of the search all the same
        longestHeader = std::max(longestHeader, headerSize);
        hasTail = hasTail || !protocol->isFixedLength_;
        const int step = headerStep(header);
        for (int hit = findBytes(data, size, 0, header.constData(), headerSize); hit >= 0;
             hit = findBytes(data, size, hit + step, header.constData(), headerSize)) {
            candidates_.push_back(FrameCandidate{i, hit, protocol->length_});
        }
    }
    if (protocols.size() > 1) {
        std::sort(candidates_.begin(), candidates_.end(), [](const FrameCandidate& a, const FrameCandidate& b) {
            return a.offset != b.offset ? a.offset < b.offset : a.length < b.length;
        });
    }
    if (hasTail)
        tailSearches_.assign(std::size_t(protocols.size()), TailSearch());

    // Walk: settle the length, verify, accept. Candidates that start inside an
    // accepted frame are passed over, also inside the end of one that the
    // last pass accepted and kept.
    int acceptedEnd = acceptedInLeftover_;
    for (const FrameCandidate& candidate : candidates_) {
        if (candidate.offset < acceptedEnd)
            continue;
        ProtocolBase* protocol = protocols.at(candidate.protocolIndex);
        const char* const start = data + candidate.offset;
        const int remaining = size - candidate.offset;
        // The length: fixed, read from the frame or measured up to the tail;
        // unknown while the bytes that tell it are not all at hand.
        bool known;
        int length;
        if (protocol->isFixedLength_) {
            known = protocol->updateLength(start, static_cast<unsigned long>(remaining));
            length = protocol->length_;
        } else {
            const int hit = findTail(candidate.protocolIndex, protocol->tail_,
                                     candidate.offset + protocol->header_.size());
            known = hit >= 0;
            length = known ? hit - candidate.offset + protocol->tail_.size() : 0;
            if (known && length >= protocol->shortestLength_) {
                if (length >= protocol->minLength_)
                    protocol->length_ = length;
                length = protocol->length_;
            }
        }
        // Shorter than the protocol's own items (a header hit inside a frame
        // whose length field reads a small value): no frame, and nothing is
        // kept for it, so it neither ends nor hides a frame around it.
        if (known && length < protocol->shortestLength_)
            continue;
        if (!known || length > remaining) {
            if (keepFrom_ == size)
                keepFrom_ = candidate.offset;
            continue;
        }
        if (!protocol->verify(start))
            continue;
        accepted_.push_back(ProtocolDataProcessor::QueuedFrame{protocol, QByteArray(start, length)});
        keepFrom_ = size;
        acceptedEnd = candidate.offset + length;
    }
    if (!accepted_.empty()) {
        if (ProtocolDataProcessor::me)
            ProtocolDataProcessor::me->appendFrames(accepted_);
        accepted_.clear();
    }

    // Leftover: from the first incomplete candidate after the last accepted
    // frame; otherwise the tail that may hold the start of a header split
    // between two chunks (the longest header less one byte, at least the last
    // byte, and nothing of an accepted frame but its last byte).
    if (keepFrom_ < size) {
        leftover_ = buffer.mid(keepFrom_);
        acceptedInLeftover_ = 0;
    } else {
        int from = std::max(size - std::max(1, longestHeader - 1), acceptedEnd);
        from = std::min(from, size - 1);
        leftover_ = buffer.mid(from);
        acceptedInLeftover_ = std::max(0, acceptedEnd - from);
    }
    if (leftover_.size() > kMaxLeftover)
        leftover_ = leftover_.right(kMaxLeftover);
    leftoverSize_.store(leftover_.size());
    passData_ = nullptr;
    passSize_ = 0;
    {
        QMutexLocker locker(&inputMutex_);
        if (takenUpTo_ > examinedBytes_.load())
            examinedBytes_.store(takenUpTo_);
    }
    emit passFinished();
    checkDrained();
    return true;
}

qint64 ProtocolFrameExtraction::unexaminedBytes() const
{
    return appendedBytes_.load() - examinedBytes_.load();
}

qint64 ProtocolFrameExtraction::pendingFrames() const
{
    const ProtocolDataProcessor* processor = ProtocolDataProcessor::me;
    return processor ? processor->queuedFrames() - processor->finishedFrames() : 0;
}

bool ProtocolFrameExtraction::isDrained() const
{
    // Bytes first: a pass queues its frames before it counts its bytes
    // examined, so no frame can slip between the two looks.
    return unexaminedBytes() == 0 && pendingFrames() == 0;
}

void ProtocolFrameExtraction::notifyWhenDrained()
{
    drainWatched_.store(true);
    checkDrained();
}

void ProtocolFrameExtraction::checkDrained()
{
    if (!drainWatched_.load() || !isDrained() || !drainWatched_.exchange(false))
        return;
    emit drained();
}
