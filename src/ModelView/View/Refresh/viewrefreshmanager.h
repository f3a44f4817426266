#pragma once

#include <QMutex>
#include <QObject>

class QTimer;
class ViewManager;

// A refresh timer that pulls redraws at a chosen rate. The setters only emit
// signals, so that whoever calls them, the timer is started, stopped and
// re-timed in the thread the manager lives in.
class ViewRefreshManager : public QObject
{
    Q_OBJECT
public:
    explicit ViewRefreshManager(QObject* parent = nullptr);
    ~ViewRefreshManager() override;

    // Emits refreshChanged(enable).
    void setRefreshEnabled(bool enable);
    // Emits frequencyChanged(frequency).
    void setFrequency(int frequency);
    // The view manager whose passes run from now on (null: none). Once it
    // returns, no pass of this manager uses the former view manager any
    // more.
    void setCurrentViewManager(ViewManager* viewManager);
    ViewManager* currentViewManager() const;

    // The timer, for reading its state in the manager's thread.
    QTimer* timer() const { return timer_; }

    // The interval for a frequency of 1 to 1000: 1000 / frequency ms,
    // truncated; -1 for any other frequency.
    static int intervalForFrequency(int frequency);

signals:
    void refreshChanged(bool enable);
    void frequencyChanged(int frequency);

public slots:
    void handleRefreshChanged(bool enable);
    void handleFrequencyChanged(int frequency);

protected slots:
    virtual void handleTimeout() = 0;

protected:
    // Runs the pass with the current view manager, when there is one, while
    // no other thread can change it.
    template <typename Pass>
    void runWithViewManager(Pass pass)
    {
        QMutexLocker locker(&viewManagerMutex_);
        if (currentViewManager_)
            pass(currentViewManager_);
    }

private:
    QTimer* timer_;
    ViewManager* currentViewManager_ = nullptr;
    // Held by a pass and by a change of the view manager.
    mutable QMutex viewManagerMutex_;
};
