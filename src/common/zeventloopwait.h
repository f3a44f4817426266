#pragma once

#include <functional>
#include <memory>

// One wait of the calling thread in a local event loop. The thread keeps
// serving its own events meanwhile. The wait is ended by the callable from
// ender(), which any thread may call at any time: before run() starts (run()
// then returns at once), while it runs, or after it returned (then nothing
// happens). Waits nest like local event loops do.
class ZEventLoopWait
{
public:
    ZEventLoopWait();
    ~ZEventLoopWait();

    ZEventLoopWait(const ZEventLoopWait&) = delete;
    ZEventLoopWait& operator=(const ZEventLoopWait&) = delete;

    std::function<void()> ender() const;
    void run();
    bool isEnded() const;

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};
