/*
 * Manages the window tree behind a Qt item model and converts it to and from XML. Public
 * operations such as addNew(), move() and load() open a model reset, rearrange nodes through
 * createItem() and pureMove(), and close it. A splitter is put in when a node is added to a
 * non-root node, and dissolved when removing or moving a part leaves fewer than two. The maps
 * items_ and windows_ find nodes by name and follow their creation and destruction. The root is
 * created on demand and stands for the invalid index.
 */
#include "ModelView/Model/Window/windowmodel.h"

#include "ModelView/Model/Container/basecontaineritem.h"
#include "ModelView/Model/namegenerator.h"
#include "common/zlog.h"

#include <QMimeData>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

const QString WindowModel::kMimeType = QStringLiteral("application/vnd.qtrac.xml.task.z");

WindowModel::WindowModel(QList<ResourceType> types, QObject* parent)
    : QAbstractItemModel(parent)
    , types_(std::move(types))
{
    // Lets the pointer type travel in queued signals.
    qRegisterMetaType<WindowItem*>("WindowItem*");
}

WindowModel::~WindowModel()
{
    // The root has no QObject parent, so it is deleted by hand, and here, while items_ and
    // windows_ still exist for the destroyed handlers of the nodes.
    delete root_;
    root_ = nullptr;
}

void WindowModel::ensureRoot()
{
    // The root's name is entered in items_ too, so a node read with the name "0" gets renamed.
    if (!root_)
        root_ = createItem(WindowItem::Root, Qt::Vertical, QStringLiteral("0"), QString());
}

// Returns a node without a parent; the caller has to place it with pureMove(), or nothing owns it.
WindowItem* WindowModel::createItem(WindowItem::WindowItemType type, Qt::Orientation orientation, QString name,
                                    const QString& currentContainer)
{
    const auto taken = [this](const QString& candidate) { return items_.contains(candidate); };
    if (!name.isEmpty() && items_.contains(name)) {
        // Containers find their window by its name: a second node of the same
        // name (a hand-edited layout) gets a name of its own.
        const QString given = name;
        name = generateUniqueName(QStringLiteral("Window "), taken);
        zWarning().noquote() << "window name already existed:" << given << ", renamed to" << name;
    }
    if (name.isEmpty())
        name = generateUniqueName(QStringLiteral("Window "), taken);

    auto* item = new WindowItem(type, name, orientation, currentContainer, nullptr);
    items_.insert(name, item);
    if (type == WindowItem::Window)
        windows_.insert(name, item);
    // The signal comes from the QObject destructor, when the WindowItem part is already gone. The
    // handler therefore uses the captured name and merely compares the pointer, which also
    // protects an entry that belongs to another node.
    connect(item, &QObject::destroyed, this, [this, name, item] {
        if (items_.value(name) == item)
            items_.remove(name);
        if (windows_.value(name) == item)
            windows_.remove(name);
        emit itemDeleted(name);
    });
    // Listeners see the node before it has a place in the tree; the itemMoved signal of a later
    // pureMove() tells them where it went.
    emit itemCreated(item);
    return item;
}

// Changes the tree without telling the views, so callers must have a model reset open. A null
// newParent leaves the node loose.
void WindowModel::pureMove(WindowItem* item, WindowItem* newParent, int index)
{
    WindowItem* oldParent = item->parentItem();
    const QString oldName = oldParent ? oldParent->name() : QString();
    if (oldParent)
        oldParent->removeChild(item);
    if (newParent)
        newParent->insertChild(index, item);
    // Sent after the tree has changed. An empty name stands for no parent, and the index is the
    // requested one, so -1 means appended, not a row.
    emit itemMoved(item->name(), oldName, newParent ? newParent->name() : QString(), index);
}

// Returns the node that is to receive a new part. For the root that is the root itself; another
// target is first wrapped in a splitter. With [A, T, B] and target T the result is [A, S, B],
// where S holds T and the caller appends the new part to S.
WindowItem* WindowModel::prepareTargetForNewItem(WindowItem* target)
{
    if (!target || target == root_ || !target->parentItem())
        return root_;
    WindowItem* parent = target->parentItem();
    // Read before the splitter goes in, since that shifts the target by one.
    const int place = target->row();
    WindowItem* splitter = createItem(WindowItem::Splitter, target->orientation(), QString(), QString());
    pureMove(splitter, parent, place);
    pureMove(target, splitter, -1);
    return splitter;
}

