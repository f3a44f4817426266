#pragma once

#include <QElapsedTimer>

namespace CustomizeProtocol {

// Lets one report through per interval and counts the ones held back, so
// that a stream of bad frames cannot flood the log. Used by one thread.
class RateLimitedLog
{
public:
    explicit RateLimitedLog(int intervalMs = 1000);

    // True when a report may go out now; heldBack then receives the number
    // of reports held back since the last one that went out.
    bool take(int* heldBack);

private:
    int intervalMs_;
    QElapsedTimer clock_;
    int heldBack_ = 0;
};

} // namespace CustomizeProtocol
