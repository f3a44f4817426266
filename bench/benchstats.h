#pragma once

#include <QByteArray>
#include <QFile>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <vector>

// Figures shared by the benchmarks.
namespace BenchStats {

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The p-th percentile (nearest rank) of the values; 0 for none.
inline double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t index =
        std::min(values.size() - 1, std::size_t(std::ceil(p / 100.0 * double(values.size()))) - 1);
    return values[index];
}

// A figure in kB of this process's status ("VmRSS:", "VmHWM:", ...); -1
// when it cannot be read.
inline long statusKb(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// Resident memory of this process in kB; -1 when it cannot be read.
inline long residentKb()
{
    return statusKb("VmRSS:");
}

// The most resident memory this process has had in kB (since the start, or
// since it was reset through /proc/self/clear_refs); -1 when it cannot be
// read.
inline long peakResidentKb()
{
    return statusKb("VmHWM:");
}

// Bytes of the heap in use (what malloc handed out and was not freed, large
// blocks mapped of their own included), in kB: resident memory that grows
// while this stays flat is the allocator keeping freed pages, not memory the
// program holds.
inline long heapInUseKb()
{
    const struct mallinfo2 info = mallinfo2();
    return long((info.uordblks + info.hblkhd) / 1024);
}

// Bytes the allocator holds free in its arenas, in kB: freed blocks it has
// not given back to the system. Resident memory grows beside a flat heap in
// use when this grows.
inline long heapFreeKb()
{
    const struct mallinfo2 info = mallinfo2();
    return long(info.fordblks / 1024);
}

} // namespace BenchStats