// Called after a part has left. With keepPlace the remaining part takes the splitter's row: [A, S,
// B] with X in S becomes [A, X, B]. Without it X goes to the end: [A, B, X].
void WindowModel::collapseSplitter(WindowItem* splitter, bool keepPlace)
{
    const QList<WindowItem*> children = splitter->childItems();
    // A splitter that still holds two or more parts (one read from a file may
    // hold more than two) keeps splitting them.
    if (children.size() >= 2)
        return;
    if (children.size() == 1) {
        WindowItem* grandParent = splitter->parentItem();
        // The part must move out before the splitter is deleted, because a node deletes its
        // children.
        pureMove(children.first(), grandParent, keepPlace ? splitter->row() : -1);
    }
    delete splitter;
}

void WindowModel::detach(WindowItem* item, bool deleteNow)
{
    WindowItem* parent = item->parentItem();
    // Taken out first, so collapseSplitter() counts the parts that remain.
    pureMove(item, nullptr, -1);
    if (deleteNow)
        delete item;
    else
        item->deleteLater();
    // With deleteLater() the node stays valid until the event loop deletes it, and its name stays
    // taken in items_ until then.
    if (parent && parent != root_ && parent->type() == WindowItem::Splitter)
        collapseSplitter(parent, true);
}

void WindowModel::addNew(WindowItem* parent, WindowItem::WindowItemType type)
{
    beginResetModel();
    ensureRoot();
    // A window given as parent ends up beside the new one in a common splitter; the root takes the
    // new one directly.
    WindowItem* target = prepareTargetForNewItem(parent ? parent : root_);
    // The new node copies the orientation of the node that receives it.
    WindowItem* item = createItem(type, target->orientation(), QString(), QString());
    pureMove(item, target, -1);
    endResetModel();
}

void WindowModel::addNew(WindowItem* parent)
{
    addNew(parent, WindowItem::Window);
}

void WindowModel::remove(WindowItem* item)
{
    // The root has to stay, as the invalid index maps to it.
    if (!item || item == root_)
        return;
    beginResetModel();
    detach(item, false);
    endResetModel();
}

void WindowModel::remove(const QModelIndex& index)
{
    if (index.isValid())
        remove(itemForIndex(index));
}

void WindowModel::move(WindowItem* itemNeedMove, WindowItem* itemTarget)
{
    if (!itemNeedMove || !itemTarget || itemNeedMove == root_ || itemNeedMove == itemTarget)
        return;
    // Walks from the target up to the root. If the moved node is on that path, the move would hang
    // it below itself and cut both off from the tree.
    for (WindowItem* up = itemTarget; up; up = up->parentItem()) {
        if (up == itemNeedMove) {
            zWarning().noquote() << "window" << itemNeedMove->name() << "cannot move into itself";
            return;
        }
    }
    beginResetModel();
    // Remembered before the move, because afterwards parentItem() gives the new parent.
    WindowItem* formerParent = itemNeedMove->parentItem();
    WindowItem* target = prepareTargetForNewItem(itemTarget);
    pureMove(itemNeedMove, target, -1);
    // Moving X onto its own splitter S, which holds X and Y, first wraps S in a new splitter N. X
    // goes into N, then Y follows it as S dissolves, which leaves N with [X, Y].
    if (formerParent && formerParent != root_ && formerParent->type() == WindowItem::Splitter)
        collapseSplitter(formerParent, false);
    endResetModel();
}

void WindowModel::move(const QModelIndex& src, const QModelIndex& dst)
{
    // An invalid source is ignored, while an invalid destination means the root, so the node moves
    // to the top level.
    if (src.isValid())
        move(itemForIndex(src), itemForIndex(dst));
}

void WindowModel::handleContainerMoved(BaseContainerItem* item, QString oldWindowName, QString newWindowName)
{
    // Names that belong to no window, such as an empty one, are skipped, so the same call serves
    // placing, moving and taking out a container.
    if (WindowItem* from = windows_.value(oldWindowName, nullptr))
        from->removeContainer(item);
    if (WindowItem* to = windows_.value(newWindowName, nullptr))
        to->addContainer(item);
}

void WindowModel::clear()
{
    if (!root_)
        return;
    beginResetModel();
    // Gone at once: a layout read right after may use the same names.
    const QList<WindowItem*> children = root_->childItems();
    // Walks a copy, because pureMove() takes each child out of the root's own list.
    for (WindowItem* child : children) {
        pureMove(child, nullptr, -1);
        delete child;
    }
    endResetModel();
}

