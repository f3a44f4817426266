/*
 * Keeps the table of one resource type and an index of its rows by unique name. handleItemCreated
 * files a row and removeItem takes it out, announcing it on the way; mapMutex_ guards the index
 * alone. Container names come from two installed callbacks, which rows use during activation.
 */
#include "ModelView/Model/Resource/baseresourcemodel.h"

#include "common/zlog.h"

BaseResourceModel::BaseResourceModel(BaseItemFactory* factory)
    : BaseModel(factory, nullptr)
{
    // Lets itemCreated carry its pointer argument through queued connections between threads.
    qRegisterMetaType<BaseResourceItem*>("BaseResourceItem*");
}

BaseResourceModel::~BaseResourceModel()
{
    // Works on a copy, since removeItem erases from the map being walked. Inside a destructor the
    // call resolves to this class's removeItem, not to an override in a subclass.
    const QMap<QString, BaseResourceItem*> rows = uniqueNameMap();
    for (BaseResourceItem* item : rows)
        removeItem(item);
    getContainerNames_ = nullptr;
    getDefaultContainerName_ = nullptr;
}

Qt::ItemFlags BaseResourceModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid())
        flags |= Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    return flags;
}

void BaseResourceModel::handleItemCreated(BaseItem* item)
{
    auto* resource = qobject_cast<BaseResourceItem*>(item);
    if (!resource)
        return;
    // Read before the map lock, so the row's own lock is not taken inside it.
    const QString key = resource->uniqueName();
    QMutexLocker locker(&mapMutex_);
    uniqueNameMap_.insert(key, resource);
}

void BaseResourceModel::handleItemsCleared()
{
    QMutexLocker locker(&mapMutex_);
    uniqueNameMap_.clear();
}

void BaseResourceModel::removeItem(BaseItem* item)
{
    auto* resource = qobject_cast<BaseResourceItem*>(item);
    const QString key = resource ? resource->uniqueName() : QString();
    bool removed = false;
    {
        QMutexLocker locker(&mapMutex_);
        // Only the row filed under the name: a doubled row does not take the
        // entry of the row that replaced it.
        auto it = uniqueNameMap_.find(key);
        // The map lock ends with this block, so the signals below are emitted without it and their
        // slots may call findItem.
        if (resource && it != uniqueNameMap_.end() && it.value() == resource) {
            uniqueNameMap_.erase(it);
            removed = true;
        }
    }
    if (!removed) {
        zCritical().noquote().nospace() << "item: " << key << " not existed in current resourceModel";
        return;
    }
    // Hiding the row and emptying its container come while it is still in the table, so an
    // activated row in a container emits itemMoved with an empty new name before itemDeleted. The
    // key was taken earlier and stays valid as a copy.
    resource->setData(BaseResourceItem::VisibleColumn, false);
    resource->setData(BaseResourceItem::ContainerNameColumn, QString());
    emit itemDeleted(key);
    BaseModel::removeItem(item);
}

void BaseResourceModel::setContainerNamesProvider(std::function<QStringList()> provider)
{
    getContainerNames_ = std::move(provider);
}

void BaseResourceModel::setDefaultContainerNameProvider(std::function<QString()> provider)
{
    getDefaultContainerName_ = std::move(provider);
}

QStringList BaseResourceModel::containerNames() const
{
    // Gives an empty list until a provider is installed, so a parked container name counts as
    // unknown.
    return getContainerNames_ ? getContainerNames_() : QStringList();
}

QString BaseResourceModel::defaultContainerName() const
{
    return getDefaultContainerName_ ? getDefaultContainerName_() : QString();
}

BaseResourceItem* BaseResourceModel::findItem(const QString& uniqueName) const
{
    QMutexLocker locker(&mapMutex_);
    return uniqueNameMap_.value(uniqueName, nullptr);
}

QMap<QString, BaseResourceItem*> BaseResourceModel::uniqueNameMap() const
{
    QMutexLocker locker(&mapMutex_);
    return uniqueNameMap_;
}
