#include "device_link/protocol/insidereadwriteprotocol.h"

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
        this, &ProtocolBase::dataParseFinished, this, [this] { ++repliesFinished_; }, Qt::DirectConnection);
}

bool InsideReadWriteProtocol::waitUntilSettled(int ms)
{
    if (!isSettled())
        ZTimerManager::waitForSignalIf(ms, this, &ProtocolBase::dataParseFinished, [this] { return isSettled(); });
    return isSettled();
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
