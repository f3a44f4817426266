/*
 * Keeps two callbacks in one process-wide record behind a read-write lock; the setters replace
 * them and the getters call them.
 */
#include "ModelView/View/currentmodelmanager.h"

#include <QReadLocker>
#include <QReadWriteLock>
#include <QWriteLocker>

namespace {

struct Providers
{
    QReadWriteLock lock;
    CurrentModelManagerProvider modelManager;
    CurrentProtocolNameProvider protocolName;
};

Providers& providers()
{
    static Providers instance;
    return instance;
}

} // namespace

void setCurrentModelManagerProvider(CurrentModelManagerProvider provider)
{
    Providers& p = providers();
    // Waits for provider calls still running under the read lock, so once this returns the old
    // provider is no longer in use. For the same reason a provider must not call a setter: it
    // would deadlock.
    QWriteLocker locker(&p.lock);
    p.modelManager = std::move(provider);
}

void setCurrentProtocolNameProvider(CurrentProtocolNameProvider provider)
{
    Providers& p = providers();
    QWriteLocker locker(&p.lock);
    p.protocolName = std::move(provider);
}

ModelManager* currentModelManager()
{
    Providers& p = providers();
    QReadLocker locker(&p.lock);
    return p.modelManager ? p.modelManager() : nullptr;
}

QString currentProtocolName()
{
    Providers& p = providers();
    QReadLocker locker(&p.lock);
    return p.protocolName ? p.protocolName() : QString();
}
