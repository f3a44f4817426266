/*
 * Owns the worker threads and runs functions in them. Each thread is paired with an executor
 * object living in it; runInThread() emits the executor's signal and, for a blocking call, waits
 * in an event loop until the last copy of the queued function is gone. The manager has to be
 * created in the GUI thread, then startAll() starts the workers and quitAll() ends them for good.
 * A null executor marks a thread as ended, and later requests to it are refused with a log line.
 */
#include "common/zthreadmanager.h"

#include <QCoreApplication>

#include "common/zblockingcallscope.h"
#include "common/zeventloopwait.h"
#include "common/zlog.h"

#include <atomic>
#include <memory>

ZThreadManager* ZThreadManager::me = nullptr;

namespace {

// Read by ThreadIndex, as is the priorities array in the constructor, so a new index needs an
// entry at the same place in both.
const char* const kThreadNames[] = {"Gui", "RecordReplay", "FrameExtraction", "DataProcessing", "ChartRefresh",
                                    "Timer"};

// Ends a blocking call's wait when the last copy of the queued function is
// gone: after it has run, or when it was dropped without running.
struct CompletionNotice
{
    std::function<void()> end;
    ~CompletionNotice() { end(); }
};

// Tells a call within a ZBlockingCallScope that its function is over,
// whether it returned or threw.
struct CallFinish
{
    std::shared_ptr<ZBlockingCallScope::Call> call;
    ~CallFinish()
    {
        if (call)
            call->finish();
    }
};

} // namespace

ZThreadManager* ZThreadManager::createInstance(QObject* parent)
{
    if (!me)
        me = new ZThreadManager(parent);
    return me;
}

ZThreadManager::ZThreadManager(QObject* parent)
    : QObject(parent)
{
    const QThread::Priority priorities[] = {QThread::HighestPriority, QThread::NormalPriority,
                                            QThread::HighPriority,    QThread::NormalPriority,
                                            QThread::NormalPriority,  QThread::TimeCriticalPriority};
    for (int index = kThreadGui; index <= kThreadTimer; ++index) {
        Entry entry;
        entry.priority = priorities[index];
        // Made without a parent, because Qt refuses to move an object that has one to another
        // thread.
        entry.executor = new RunManager;
        if (index == kThreadGui) {
            // Whichever thread constructs the manager is taken as the GUI thread, and
            // isGuiThread() compares against it from then on.
            entry.thread = QThread::currentThread();
        } else {
            entry.thread = new QThread(this);
            entry.thread->setObjectName(QString::fromLatin1(kThreadNames[index]));
            entry.executor->moveToThread(entry.thread);
            connect(entry.thread, &QThread::finished, entry.executor, &QObject::deleteLater);
        }
        entries_[std::size_t(index)] = entry;
    }
}

ZThreadManager::~ZThreadManager()
{
    quitAll();
    // quitAll() leaves out the GUI entry, whose thread goes on running, so no finished signal
    // deletes this executor and it is deleted by hand.
    delete entries_[kThreadGui].executor;
    entries_[kThreadGui].executor = nullptr;
    if (me == this)
        me = nullptr;
}

bool ZThreadManager::isValid(int index)
{
    return index >= kThreadGui && index <= kThreadTimer;
}

QThread* ZThreadManager::threadOf(ThreadIndex index) const
{
    return isValid(index) ? entries_[std::size_t(index)].thread : nullptr;
}

bool ZThreadManager::isGuiThread()
{
    // Before the manager exists the application object's thread stands in for it. With neither,
    // gui is null and the answer is false.
    const QThread* gui = me ? me->threadOf(kThreadGui)
                            : (QCoreApplication::instance() ? QCoreApplication::instance()->thread() : nullptr);
    return QThread::currentThread() == gui;
}

QThread::Priority ZThreadManager::priorityOf(ThreadIndex index) const
{
    return isValid(index) ? entries_[std::size_t(index)].priority : QThread::InheritPriority;
}

void ZThreadManager::startThread(ThreadIndex index)
{
    if (!isValid(index) || index == kThreadGui)
        return;
    const Entry& entry = entries_[std::size_t(index)];
    // A finished thread is not started again: its executor was deleted when it finished, and
    // nothing would be left to run functions in it.
    if (!entry.thread->isRunning() && !entry.thread->isFinished())
        entry.thread->start(entry.priority);
}

void ZThreadManager::startAll()
{
    for (int index = kThreadRecordReplay; index <= kThreadTimer; ++index)
        startThread(ThreadIndex(index));
    // startThread() skips the GUI thread, which runs already, so its priority is set directly.
    entries_[kThreadGui].thread->setPriority(entries_[kThreadGui].priority);
}

