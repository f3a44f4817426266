#pragma once

#include "ModelView/Model/Window/windowitem.h"
#include "ModelView/Model/resourcetype.h"

#include <QAbstractItemModel>
#include <QList>
#include <QMap>

class BaseContainerItem;
class QXmlStreamReader;
class QXmlStreamWriter;

// The windows of one layout as a tree: an invisible root, splitters and
// windows, every node with a unique name. Converts to and from the XML text
// kept in the layout file. GUI thread only.
class WindowModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    static const QString kMimeType; // "application/vnd.qtrac.xml.task.z"

    explicit WindowModel(QList<ResourceType> types, QObject* parent = nullptr);
    ~WindowModel() override;

    // Reads the XML text into the tree (the old nodes go first). An empty text
    // or one of another header or version gives one new window. Malformed XML
    // throws the reader's error text as a QString; the nodes read before the
    // error stay.
    void load(const QString& text);
    QString save() const;
    // Removes every node below the root.
    void clear();

    WindowItem* root() const { return root_; }
    // The index's node, or the root for an invalid index.
    WindowItem* itemForIndex(const QModelIndex& index) const;
    QModelIndex indexForItem(WindowItem* item) const;
    WindowItem* item(const QString& name) const { return items_.value(name, nullptr); }
    // The names of the windows (not the splitters), in ascending order.
    QStringList windowNames() const { return windows_.keys(); }
    QList<ResourceType> resourceTypes() const { return types_; }

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Dragged nodes travel as the XML text of the node and its descendants,
    // compressed; dropped nodes whose names are taken get new names.
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

signals:
    void itemCreated(WindowItem* item);
    void itemMoved(QString name, QString oldParentName, QString newParentName, int placeIndex = -1);
    void itemDeleted(QString uniqueName);

public slots:
    // Adds a node next to parent (a null parent: under the root). Next to
    // anything but the root a splitter first takes the parent's place.
    void addNew(WindowItem* parent, WindowItem::WindowItemType type);
    void addNew(WindowItem* parent);
    // Detaches the node and deletes it later; a splitter left with one child
    // gives its place to that child.
    void remove(WindowItem* item);
    void remove(const QModelIndex& index);
    // Puts the node next to the target (in a new splitter around it).
    void move(WindowItem* itemNeedMove, WindowItem* itemTarget);
    void move(const QModelIndex& src, const QModelIndex& dst);
    void handleContainerMoved(BaseContainerItem* item, QString oldWindowName, QString newWindowName);

private:
    void ensureRoot();
    WindowItem* createItem(WindowItem::WindowItemType type, Qt::Orientation orientation, QString name,
                           const QString& currentContainer);
    void pureMove(WindowItem* item, WindowItem* newParent, int index = -1);
    WindowItem* prepareTargetForNewItem(WindowItem* target);
    void detach(WindowItem* item, bool deleteNow);
    void collapseSplitter(WindowItem* splitter, bool keepPlace);
    bool readTasks(QXmlStreamReader& reader, WindowItem* into, bool needHeader);
    void writeTaskAndChildren(QXmlStreamWriter& writer, WindowItem* item) const;

    WindowItem* root_ = nullptr;
    QMap<QString, WindowItem*> items_;
    QMap<QString, WindowItem*> windows_;
    QList<ResourceType> types_;
};
