/*
 * Keeps two tables of window makers, keyed by protocol name, behind one mutex in a single
 * process-wide instance, and runs the matching maker on request.
 */
#include "products/pellaron/protocols/framewindows.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace Pellaron {

namespace {

struct Makers
{
    QMutex mutex;
    QHash<QString, FrameWindows::FactoryMaker> factories;
    QHash<QString, FrameWindows::ItemMaker> items;
};

Makers& makers()
{
    // Built on the first call, so a maker can be installed even during static initialization.
    static Makers instance;
    return instance;
}

} // namespace

void FrameWindows::setFactoryMaker(const QString& protocolName, const FactoryMaker& maker)
{
    Makers& all = makers();
    QMutexLocker locker(&all.mutex);
    if (maker)
        all.factories.insert(protocolName, maker);
    else
        all.factories.remove(protocolName);
}

void FrameWindows::setItemMaker(const QString& protocolName, const ItemMaker& maker)
{
    Makers& all = makers();
    QMutexLocker locker(&all.mutex);
    if (maker)
        all.items.insert(protocolName, maker);
    else
        all.items.remove(protocolName);
}

DataWidgetBaseFactory* FrameWindows::createFactory(const QString& protocolName)
{
    Makers& all = makers();
    FactoryMaker maker;
    {
        // The maker is copied under the lock and called after it: one that calls back into
        // FrameWindows would otherwise deadlock on this non-recursive mutex.
        QMutexLocker locker(&all.mutex);
        maker = all.factories.value(protocolName);
    }
    return maker ? maker() : nullptr;
}

DecoderWindowItem* FrameWindows::createItem(const QString& protocolName, ProtocolBase* decoder)
{
    Makers& all = makers();
    ItemMaker maker;
    {
        QMutexLocker locker(&all.mutex);
        // An unknown name gives an empty function, hence the null result below.
        maker = all.items.value(protocolName);
    }
    return maker ? maker(decoder) : nullptr;
}

} // namespace Pellaron
