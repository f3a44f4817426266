#pragma once

#include "device_link/protocol/protocolbase.h"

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

    // The command frames for the caller to send; empty by default.
    virtual QByteArray updateReadCommand();
    virtual QByteArray updateWriteCommand();

    // Reinstalls the default handle (true, nothing else).
    void restoreHandle() { handle_ = defaultHandle(); }
    void setHandle(Handle handle) { handle_ = std::move(handle); }

    Handle handle_;

public slots:
    // Runs handle_ with an empty error text; the result is ignored.
    void handleReceivedData();

private:
    static Handle defaultHandle();
};
