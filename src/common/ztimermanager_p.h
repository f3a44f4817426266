#pragma once

#include <QList>
#include <QMutex>
#include <QObject>

#include <functional>

class QTimer;
class ZTimeHandle;

// The pool of the timer manager and its 1 ms tick.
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

private:
    void tick();

    QList<ZTimeHandle*> active_;
    QList<ZTimeHandle*> idle_;
    mutable QMutex mutex_;
    QTimer* tickTimer_;
};
