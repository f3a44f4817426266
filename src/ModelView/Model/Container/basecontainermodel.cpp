/*
 * Registers the containers of one kind by name, keeps track of the default one and takes rows out
 * again. A new row passes through handleItemCreated(), which checks it, lets it finish its
 * registration and then indexes it; removeItem() hands its resources on and undoes this.
 * indexMutex_ guards the index and the default name, and is not held while rows are written or
 * signals are sent, since those may call back into the table.
 */
#include "ModelView/Model/Container/basecontainermodel.h"

#include "ModelView/Model/Resource/baseresourceitem.h"
#include "ModelView/Model/namegenerator.h"
#include "common/zlog.h"

#include <QSettings>

BaseContainerModel::BaseContainerModel(BaseItemFactory* factory)
    : BaseModel(factory, nullptr)
{
    // Lets itemCreated pass its pointer through queued connections.
    qRegisterMetaType<BaseContainerItem*>("BaseContainerItem*");
}

BaseContainerModel::~BaseContainerModel()
{
    // removeItem() locks the same mutex and shrinks the map, so the loop walks a copy with the
    // lock released.
    QMap<QString, BaseContainerItem*> items;
    {
        QMutexLocker locker(&indexMutex_);
        items = containerItems_;
    }
    for (BaseContainerItem* item : qAsConst(items))
        removeItem(item);
}

void BaseContainerModel::setAvailableWindowNames(std::function<QStringList()> provider)
{
    availableWindowNames_ = std::move(provider);
}

QStringList BaseContainerModel::containerNames() const
{
    QMutexLocker locker(&indexMutex_);
    return containerItems_.keys();
}

QString BaseContainerModel::defaultContainerName() const
{
    QMutexLocker locker(&indexMutex_);
    return defaultContainerName_;
}

BaseContainerItem* BaseContainerModel::containerItem(const QString& name) const
{
    QMutexLocker locker(&indexMutex_);
    return containerItems_.value(name, nullptr);
}

void BaseContainerModel::handleItemsCleared()
{
    QMutexLocker locker(&indexMutex_);
    containerItems_.clear();
    defaultContainerName_.clear();
}

void BaseContainerModel::handleItemCreated(BaseItem* item)
{
    auto* container = qobject_cast<BaseContainerItem*>(item);
    if (!container)
        return;
    const QStringList names = containerNames();
    // The new row is not indexed yet: with 99 names it still fits, with 100 it is refused.
    if (names.size() >= kMaximumContainers) {
        zWarning().noquote() << "container count > 100";
        throw "container count > 100";
    }
    QString name = container->name();
    if (!name.isEmpty() && names.contains(name)) {
        zCritical().noquote().nospace() << "name already existed " << name;
        throw "name already existed";
    }
    if (name.isEmpty()) {
        name = generateUniqueName(typeName(), [&names](const QString& candidate) { return names.contains(candidate); });
        // The name must be written before setInitFinished(), after which the row refuses a new
        // one.
        container->setData(BaseContainerItem::NameColumn, name);
    }
    // Runs without the lock, because a slot of itemCreated may call containerNames(). During that
    // signal containerItem() does not find the row yet.
    container->setInitFinished();
    QMutexLocker locker(&indexMutex_);
    containerItems_.insert(name, container);
    if (container->isDefault())
        defaultContainerName_ = name;
}

void BaseContainerModel::setDefaultContainerName(const QString& name)
{
    const QString current = defaultContainerName();
    if (name == current)
        return;
    // With no default yet the name is empty and no row is found, so there is no flag to clear.
    if (BaseContainerItem* old = containerItem(current))
        old->setData(BaseContainerItem::AsDefaultColumn, false);
    if (BaseContainerItem* chosen = containerItem(name))
        chosen->setData(BaseContainerItem::AsDefaultColumn, true);
    QMutexLocker locker(&indexMutex_);
    defaultContainerName_ = name;
}

bool BaseContainerModel::tryChangeCurrentDefaultContainer()
{
    const QStringList names = containerNames();
    if (names.size() <= 1)
        return false;
    const QString current = defaultContainerName();
    // The names come sorted from the map: of A, B and C, the default moves from A to B, but from B
    // or C to A.
    for (const QString& name : names) {
        if (name != current) {
            setDefaultContainerName(name);
            return true;
        }
    }
    return false;
}

void BaseContainerModel::removeItem(BaseItem* item)
{
    auto* container = qobject_cast<BaseContainerItem*>(item);
    if (!container) {
        BaseModel::removeItem(item);
        return;
    }
    const QString name = container->name();
    // This is a copy, because a resource that moves to another container may be taken out of this
    // one's list during the loop.
    const QList<BaseResourceItem*> resources = container->resourceItems();
    const QString defaultName = defaultContainerName();
    for (BaseResourceItem* resource : resources)
        resource->setData(3, defaultName);
    // Reports a move to an empty window name while the row can still be found in the index.
    container->setData(BaseContainerItem::WindowColumn, QString());
    {
        QMutexLocker locker(&indexMutex_);
        // Compares the pointer, so removing an unregistered row whose name is taken leaves the
        // registered one in place.
        if (containerItems_.value(name) == container)
            containerItems_.remove(name);
    }
    emit itemDeleted(name);
    BaseModel::removeItem(item);
}

bool BaseContainerModel::load(QSettings& settings)
{
    bool loaded = false;
    if (settings.childGroups().contains(typeName()))
        loaded = BaseModel::load(settings);
    // A null record stands for a row with default values.
    if (!loaded)
        appendNewItem(nullptr);
    const QStringList names = containerNames();
    // Applies when no loaded row carried the default flag; the first name in sorted order is
    // chosen.
    if (defaultContainerName().isEmpty() && !names.isEmpty())
        setDefaultContainerName(names.first());
    return true;
}
