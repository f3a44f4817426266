/*
 * Keeps one running total for the whole process in a relaxed atomic, which orders no other data.
 */
#include "common/zdisplaydrops.h"

#include <atomic>

namespace {

std::atomic<qint64> dropped {0};

} // namespace

void ZDisplayDrops::add(qint64 records)
{
    dropped.fetch_add(records, std::memory_order_relaxed);
}

qint64 ZDisplayDrops::total()
{
    return dropped.load(std::memory_order_relaxed);
}
