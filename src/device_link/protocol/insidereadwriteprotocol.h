#pragma once

#include "common/dothem.h"
#include "common/ztimermanager.h"
#include "device_link/protocol/protocolbase.h"
#include "device_link/serial/zserialportinterface.h"

#include <atomic>
#include <functional>

// Base of the request/reply protocols: builds the command frames and runs a
// replaceable callable in the GUI thread after every parsed reply.
class InsideReadWriteProtocol : public ProtocolBase
{
    Q_OBJECT
public:
    // Run after each parsed reply; an error text may be filled.
    using Handle = std::function<bool(QString& error)>;

    InsideReadWriteProtocol(const QString& name, QObject* parent = nullptr);
    ~InsideReadWriteProtocol() override;

    // The command frames for the caller to send; empty by default.
    virtual QByteArray updateReadCommand();
    virtual QByteArray updateWriteCommand();

    // Replies stored so far (see noteReplyStored). A request notes the count
    // before it sends and takes only a reply stored after that as its own.
    quint32 repliesReceived() const { return repliesReceived_.load(); }
    // Whether every reply any request/reply protocol stored has been handled
    // to its end (dataParseFinished), with what its handleData set off: a
    // protocol switch, for one, takes every protocol out of reading.
    static bool isSettled();
    // Waits, up to ms, until isSettled(); whether it is. Every request
    // (settings windows, recognition) waits here before it registers its
    // protocol and sends, so that the switch of the reply before cannot take
    // it out of reading meanwhile.
    static bool waitUntilSettled(int ms = kSettleWaitMs);
    // The longest such wait of a request without a limit of its own: a
    // switch that makes new views may take a while on a loaded machine.
    static constexpr int kSettleWaitMs = 5000;
    // Starts fn, a request a window starts from an event (a button, its
    // show): at once as a rule (fn has run on return). The protocol switch
    // a reply sets off runs in the GUI thread and delivers events in its
    // course (it loads a layout); a request started in one would wait for
    // the end of that very switch, which cannot end before the request does:
    // such a request starts once the reply is handled (or after
    // kSettleWaitMs should that never be), in context's thread.
    static void startRequest(QObject* context, const std::function<void()>& fn);

    enum class RequestResult { kAnswered, kNotSent, kTimedOut };
    // One request of a settings window (GUI thread): waits up to ms until
    // the reply before is settled, registers the protocol for reading,
    // sends the command through the link and waits up to ms for signal of a
    // reply stored after the send. Afterwards the protocol stays registered
    // only when stayRegistered() says so. kNotSent at once when the link
    // could not send (the port is closed).
    template <typename Signal>
    RequestResult request(ZSerialPortInterface& link, const QByteArray& command, int ms, Signal signal,
                          const std::function<bool()>& stayRegistered)
    {
        waitUntilSettled(ms);
        DoThem guard([this] { setIsUsingForRead(true); },
                     [this, stayRegistered] { setIsUsingForRead(stayRegistered()); });
        const quint32 before = repliesReceived();
        if (!link.sendData(command))
            return RequestResult::kNotSent;
        // The signal may be one of the protocol class's own.
        using Sender = typename QtPrivate::FunctionPointer<Signal>::Object;
        const bool timedOut = ZTimerManager::waitForSignalIf(ms, static_cast<const Sender*>(this), signal,
                                                             [this, before] { return repliesReceived() != before; });
        return timedOut ? RequestResult::kTimedOut : RequestResult::kAnswered;
    }

    // Reinstalls the default handle (true, nothing else).
    void restoreHandle() { handle_ = defaultHandle(); }
    void setHandle(Handle handle) { handle_ = std::move(handle); }

    Handle handle_;

public slots:
    // Runs handle_ with an empty error text; the result is ignored.
    void handleReceivedData();

protected:
    // For every reply a protocol stores, in its handleData before it
    // announces the reply (or does anything that may wake a request): the
    // reply is on its way until the end of that handleData. Replies of
    // protocols that never call it are not waited for.
    void noteReplyStored();

private:
    static Handle defaultHandle();
    // At the end of every decoded frame: a noted reply is settled.
    void noteReplyFinished();

    std::atomic<quint32> repliesReceived_{0};
    std::atomic<bool> replyOnItsWay_{false};
};
