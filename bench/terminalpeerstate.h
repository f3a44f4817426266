#pragma once

// What the peer terminal's preloaded library (terminalpeershim.cpp) notes
// for bench_terminal, in a file both map: all counters start at 0.
#include <atomic>
#include <cstdint>

struct TerminalPeerState
{
    std::atomic<std::int64_t> driven;       // 1 once the port was opened and the display set
    std::atomic<std::int64_t> outputFound;  // 1 once the output document is watched
    std::atomic<std::int64_t> characters;   // the output document's characters
    std::atomic<std::int64_t> blocks;       // and its paragraphs
    std::atomic<std::int64_t> lastChangeNs; // CLOCK_MONOTONIC of its last change
    std::atomic<std::int64_t> changes;      // changes so far
};
