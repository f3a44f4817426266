/*
 * Implements the common part of a resource row: its five columns, its sort order and its placement
 * into a container. Until a producer activates the row, a container name written to it is parked
 * in pendingContainerName_. Activation then announces the row, checks the parked name against the
 * table's containers and writes the final one. Values are guarded by valueMutex_, while the state
 * flags are atomics.
 */
#include "ModelView/Model/Resource/baseresourceitem.h"

#include "ModelView/Model/Resource/baseresourcemodel.h"
#include "common/zlog.h"

BaseResourceItem::BaseResourceItem(Data* data, BaseModel* model)
    : BaseItem(data, model)
    , resourceData_(data)
{
}

BaseResourceModel* BaseResourceItem::resourceModel() const
{
    // Null when the row's model is not a resource table, so callers test it.
    return qobject_cast<BaseResourceModel*>(model());
}

QVariant BaseResourceItem::data(int column, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    QMutexLocker locker(&valueMutex_);
    switch (column) {
    case BelongColumn:
        return resourceData_->belong;
    case NameColumn:
        return resourceData_->name;
    case IsUsedColumn:
        return resourceData_->isUsed;
    case ContainerNameColumn:
        return resourceData_->containerName;
    case VisibleColumn:
        return resourceData_->visible;
    default:
        return QVariant();
    }
}

int BaseResourceItem::columns() const
{
    return 5;
}

bool BaseResourceItem::isLessThan(BaseItem* other) const
{
    // The cast gives null for a null or foreign item, which then compares as not less.
    const auto* resource = qobject_cast<const BaseResourceItem*>(other);
    if (!resource)
        return false;
    const QString belong = this->belong();
    const QString otherBelong = resource->belong();
    if (belong != otherBelong)
        return belong < otherBelong;
    // Rows of one producer are ordered by their container, not by their name.
    return containerName() < resource->containerName();
}

bool BaseResourceItem::updateData(int column, const QVariant& value)
{
    switch (column) {
    case BelongColumn:
        return write(resourceData_->belong, value.toString());
    case NameColumn:
        return write(resourceData_->name, value.toString());
    case IsUsedColumn:
        return write(resourceData_->isUsed, value.toBool());
    case ContainerNameColumn: {
        const QString text = value.toString();
        if (!isActivated_) {
            // Parked until a producer activates the row.
            QMutexLocker locker(&valueMutex_);
            pendingContainerName_ = text;
            // False because the visible column has not changed yet; output() still reports the
            // parked name.
            return false;
        }
        const QString old = read(resourceData_->containerName);
        if (old == text)
            return false;
        // Emitted before the write and with no lock held, so a directly connected slot can read
        // the row and still finds the old container in it.
        if (BaseResourceModel* table = resourceModel())
            emit table->itemMoved(uniqueName(), old, text);
        return write(resourceData_->containerName, text);
    }
    case VisibleColumn:
        if (isFixed_)
            return false;
        return write(resourceData_->visible, value.toBool());
    default:
        return false;
    }
}

QStringList BaseResourceItem::output() const
{
    QStringList fields = BaseItem::output();
    if (!isActivated_) {
        QMutexLocker locker(&valueMutex_);
        // The record does not hold the parked name, so it is put in here; otherwise saving a row
        // that was not activated would lose its stored container.
        if (!pendingContainerName_.isEmpty() && fields.size() > ContainerNameColumn)
            fields[ContainerNameColumn] = pendingContainerName_;
    }
    return fields;
}

void BaseResourceItem::handleDataCleared()
{
}

void BaseResourceItem::setIsActivated(bool activated)
{
    // Set first, because updateData() parks a container name while the flag is false, and the
    // setData call at the end would then place nothing.
    isActivated_ = activated;
    if (!activated)
        return;
    BaseResourceModel* table = resourceModel();
    // Announced before the placement, so itemCreated is emitted ahead of the itemMoved that the
    // placement causes.
    if (table)
        emit table->itemCreated(this);

    QString name;
    {
        QMutexLocker locker(&valueMutex_);
        name = pendingContainerName_;
        pendingContainerName_.clear();
    }
    const QStringList containers = table ? table->containerNames() : QStringList();
    // With containers A and B and default A, a parked B is kept, while a parked C or an empty name
    // becomes A.
    if (name.isEmpty() || !containers.contains(name)) {
        const QString defaultName = table ? table->defaultContainerName() : QString();
        if (!defaultName.isEmpty())
            name = defaultName;
        else
            zCritical().noquote().nospace() << "defaultContainerName is empty," << resourceTypeName(resourceType_);
    }
    setData(ContainerNameColumn, name);
}

QString BaseResourceItem::uniqueName() const
{
    // One lock spans both parts, so the key cannot mix an old Belong with a new Name.
    QMutexLocker locker(&valueMutex_);
    return resourceData_->belong + resourceData_->name;
}

QString BaseResourceItem::belong() const
{
    return read(resourceData_->belong);
}

QString BaseResourceItem::name() const
{
    return read(resourceData_->name);
}

bool BaseResourceItem::isUsed() const
{
    return read(resourceData_->isUsed);
}

QString BaseResourceItem::containerName() const
{
    return read(resourceData_->containerName);
}

bool BaseResourceItem::isVisible() const
{
    return read(resourceData_->visible);
}
