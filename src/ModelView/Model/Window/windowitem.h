#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>

class BaseContainerItem;

// One node of the window tree: the root, a splitter holding its children side
// by side, or a window showing containers as tabs. A node owns its children.
class WindowItem : public QObject
{
    Q_OBJECT
public:
    enum WindowItemType { Root = 0, Splitter = 1, Window = 2 };
    Q_ENUM(WindowItemType)

    enum Column { TypeColumn = 0, NameColumn, OrientationColumn, CurrentContainerColumn };

    // "Type", "Name", "Orientation", "CurrentContainer".
    static const QStringList columnNames_;
    // Version of the XML text of the tree.
    static const QString version_;

    WindowItem(WindowItemType type, const QString& name, Qt::Orientation orientation, const QString& currentContainer,
               WindowItem* parent = nullptr);
    // Takes its containers out of this window, leaves its parent and deletes
    // its children.
    ~WindowItem() override;

    QVariant data(int column, int role) const;
    // Type, orientation and current container; the name and other columns
    // are refused. Returns whether the value changed.
    bool setData(int column, const QVariant& value);

    // Detaches the child from its former parent and inserts it at index (a
    // negative or too large index appends).
    void insertChild(int index, WindowItem* child);
    void removeChild(WindowItem* child);
    WindowItem* takeChild(int index);

    WindowItemType type() const { return type_; }
    QString name() const { return name_; }
    Qt::Orientation orientation() const { return orientation_; }
    QString currentContainer() const { return currentContainer_; }
    WindowItem* parentItem() const { return parent_; }
    const QList<WindowItem*>& childItems() const { return children_; }
    // The position among the parent's children, -1 without a parent.
    int row() const;

    // The containers placed in this window.
    QList<BaseContainerItem*> containers() const;
    void addContainer(BaseContainerItem* container);
    void removeContainer(BaseContainerItem* container);

private:
    WindowItemType type_;
    QString name_;
    Qt::Orientation orientation_;
    QString currentContainer_;
    WindowItem* parent_ = nullptr;
    QList<WindowItem*> children_;
    QList<QPointer<BaseContainerItem>> containers_;
};
