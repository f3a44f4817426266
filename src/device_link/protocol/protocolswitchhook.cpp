/*
 * Keeps one process-wide switch function under a mutex: installing replaces it, and a switch
 * request copies it out and runs the copy in the calling thread.
 */
#include "device_link/protocol/protocolswitchhook.h"

#include "common/zlog.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

struct Hook
{
    QMutex mutex;
    ProtocolSwitcher switcher;
};

Hook& hook()
{
    static Hook instance;
    return instance;
}

} // namespace

void setProtocolSwitcher(ProtocolSwitcher switcher)
{
    Hook& h = hook();
    QMutexLocker locker(&h.mutex);
    h.switcher = std::move(switcher);
}

bool switchCurrentProtocol(const QString& name, QObject* parent)
{
    // This copy keeps the callable alive when another thread replaces or clears the installed one
    // during the call.
    ProtocolSwitcher switcher;
    {
        Hook& h = hook();
        QMutexLocker locker(&h.mutex);
        switcher = h.switcher;
    }
    if (!switcher) {
        zWarning().noquote() << "no protocol switch installed, the current protocol stays; asked for" << name;
        return false;
    }
    switcher(name, parent);
    return true;
}