void ZThreadManager::quitAll()
{
    for (int index = kThreadRecordReplay; index <= kThreadTimer; ++index) {
        Entry& entry = entries_[std::size_t(index)];
        if (!entry.executor)
            continue; // ended before
        // A thread that was never started is started just to be ended, since its executor, and any
        // object moved to it, is deleted by the finished signal and would otherwise be left over.
        if (!entry.thread->isRunning() && !entry.thread->isFinished())
            entry.thread->start(entry.priority);
        entry.thread->quit();
        // Blocks until the function running in that thread returns. Functions still queued behind
        // it may be dropped, which is what the last message of runInThread() reports.
        entry.thread->wait();
        entry.executor = nullptr; // deleted as its thread finished
    }
}

// On success the object is tied to the thread's life: it is deleted when the thread finishes, even
// if it lived there before the call. On each refusal it stays where it was and the caller keeps
// it.
void ZThreadManager::moveObjectToThread(QObject* object, ThreadIndex index)
{
    if (!object || !isValid(index) || !me) {
        zCritical() << "moveObjectToThread: no object, no thread manager or an unknown thread index" << int(index);
        return;
    }
    if (object->parent()) {
        zCritical() << object << "has parent" << object->parent() << "move thread failed";
        return;
    }
    const Entry& entry = me->entries_[std::size_t(index)];
    if (!entry.executor) {
        zCritical() << object << "not moved: thread" << int(index) << "has ended";
        return;
    }
    if (object->thread() != entry.thread) {
        // Qt lets an object be moved only from the thread it lives in, so the request has to come
        // from there.
        if (object->thread() != QThread::currentThread()) {
            zCritical() << object << "not moved: it lives in another thread than the caller";
            return;
        }
        object->moveToThread(entry.thread);
    }
    // A repeated call for the same object and thread adds no second connection.
    connect(entry.thread, &QThread::finished, object, &QObject::deleteLater, Qt::UniqueConnection);
}

void ZThreadManager::runInThread(ThreadIndex index, FunctionRunInThread func, RunMethod method)
{
    if (!isValid(index) || !me) {
        zCritical() << "runInThread: no thread manager or an unknown thread index" << int(index);
        return;
    }
    const Entry& entry = me->entries_[std::size_t(index)];
    // A call from the target thread runs at once whatever the method, even kRunAsync, so func is
    // over when this returns. Queuing a blocking call here would make the thread wait for itself.
    if (QThread::currentThread() == entry.thread) {
        func();
        return;
    }
    if (!entry.executor) {
        zCritical() << "runInThread: thread" << int(index) << "has ended, the function is not run";
        return;
    }
    // Leaves before the check for a running thread, so asynchronous calls are accepted for a
    // thread that has not been started yet.
    if (method == kRunAsync) {
        emit entry.executor->runSignal(func);
        return;
    }
    if (!entry.thread->isRunning()) {
        zCritical() << "runInThread: thread" << int(index)
                    << "does not run, a blocking call would never return; the function is not run";
        return;
    }

    ZEventLoopWait wait;
    // Made on behalf of something another thread may take away meanwhile
    // (a decoder being deleted): that thread can give the call up.
    ZBlockingCallScope* scope = ZBlockingCallScope::current();
    std::shared_ptr<ZBlockingCallScope::Call> given;
    if (scope) {
        given = scope->join(wait.ender());
        if (!given) {
            zWarning() << "runInThread: a blocking call to thread" << int(index)
                       << "was given up before it was queued, the function is not run";
            return;
        }
    }
    // Shared, not a local variable, because the wait can end early and this method return while
    // the function is still queued or running; a reference into this frame would then dangle.
    auto ran = std::make_shared<std::atomic<bool>>(false);
    {
        // Both notice and call have to be gone before wait.run(). A copy still held in this frame
        // would keep the notice from being destroyed, and the wait would not end through it.
        auto notice = std::make_shared<CompletionNotice>();
        notice->end = wait.ender();
        FunctionRunInThread call = [func = std::move(func), ran, notice, given]() {
            // Returns without running func when the call was given up in the meantime, since what
            // func works on may no longer exist.
            if (given && !given->start())
                return;
            const CallFinish finish{given};
            func();
            // Reached only when func returned; after an exception ran stays false.
            ran->store(true);
        };
        emit entry.executor->runSignal(call);
    } // from here only the queued copies keep the notice alive
    wait.run();
    if (scope)
        scope->leave(given);
    // The order of the tests matters: a call given up or answered early may also have ran still
    // false, and would be reported as dropped if that were tested first.
    if (given && given->isGivenUp())
        zWarning() << "runInThread: a blocking call to thread" << int(index)
                   << "was given up while it waited, the function is not run";
    else if (given && given->isAnswered())
        zWarning() << "runInThread: a blocking call to thread" << int(index)
                   << "was answered while its function still ran: the function took away what the call was "
                      "made for";
    else if (!wait.isEnded())
        zWarning() << "runInThread: the wait for thread" << int(index) << "was ended by the end of the event loop";
    else if (!ran->load())
        zCritical() << "runInThread: the function queued to thread" << int(index) << "was dropped without running";
}
