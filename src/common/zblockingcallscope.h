#pragma once

#include <QMutex>

#include <functional>
#include <memory>
#include <vector>

class QThread;

// The blocking cross-thread calls (ZThreadManager::runInThread with
// kRunBlocking) that one thread makes while it works inside the scope, for
// another thread to give up: the calls waited for end their wait at once and
// their functions never run, and later calls within the scope return at once
// without queuing anything, until the scope is reset. A call whose function
// the giving-up thread is itself running (the function, or a local event
// loop within it, gave the scope up) is answered: its wait ends at once,
// while the function goes on to its end.
//
// The frame processing decodes every frame inside a scope; a thread that
// deletes the decoder gives its calls up and then waits for the decoder to
// finish its frame. Were the deleting thread the one the decoder waits for
// (the GUI thread, serving a protocol switch), neither would move otherwise:
// not when the function had yet to run, nor when it was the function that
// deleted the decoder. A function that may delete the decoder that waits for
// it must not use, after the deletion, what it refers to in the caller's
// frame: the caller may have gone on by then.
class ZBlockingCallScope
{
public:
    ZBlockingCallScope() = default;
    ZBlockingCallScope(const ZBlockingCallScope&) = delete;
    ZBlockingCallScope& operator=(const ZBlockingCallScope&) = delete;

    // Makes a scope the calling thread's while the guard lives; the one
    // before comes back afterwards.
    class Enter
    {
    public:
        explicit Enter(ZBlockingCallScope* scope);
        ~Enter();
        Enter(const Enter&) = delete;
        Enter& operator=(const Enter&) = delete;

    private:
        ZBlockingCallScope* previous_;
    };

    // The calling thread's scope; null outside any.
    static ZBlockingCallScope* current();

    // Gives up every call within the scope, waited for now or made later,
    // until reset(). A call whose function has begun to run is not given up
    // and ends as usual, unless the calling thread is the one running it:
    // that call is answered. Any thread.
    void giveUp();
    // Calls within the scope are made again. Any thread.
    void reset();

    // One blocking call within a scope.
    class Call
    {
    public:
        // In the target thread, just before the function: false when the
        // call was given up, and the function must not run.
        bool start();
        // In the target thread, once the function has returned or thrown.
        void finish();
        bool isGivenUp() const;
        // Whether the wait ended while the function still ran.
        bool isAnswered() const;

    private:
        friend class ZBlockingCallScope;
        explicit Call(std::function<void()> endWait);
        void giveUp();

        mutable QMutex mutex_;
        std::function<void()> endWait_;
        QThread* servedBy_ = nullptr; // the thread running the function
        bool started_ = false;
        bool finished_ = false;
        bool givenUp_ = false;
        bool answered_ = false;
    };

    // A call about to be queued, with what ends its wait; null when the scope
    // is given up: the call is not to be made. The caller leaves the scope
    // once its wait is over.
    std::shared_ptr<Call> join(std::function<void()> endWait);
    void leave(const std::shared_ptr<Call>& call);

    // How many calls within the scope have joined and not left yet. Any
    // thread.
    int waitingCalls();

private:
    QMutex mutex_;
    bool givenUp_ = false;                    // guarded by mutex_
    std::vector<std::shared_ptr<Call>> calls_; // waited for now; guarded by mutex_
};