void WindowModel::load(const QString& text)
{
    ensureRoot();
    // clear() opens and closes its own reset, as addNew() does below, so both are called outside
    // the one for reading.
    clear();
    if (!text.isEmpty()) {
        beginResetModel();
        QXmlStreamReader reader(text);
        const bool read = readTasks(reader, root_, true);
        endResetModel();
        // Throws a QString, so callers must catch that type. The reset is closed before, which
        // keeps the views in step with the model.
        if (reader.hasError())
            throw reader.errorString();
        if (read)
            return;
    }
    // Reached with empty text or a refused header: the layout then starts with one window.
    addNew(nullptr, WindowItem::Window);
}

// Appends the items of the XML below into, following the nesting with current. For A containing B,
// followed by C, current goes from into to A, B, back to A, into, C and into again. Returns false
// for a wrong header; an XML error ends the loop with true, so callers also ask reader.hasError().
bool WindowModel::readTasks(QXmlStreamReader& reader, WindowItem* into, bool needHeader)
{
    WindowItem* current = into;
    bool headerSeen = !needHeader;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            zDebug().noquote() << "reader->name()" << reader.name();
            if (!headerSeen) {
                if (reader.name() != QLatin1String("WindowModel")
                    || reader.attributes().value(QStringLiteral("Version")) != WindowItem::version_) {
                    zWarning().noquote() << "Window model version is different,settings won't be used";
                    return false;
                }
                headerSeen = true;
                continue;
            }
            if (reader.name() == QLatin1String("Item")) {
                const QXmlStreamAttributes attributes = reader.attributes();
                // A number that names no kind reads like a missing one.
                const int typeNumber = attributes.value(QStringLiteral("Type")).toInt();
                const auto type = typeNumber >= WindowItem::Root && typeNumber <= WindowItem::Window
                    ? WindowItem::WindowItemType(typeNumber)
                    : WindowItem::Root;
                const Qt::Orientation orientation =
                    attributes.value(QStringLiteral("Orientation")) == QLatin1String("H") ? Qt::Horizontal : Qt::Vertical;
                // The name may come back changed if it is already taken.
                WindowItem* item = createItem(type, orientation, attributes.value(QStringLiteral("Name")).toString(),
                                              attributes.value(QStringLiteral("CurrentContainer")).toString());
                pureMove(item, current, -1);
                current = item;
            }
        } else if (reader.isEndElement() && reader.name() == QLatin1String("Item")) {
            // Never climbs above into, so what is read stays below the node the caller chose.
            if (current != into && current->parentItem())
                current = current->parentItem();
        }
    }
    return true;
}

void WindowModel::writeTaskAndChildren(QXmlStreamWriter& writer, WindowItem* item) const
{
    // The root gets no element of its own: its children stand directly below the outer element,
    // and readTasks() attaches them to whichever node it is given.
    if (item != root_) {
        writer.writeStartElement(QStringLiteral("Item"));
        writer.writeAttribute(QStringLiteral("Type"), QString::number(int(item->type())));
        writer.writeAttribute(QStringLiteral("Name"), item->name());
        writer.writeAttribute(QStringLiteral("Orientation"),
                              item->orientation() == Qt::Horizontal ? QStringLiteral("H") : QStringLiteral("V"));
        writer.writeAttribute(QStringLiteral("CurrentContainer"), item->currentContainer());
    }
    for (WindowItem* child : item->childItems())
        writeTaskAndChildren(writer, child);
    if (item != root_)
        writer.writeEndElement();
}

QString WindowModel::save() const
{
    QString text;
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("WindowModel"));
    writer.writeAttribute(QStringLiteral("Version"), WindowItem::version_);
    // Before a root exists the text consists of the outer element with its version.
    if (root_)
        writeTaskAndChildren(writer, root_);
    writer.writeEndElement();
    writer.writeEndDocument();
    return text;
}

WindowItem* WindowModel::itemForIndex(const QModelIndex& index) const
{
    // The pointer was stored by createIndex(), so the index must come from this model and from
    // after its last reset.
    if (index.isValid())
        return static_cast<WindowItem*>(index.internalPointer());
    // Null until ensureRoot() has run; index() and rowCount() allow for that.
    return root_;
}

QModelIndex WindowModel::indexForItem(WindowItem* item) const
{
    // The root and loose nodes have no row to show and give the invalid index.
    if (!item || item == root_ || !item->parentItem())
        return QModelIndex();
    return createIndex(item->row(), 0, item);
}

