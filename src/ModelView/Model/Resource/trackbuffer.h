#pragma once

#include <QVector>
#include <QtGlobal>

// The newest points of a track, oldest first, at most the length given with
// each point. Points that fell out are dropped in batches, so appending to a
// full track costs constant time on average even for long tracks of points
// that are expensive to move. Not locked: the owner guards it.
template <typename T>
class TrackBuffer
{
public:
    // Appends the point and keeps at most `keep` points (none for keep <= 0).
    // A shorter length takes effect here, with the next point.
    void append(const T& point, int keep)
    {
        points_.append(point);
        count_ = qMin(count_ + 1, qMax(0, keep));
        const int dropped = points_.size() - count_;
        if (dropped > qMax(64, count_ / 2))
            points_.erase(points_.begin(), points_.begin() + dropped);
    }

    // The kept points, oldest first.
    QVector<T> points() const { return points_.mid(points_.size() - count_); }

    void clear()
    {
        points_.clear();
        count_ = 0;
    }

private:
    // The kept points are the last count_ of points_; the ones before them
    // have fallen out and wait for the next batch.
    QVector<T> points_;
    int count_ = 0;
};
