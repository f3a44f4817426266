#include "device_link/protocol/insidereadwriteprotocol.h"

#include "device_link/protocol/replysettlement.h"

InsideReadWriteProtocol::InsideReadWriteProtocol(const QString& name, QObject* parent)
    : ProtocolBase(name, parent)
    , handle_(defaultHandle())
{
    emitParseFinished_ = true;
    // The signal comes from the frame-processing thread, so the slot runs
    // queued in this object's (the GUI) thread after the reply was stored.
    connect(this, &ProtocolBase::dataParseFinished, this, &InsideReadWriteProtocol::handleReceivedData);
    // In the frame-processing thread, before anyone waiting for the signal
    // looks (direct connections run in the order they were made).
    connect(
        this, &ProtocolBase::dataParseFinished, this, [this] { noteReplyFinished(); }, Qt::DirectConnection);
}

InsideReadWriteProtocol::~InsideReadWriteProtocol()
{
    // A reply whose handling never came to its end must not hold up every
    // later request.
    noteReplyFinished();
}

bool InsideReadWriteProtocol::isSettled()
{
    return ReplySettlement::instance()->isSettled();
}

bool InsideReadWriteProtocol::waitUntilSettled(int ms)
{
    return ReplySettlement::instance()->waitUntilSettled(ms);
}

void InsideReadWriteProtocol::startRequest(QObject* context, const std::function<void()>& fn)
{
    ReplySettlement::instance()->startRequest(context, fn, kSettleWaitMs);
}

void InsideReadWriteProtocol::noteReplyStored()
{
    ++repliesReceived_;
    // One frame is decoded at a time: a protocol has at most one reply on
    // its way.
    if (!replyOnItsWay_.exchange(true))
        ReplySettlement::instance()->noteStored();
}

void InsideReadWriteProtocol::noteReplyFinished()
{
    if (replyOnItsWay_.exchange(false))
        ReplySettlement::instance()->noteSettled();
}

QByteArray InsideReadWriteProtocol::updateReadCommand()
{
    return QByteArray();
}

QByteArray InsideReadWriteProtocol::updateWriteCommand()
{
    return QByteArray();
}

void InsideReadWriteProtocol::handleReceivedData()
{
    QString error;
    handle_(error);
}

InsideReadWriteProtocol::Handle InsideReadWriteProtocol::defaultHandle()
{
    return [](QString&) { return true; };
}
