#pragma once

#include <QString>

#include <functional>

class QWidget;

// The program's start-up and shut-down, called by main.
class ZStartup
{
public:
    // Optional calls into the start-up sequence, used by the start-up tests.
    struct Hooks
    {
        std::function<void()> beforeMainWindow;      // runs where the main window is made
        std::function<void(QWidget*)> afterShow;     // runs once the main window is shown
    };

    static int run(int argc, char** argv, const Hooks& hooks = {});

    // Sets the allocator's arenas and thresholds as the program runs with
    // them (run() does this first; benchmarks of parts of the program too).
    static void tuneAllocator();
    // The allocator's thresholds tuneAllocator() sets: blocks up to this
    // size come from the heap, and free memory at the heap's top beyond
    // that is given back to the system.
    static constexpr int kMmapThreshold = 32 * 1024 * 1024;
    static constexpr int kTrimThreshold = 8 * 1024 * 1024;

    // The application name: the executable's file name up to its first dot.
    static QString applicationNameFor(const QString& executablePath);
};
