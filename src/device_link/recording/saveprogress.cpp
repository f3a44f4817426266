#include "device_link/recording/saveprogress.h"

#include <QtGlobal>

#include <utility>

SaveProgress::SaveProgress(JournalFile::Progress progress, std::vector<double> shares)
    : progress_(std::move(progress))
{
    double at = 0;
    for (const double share : shares) {
        starts_.push_back(at);
        at += qMax(0.0, share);
    }
    starts_.push_back(at);
}

void SaveProgress::step(int index, qint64 done, qint64 total)
{
    if (!progress_ || index < 0 || index + 1 >= int(starts_.size()) || starts_.back() <= 0)
        return;
    const double part = total > 0 ? qBound(0.0, double(done) / double(total), 1.0) : 0.0;
    const double start = starts_[std::size_t(index)];
    const double at = start + (starts_[std::size_t(index) + 1] - start) * part;
    // The whole only once finished.
    tell(qMin(kWhole - 1, qint64(at / starts_.back() * double(kWhole))));
}

JournalFile::Progress SaveProgress::of(int index)
{
    return [this, index](qint64 done, qint64 total) { step(index, done, total); };
}

void SaveProgress::finish()
{
    if (progress_)
        tell(kWhole);
}

void SaveProgress::tell(qint64 value)
{
    if (value <= told_)
        return;
    told_ = value;
    progress_(value, kWhole);
}
