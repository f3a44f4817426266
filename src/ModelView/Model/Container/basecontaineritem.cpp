/*
 * Holds the name, window and default flag of one container and tracks the resources placed in it.
 * The rules for writing change when setInitFinished() runs: before it the name can be set and a
 * window is only remembered, afterwards the name is fixed and a window change is announced through
 * the table. Resources are listed by guarded pointers, so a destroyed one drops out of every use
 * of the list.
 */
#include "ModelView/Model/Container/basecontaineritem.h"

#include "ModelView/Model/Container/basecontainermodel.h"
#include "ModelView/Model/Resource/baseresourceitem.h"
#include "common/zlog.h"

BaseContainerItem::BaseContainerItem(Data* data, BaseModel* model)
    : BaseItem(data, model)
    , containerData_(data)
{
    // The provider is copied once, so one set on the table later does not reach this row.
    if (BaseContainerModel* table = containerModel())
        windowNames_ = table->availableWindowNamesProvider();
}

BaseContainerItem::~BaseContainerItem()
{
    for (const QPointer<BaseResourceItem>& item : qAsConst(resourceItems_)) {
        if (item)
            item->setData(3, QString());
    }
}

BaseContainerModel* BaseContainerItem::containerModel() const
{
    return qobject_cast<BaseContainerModel*>(model());
}

QVariant BaseContainerItem::data(int column, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    QMutexLocker locker(&valueMutex_);
    switch (column) {
    case NameColumn:
        return containerData_->name;
    case WindowColumn:
        return containerData_->window;
    case AsDefaultColumn:
        return containerData_->asDefault;
    default:
        return QVariant();
    }
}

int BaseContainerItem::columns() const
{
    return 3;
}

bool BaseContainerItem::isLessThan(BaseItem* other) const
{
    // A row that is not a container never sorts first.
    const auto* container = qobject_cast<const BaseContainerItem*>(other);
    return container && windowName() < container->windowName();
}

bool BaseContainerItem::updateData(int column, const QVariant& value)
{
    switch (column) {
    case NameColumn: {
        const QString text = value.toString();
        if (initFinished_) {
            // Everything finds a registered container by its name: its table,
            // the default rule, its resources and the views.
            const QString old = name();
            // Writing the same name again is refused silently; only a real change is reported.
            if (text != old)
                BaseModel::reportRefusal(QStringLiteral("The container cannot be renamed: %1").arg(old));
            return false;
        }
        return write(containerData_->name, text);
    }
    case WindowColumn: {
        const QString text = value.toString();
        if (!initFinished_) {
            // Kept until setInitFinished() can check it against the existing windows; false
            // because nothing has changed yet.
            pendingWindowName_ = text;
            return false;
        }
        const QString old = windowName();
        if (old == text)
            return false;
        // Sent before the write, so a directly connected slot still reads the old window from
        // windowName().
        if (BaseContainerModel* table = containerModel())
            emit table->itemMoved(name(), old, text);
        return write(containerData_->window, text);
    }
    case AsDefaultColumn:
        return write(containerData_->asDefault, value.toBool());
    default:
        return false;
    }
}

void BaseContainerItem::handleResourceItemAdded(BaseResourceItem* item)
{
    Q_UNUSED(item)
}

void BaseContainerItem::setInitFinished()
{
    Q_ASSERT(!initFinished_);
    if (initFinished_)
        return;
    // Must be set before the window is written below, or updateData() would only put it back into
    // pendingWindowName_. The creation is announced first, so listeners know the container before
    // they hear of its move into a window.
    initFinished_ = true;
    BaseContainerModel* table = containerModel();
    if (table)
        emit table->itemCreated(this);

    QString window = pendingWindowName_;
    pendingWindowName_.clear();
    const QStringList windows = availableWindowNames();
    // With windows "W1" and "W3", a pending "W2" or an empty name becomes "W1", while "W3" is
    // kept.
    if (window.isEmpty() || !windows.contains(window)) {
        if (!windows.isEmpty())
            window = windows.first();
        else
            zCritical().noquote().nospace() << "availableWindowNames is empty," << resourceTypeName(resourceType_);
    }
    setData(WindowColumn, window);
}

QString BaseContainerItem::name() const
{
    return read(containerData_->name);
}

QString BaseContainerItem::windowName() const
{
    return read(containerData_->window);
}

bool BaseContainerItem::isDefault() const
{
    return read(containerData_->asDefault);
}

QStringList BaseContainerItem::availableWindowNames() const
{
    return windowNames_ ? windowNames_() : QStringList();
}

QList<BaseResourceItem*> BaseContainerItem::resourceItems() const
{
    QList<BaseResourceItem*> items;
    for (const QPointer<BaseResourceItem>& item : resourceItems_) {
        if (item)
            items << item.data();
    }
    return items;
}

void BaseContainerItem::appendResourceItem(BaseResourceItem* item)
{
    if (!item)
        return;
    // There is no check for duplicates: an item appended twice is listed twice, and each removal
    // takes out one entry.
    resourceItems_.append(item);
    handleResourceItemAdded(item);
}

void BaseContainerItem::removeResourceItem(BaseResourceItem* item)
{
    for (int i = 0; i < resourceItems_.size(); ++i) {
        if (resourceItems_.at(i) == item) {
            // The indexes shift after the removal, so the loop must end here.
            resourceItems_.removeAt(i);
            return;
        }
    }
}
