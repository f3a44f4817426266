#pragma once

#include <QList>
#include <QMutex>
#include <QObject>

#include <functional>

class ZDemandTick;
class ZTimeHandle;

// The pool of the timer manager and its 1 ms tick. The tick runs only while
// handles are in the active list: arming a handle wakes it, a pass that
// leaves the list empty lets it sleep.
class ZTimerManager_P : public QObject
{
    Q_OBJECT
public:
    explicit ZTimerManager_P(QObject* parent);
    ~ZTimerManager_P() override;

    // Takes an idle handle (or makes one), arms it with ms and appends it to
    // the active list. onTimeout, when set, is called from the timer thread
    // when this arming fires; *arming receives the arming's number.
    ZTimeHandle* arm(int ms, std::function<void()> onTimeout, quint32* arming);
    // Active plus idle handles.
    int poolSize() const;
    int activeCount() const;
    // Whether the 1 ms timer runs (timer thread).
    bool isTickRunning() const;

private:
    // One pass; true while handles are left in the active list.
    bool tick();

    QList<ZTimeHandle*> active_;
    QList<ZTimeHandle*> idle_;
    mutable QMutex mutex_;
    ZDemandTick* tick_;
};
