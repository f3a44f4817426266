#pragma once

#include <QObject>

#include <atomic>
#include <functional>

// The replies of the request/reply protocols on their way through the
// program. A reply counts from the moment its decoder stored it (a request
// waiting for it may wake up then) until its handling is over, with what it
// set off: a reply of the node on the cable makes the node's output protocol
// current, and that switch takes every protocol out of reading, whoever
// registered it. A request that registered its protocol and sent in between
// would lose its answer; requests wait here until no reply is on its way
// (see InsideReadWriteProtocol::waitUntilSettled).
class ReplySettlement : public QObject
{
    Q_OBJECT
public:
    // The one settlement of the process, made on first use and kept.
    static ReplySettlement* instance();

    // Frame-processing thread: one reply was stored; the handling of one
    // noted reply is over.
    void noteStored();
    void noteSettled();

    // Whether no noted reply is on its way.
    bool isSettled() const { return unsettled_.load() <= 0; }
    // Waits in a local event loop of the calling thread, up to ms, until
    // isSettled(); whether it is.
    bool waitUntilSettled(int ms);
    // Runs fn at once, unless a protocol switch runs in this thread (see
    // SwitchScope) while a reply is on its way: then queued in context's
    // thread once the last reply on its way was handled, or after ms at the
    // latest; never when context is gone by then.
    void startRequest(QObject* context, const std::function<void()>& fn, int ms);

    // Marks the thread that runs a protocol switch, for as long as it runs.
    // The switch a reply sets off runs in the GUI thread while the thread
    // that decoded the reply waits for it; what the switch's own event
    // processing delivers there (a click, a queued read) cannot have a
    // reply before the switch is over.
    class SwitchScope
    {
    public:
        SwitchScope();
        ~SwitchScope();
        SwitchScope(const SwitchScope&) = delete;
        SwitchScope& operator=(const SwitchScope&) = delete;
    };

signals:
    // The last reply on its way was handled (frame-processing thread).
    void settled();

private:
    ReplySettlement() = default;

    std::atomic<int> unsettled_{0};
};
