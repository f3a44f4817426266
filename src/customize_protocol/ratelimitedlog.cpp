/*
 * Lets the first report through at once, as the clock has not started yet, then one per elapsed
 * interval.
 */
#include "customize_protocol/ratelimitedlog.h"

namespace CustomizeProtocol {

RateLimitedLog::RateLimitedLog(int intervalMs)
    : intervalMs_(intervalMs)
{
}

bool RateLimitedLog::take(int* heldBack)
{
    if (clock_.isValid() && clock_.elapsed() < intervalMs_) {
        ++heldBack_;
        return false;
    }
    // Only a report let through restarts the interval; held back calls do not prolong it. They
    // also leave *heldBack unwritten.
    clock_.start();
    *heldBack = heldBack_;
    heldBack_ = 0;
    return true;
}

} // namespace CustomizeProtocol