QModelIndex WindowModel::index(int row, int column, const QModelIndex& parent) const
{
    // Children hang below column 0, as Qt expects of tree models; rowCount() and columnCount()
    // follow the same rule.
    if (parent.isValid() && parent.column() != 0)
        return QModelIndex();
    if (row < 0 || column < 0 || column >= WindowItem::columnNames_.size())
        return QModelIndex();
    WindowItem* parentItem = itemForIndex(parent);
    if (!parentItem || row >= parentItem->childItems().size())
        return QModelIndex();
    return createIndex(row, column, parentItem->childItems().at(row));
}

QModelIndex WindowModel::parent(const QModelIndex& index) const
{
    if (!index.isValid())
        return QModelIndex();
    WindowItem* parentItem = itemForIndex(index)->parentItem();
    // Top-level nodes report no parent, the counterpart of itemForIndex() mapping the invalid
    // index to the root.
    if (!parentItem || parentItem == root_)
        return QModelIndex();
    return createIndex(parentItem->row(), 0, parentItem);
}

int WindowModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    WindowItem* item = itemForIndex(parent);
    return item ? item->childItems().size() : 0;
}

int WindowModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return WindowItem::columnNames_.size();
}

QVariant WindowModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return itemForIndex(index)->data(index.column(), role);
    if (role == Qt::TextAlignmentRole) {
        const Qt::Alignment alignment = index.column() == WindowItem::NameColumn ? Qt::AlignLeft : Qt::AlignRight;
        return int(alignment | Qt::AlignVCenter);
    }
    return QVariant();
}

QVariant WindowModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
        && section < WindowItem::columnNames_.size())
        return WindowItem::columnNames_.at(section);
    return QVariant();
}

bool WindowModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    // The signal goes out when the node reports a real change, so writing the same value again
    // causes no repaint.
    if (itemForIndex(index)->setData(index.column(), value))
        emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags WindowModel::flags(const QModelIndex& index) const
{
    // Lets a drop on the empty area of the view through, which lands at the root.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    // Dragging and dropping work through the name column; the other columns can be selected and
    // edited.
    if (index.column() == WindowItem::NameColumn)
        flags |= Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled | Qt::ItemIsUserCheckable;
    return flags;
}

QStringList WindowModel::mimeTypes() const
{
    return {kMimeType};
}

QMimeData* WindowModel::mimeData(const QModelIndexList& indexes) const
{
    // Encodes the first valid index and returns. A selected row brings one index per column, all
    // with the same node, and writing that node includes everything below it.
    for (const QModelIndex& index : indexes) {
        if (!index.isValid())
            continue;
        QString text;
        QXmlStreamWriter writer(&text);
        writer.writeStartDocument();
        writer.writeStartElement(QStringLiteral("WindowModel"));
        writer.writeAttribute(QStringLiteral("Version"), WindowItem::version_);
        writeTaskAndChildren(writer, itemForIndex(index));
        writer.writeEndElement();
        writer.writeEndDocument();
        auto* mime = new QMimeData;
        // dropMimeData() expects this compressed form; the text inside has the same structure as
        // that of save().
        mime->setData(kMimeType, qCompress(text.toUtf8(), 9));
        return mime;
    }
    return nullptr;
}

Qt::DropActions WindowModel::supportedDragActions() const
{
    return Qt::MoveAction;
}

Qt::DropActions WindowModel::supportedDropActions() const
{
    return Qt::MoveAction;
}

// The row and column of the drop are ignored: the nodes are appended to the node under the drop.
bool WindowModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int, int, const QModelIndex& parent)
{
    if (action == Qt::IgnoreAction)
        return true;
    if (!data || !data->hasFormat(kMimeType))
        return false;
    // Data that cannot be unpacked gives an empty array and is refused before the model is
    // touched.
    const QByteArray text = qUncompress(data->data(kMimeType));
    if (text.isEmpty())
        return false;
    // A drop outside the items resolves to the root, which must exist by then.
    ensureRoot();
    beginResetModel();
    QXmlStreamReader reader(text);
    const bool read = readTasks(reader, itemForIndex(parent), true);
    endResetModel();
    return read && !reader.hasError();
}

bool WindowModel::removeRows(int row, int count, const QModelIndex& parent)
{
    WindowItem* parentItem = itemForIndex(parent);
    if (!parentItem || row < 0 || count <= 0 || row + count > parentItem->childItems().size())
        return false;
    // The nodes are collected first because rows shift with each remove(), and the parent may even
    // dissolve. Removing both parts of a splitter moves the second one up when the first goes; its
    // pointer still finds it there.
    const QList<WindowItem*> doomed = parentItem->childItems().mid(row, count);
    for (WindowItem* item : doomed)
        remove(item);
    return true;
}
