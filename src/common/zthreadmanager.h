#pragma once

#include "common/runmanager.h"

#include <QObject>
#include <QThread>

#include <array>

// The program's threads, each under a fixed index, with a way to put an
// object on a thread and to run a function in a thread.
//
//   0 GUI (the thread that makes the manager)   highest
//   1 recording and replay                      normal
//   2 frame extraction                          high
//   3 frame processing                          normal
//   4 chart refresh                             normal
//   5 timer manager                             time critical
//
// Objects moved to a worker, and the workers' executors, are deleted in that
// thread when it finishes.
class ZThreadManager : public QObject
{
    Q_OBJECT
public:
    enum ThreadIndex : int {
        kThreadGui = 0,
        kThreadRecordReplay = 1,
        kThreadFrameExtraction = 2,
        kThreadDataProcessing = 3,
        kThreadChartRefresh = 4,
        kThreadTimer = 5,
    };
    enum RunMethod : int {
        kRunAsync = 0,    // queue and return
        kRunBlocking = 1, // queue and wait until the function has run
    };

    static ZThreadManager* me;

    // Makes the manager on the first call (workers made, not started); later
    // calls return it.
    static ZThreadManager* createInstance(QObject* parent = nullptr);
    // Quits and joins the workers that still run.
    ~ZThreadManager() override;

    // Starts the workers 1 to 5 in index order, each with its priority (a
    // worker that already runs is left alone), then raises the GUI thread.
    void startAll();
    // Starts one worker with its priority unless it runs or has ended.
    void startThread(ThreadIndex index);
    // For 1 to 5 in order: asks the worker to quit and waits until it has
    // finished (a worker never started is started so that what was moved to
    // it is deleted as well). Afterwards workers take no more calls.
    void quitAll();

    QThread* threadOf(ThreadIndex index) const;
    // Whether the caller runs in the GUI thread (the application's thread
    // while there is no manager).
    static bool isGuiThread();
    QThread::Priority priorityOf(ThreadIndex index) const;

    // Moves a parentless object to the index's thread, to be deleted when that
    // thread finishes. An object with a parent stays where it is (logged).
    static void moveObjectToThread(QObject* object, ThreadIndex index);

    // Runs func in the index's thread: at once when the caller is in that
    // thread; otherwise queued after the events already queued there, and
    // with kRunBlocking waited for in a local event loop of the caller (which
    // keeps serving its own events). The wait belongs to this very call.
    // A blocking call made within a ZBlockingCallScope that another thread
    // gives up returns at once and its function never runs; one that the
    // thread running its function gives up returns at once while the
    // function goes on.
    static void runInThread(ThreadIndex index, FunctionRunInThread func, RunMethod method = kRunAsync);

private:
    explicit ZThreadManager(QObject* parent);

    struct Entry
    {
        QThread* thread = nullptr;
        QThread::Priority priority = QThread::NormalPriority;
        RunManager* executor = nullptr; // null once the worker has ended
    };
    static bool isValid(int index);

    // Filled by the constructor and only read afterwards (quitAll clears the
    // executors of joined workers), so lookups from any thread need no lock.
    std::array<Entry, 6> entries_;
};
