#pragma once

#include "common/zdisplaydrops.h"
#include "common/zlog.h"

#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QSharedPointer>
#include <QString>

namespace Pellaron {

// The bounded queue through which a UWB decoder hands its records to its
// window: the decoder appends one record per frame in the frame-processing
// thread, the window takes all of them at once in the GUI thread. It never
// holds more than kMaxSize records; the oldest is dropped, with a warning,
// when a new one would exceed it. Records are never changed once queued.
// While nobody takes the records (a hidden window) every frame drops one, so
// the warning is repeated at most once a second, counting what it left out.
// Drops between two takes less than kShownGapMs apart (a shown window that
// cannot keep up; windows take at least once a second) also count in
// ZDisplayDrops.
template <typename Record>
class DataQueue
{
public:
    using Pointer = QSharedPointer<Record>;
    static constexpr int kMaxSize = 1000;

    // name: the owner's protocol name, the head of the warning.
    explicit DataQueue(const QString& name)
        : name_(name)
    {
    }

    DataQueue(const DataQueue&) = delete;
    DataQueue& operator=(const DataQueue&) = delete;

    const QString& name() const { return name_; }

    static constexpr qint64 kWarningIntervalMs = 1000;
    static constexpr qint64 kShownGapMs = 10000;

    void append(const Pointer& record)
    {
        bool report = false;
        qint64 unreported = 0;
        {
            QMutexLocker locker(&mutex_);
            datas_.append(record);
            if (datas_.size() > kMaxSize) {
                datas_.removeFirst();
                ++dropsSinceTake_;
                if (!lastWarning_.isValid() || lastWarning_.elapsed() >= kWarningIntervalMs) {
                    report = true;
                    unreported = unreportedDrops_;
                    unreportedDrops_ = 0;
                    lastWarning_.start();
                } else {
                    ++unreportedDrops_;
                }
            }
        }
        if (!report)
            return;
        QString text = name_ + QStringLiteral(":datas_.size() > 1000, previous data will be discarded");
        if (unreported > 0)
            text += QStringLiteral(" (%1 more discarded since the last warning)").arg(unreported);
        zWarning().noquote() << text;
    }

    // Every queued record, oldest first; the queue is left empty.
    QList<Pointer> takeAll()
    {
        QList<Pointer> all;
        QMutexLocker locker(&mutex_);
        all.swap(datas_);
        // Taken again soon after the last take: the window is shown, and
        // what was dropped meanwhile was left out of its view.
        if (dropsSinceTake_ > 0 && lastTake_.isValid() && lastTake_.elapsed() < kShownGapMs)
            ZDisplayDrops::add(dropsSinceTake_);
        dropsSinceTake_ = 0;
        lastTake_.start();
        return all;
    }

    int size() const
    {
        QMutexLocker locker(&mutex_);
        return datas_.size();
    }

private:
    const QString name_;
    mutable QMutex mutex_;
    QList<Pointer> datas_; // guarded by mutex_, oldest first
    QElapsedTimer lastWarning_;  // guarded by mutex_
    qint64 unreportedDrops_ = 0; // guarded by mutex_
    QElapsedTimer lastTake_;     // guarded by mutex_
    qint64 dropsSinceTake_ = 0;  // guarded by mutex_
};

} // namespace Pellaron
