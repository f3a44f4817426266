/*
 * Holds the links and values of one node in the window tree. The tree is kept twice, in parent_
 * and children_ and in the QObject parent, and the insert, remove and take methods change both
 * together. Containers are not owned: they are held through QPointer, so one that is deleted
 * elsewhere turns null in the list. No model signals are sent from here; the model wraps the
 * changes.
 */
#include "ModelView/Model/Window/windowitem.h"

#include "ModelView/Model/Container/basecontaineritem.h"

// The order must match the Column enum, whose values index this list.
const QStringList WindowItem::columnNames_{QStringLiteral("Type"), QStringLiteral("Name"),
                                           QStringLiteral("Orientation"), QStringLiteral("CurrentContainer")};
// WindowModel writes this into its XML and refuses text with another value, so changing it makes
// stored layouts unreadable.
const QString WindowItem::version_ = QStringLiteral("1.2");

WindowItem::WindowItem(WindowItemType type, const QString& name, Qt::Orientation orientation,
                       const QString& currentContainer, WindowItem* parent)
    : type_(type)
    , name_(name)
    , orientation_(orientation)
    , currentContainer_(currentContainer)
{
    if (parent)
        parent->insertChild(-1, this);
}

WindowItem::~WindowItem()
{
    // The list is copied and emptied first, so a container that calls back into removeContainer()
    // while its column 1 is cleared cannot disturb the loop.
    const QList<QPointer<BaseContainerItem>> containers = containers_;
    containers_.clear();
    for (const QPointer<BaseContainerItem>& container : containers) {
        if (container)
            container->setData(1, QString());
    }
    // Without this the parent's list would keep a pointer to a deleted node.
    if (parent_)
        parent_->removeChild(this);
    // Each child's destructor takes it out of children_, hence the copy. Left to QObject, the
    // children would be deleted after children_ is gone.
    const QList<WindowItem*> children = children_;
    for (WindowItem* child : children)
        delete child;
}

QVariant WindowItem::data(int column, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    switch (column) {
    case TypeColumn:
        return int(type_);
    case NameColumn:
        return name_;
    case OrientationColumn:
        return int(orientation_);
    case CurrentContainerColumn:
        return currentContainer_;
    default:
        return QVariant();
    }
}

bool WindowItem::setData(int column, const QVariant& value)
{
    switch (column) {
    case TypeColumn: {
        const auto type = WindowItemType(value.toInt());
        if (type == type_)
            return false;
        type_ = type;
        return true;
    }
    case OrientationColumn: {
        const auto orientation = Qt::Orientation(value.toInt());
        if (orientation == orientation_)
            return false;
        orientation_ = orientation;
        return true;
    }
    case CurrentContainerColumn: {
        const QString text = value.toString();
        if (text == currentContainer_)
            return false;
        currentContainer_ = text;
        return true;
    }
    default:
        return false;
    }
}

void WindowItem::insertChild(int index, WindowItem* child)
{
    if (!child || child == this)
        return;
    // The child leaves its old place before the index is applied, so within one parent the index
    // counts the list without it: moving a to 2 in [a, b, c] gives [b, c, a].
    if (child->parent_)
        child->parent_->removeChild(child);
    child->parent_ = this;
    child->setParent(this);
    if (index < 0 || index > children_.size())
        children_.append(child);
    else
        children_.insert(index, child);
}

void WindowItem::removeChild(WindowItem* child)
{
    if (!child || !children_.removeOne(child))
        return;
    // The child lives on without an owner; the caller must insert it again or delete it.
    child->parent_ = nullptr;
    child->setParent(nullptr);
}

WindowItem* WindowItem::takeChild(int index)
{
    // An index out of range gives null; otherwise the node passes to the caller.
    if (index < 0 || index >= children_.size())
        return nullptr;
    WindowItem* child = children_.takeAt(index);
    child->parent_ = nullptr;
    child->setParent(nullptr);
    return child;
}

int WindowItem::row() const
{
    return parent_ ? parent_->children_.indexOf(const_cast<WindowItem*>(this)) : -1;
}

QList<BaseContainerItem*> WindowItem::containers() const
{
    QList<BaseContainerItem*> list;
    // Entries whose container has been deleted are skipped but stay in the list.
    for (const QPointer<BaseContainerItem>& container : containers_) {
        if (container)
            list << container.data();
    }
    return list;
}

void WindowItem::addContainer(BaseContainerItem* container)
{
    if (container)
        containers_.append(container);
}

void WindowItem::removeContainer(BaseContainerItem* container)
{
    // Drops the first match, so a container added twice stays listed once.
    for (int i = 0; i < containers_.size(); ++i) {
        if (containers_.at(i) == container) {
            containers_.removeAt(i);
            return;
        }
    }
}
