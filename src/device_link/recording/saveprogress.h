#pragma once

#include "device_link/recording/journalfile.h"

#include <vector>

// How far a save made of steps in order has come, told as one done of total
// (JournalFile::Progress): each step has its share of the whole (by the time
// it takes, measured by bench_save_progress) and tells its own done of
// total. The whole reaches its total only at finish(), once the save is
// done; until then it never goes back.
class SaveProgress
{
public:
    SaveProgress(JournalFile::Progress progress, std::vector<double> shares);

    // Step index (from 0) has done of total.
    void step(int index, qint64 done, qint64 total);
    // The progress of step index, for a part of the save that tells its own.
    JournalFile::Progress of(int index);
    // The save is done.
    void finish();

    // The total told.
    static constexpr qint64 kWhole = 100000;

private:
    void tell(qint64 value);

    JournalFile::Progress progress_;
    std::vector<double> starts_; // of each step, and the end
    qint64 told_ = -1;
};
