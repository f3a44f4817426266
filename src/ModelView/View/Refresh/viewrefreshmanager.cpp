/*
 * Owns the timer whose ticks drive the refresh passes of the derived managers. Requests to start,
 * stop or re-time it travel as signals back to slots of the same object. The view manager pointer
 * takes a different path: it is set directly under a mutex that a pass also holds.
 */
#include "ModelView/View/Refresh/viewrefreshmanager.h"

#include "common/zlog.h"

#include <QTimer>

ViewRefreshManager::ViewRefreshManager(QObject* parent)
    : QObject(parent)
    , timer_(new QTimer(this))
{
    // The timer is a child, so it moves with the manager to another thread. The automatic
    // connections below then queue requests emitted elsewhere.
    timer_->setTimerType(Qt::PreciseTimer);
    connect(timer_, &QTimer::timeout, this, &ViewRefreshManager::handleTimeout);
    connect(this, &ViewRefreshManager::refreshChanged, this, &ViewRefreshManager::handleRefreshChanged);
    connect(this, &ViewRefreshManager::frequencyChanged, this, &ViewRefreshManager::handleFrequencyChanged);
}

ViewRefreshManager::~ViewRefreshManager() = default;

void ViewRefreshManager::setRefreshEnabled(bool enable)
{
    emit refreshChanged(enable);
}

void ViewRefreshManager::setFrequency(int frequency)
{
    emit frequencyChanged(frequency);
}

void ViewRefreshManager::setCurrentViewManager(ViewManager* viewManager)
{
    // Blocks until a running pass ends. A pass must not call this itself, as its thread already
    // holds the non-recursive mutex.
    QMutexLocker locker(&viewManagerMutex_);
    currentViewManager_ = viewManager;
}

ViewManager* ViewRefreshManager::currentViewManager() const
{
    QMutexLocker locker(&viewManagerMutex_);
    return currentViewManager_;
}

int ViewRefreshManager::intervalForFrequency(int frequency)
{
    // The upper bound keeps the division from reaching 0: 1000 gives 1 ms, but 1001 would give 0.
    // A frequency of 60 gives 16 ms.
    if (frequency <= 0 || frequency > 1000)
        return -1;
    return 1000 / frequency;
}

void ViewRefreshManager::handleRefreshChanged(bool enable)
{
    // Set a frequency first: a new QTimer has interval 0 and would fire on every turn of the event
    // loop.
    if (enable)
        timer_->start();
    else
        timer_->stop();
}

void ViewRefreshManager::handleFrequencyChanged(int frequency)
{
    const int interval = intervalForFrequency(frequency);
    // A rejected frequency leaves the timer at its former interval.
    if (interval < 0) {
        zWarning().noquote().nospace() << "frequency <=0 || frequency >1000 " << frequency;
        return;
    }
    timer_->setInterval(interval);
}
