/*
 * Keeps the rows of one kind as a Qt table and converts them to and from settings text. The
 * factory makes each item, handleItemCreated lets a derived table file or refuse it, and
 * connectItem turns the item's change signal into the table's. The list rows_ belongs to the
 * table's thread; an item appended elsewhere waits in pendingRows_, under pendingMutex_, until a
 * queued call moves it over. Loading empties the table before checking the version, then fills and
 * sorts it within one model reset.
 */
#include "ModelView/Model/basemodel.h"

#include "ModelView/Model/baseitemfactory.h"
#include "common/zlog.h"
#include "common/zmessagemanager.h"

#include <QSettings>
#include <QThread>

#include <algorithm>
#include <exception>

BaseModel::BaseModel(BaseItemFactory* factory, QObject* parent)
    : QAbstractTableModel(parent)
    , factory_(factory)
{
    factory_->setModel(this);
}

BaseModel::~BaseModel()
{
    // The derived tables remove their rows; whatever is left goes quietly.
    QSet<BaseItem*> pending;
    {
        QMutexLocker locker(&pendingMutex_);
        pending.swap(pendingRows_);
    }
    qDeleteAll(pending);
    qDeleteAll(rows_);
    rows_.clear();
    delete factory_;
}

QString BaseModel::typeName() const
{
    return resourceTypeName(factory_->resourceType());
}

QString BaseModel::merge(const QStringList& list, const QString& separator)
{
    return list.join(separator);
}

// The percent sign is escaped too, so a literal "%2C" in a value is stored as "%252C" and does not
// come back as a comma.
QString BaseModel::escapeField(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar ch : text) {
        if (ch == QLatin1Char('%'))
            escaped += QLatin1String("%25");
        else if (ch == QLatin1Char(','))
            escaped += QLatin1String("%2C");
        else if (ch == QLatin1Char(';'))
            escaped += QLatin1String("%3B");
        else
            escaped += ch;
    }
    return escaped;
}

QString BaseModel::unescapeField(const QString& text)
{
    if (!text.contains(QLatin1Char('%')))
        return text;
    QString plain;
    plain.reserve(text.size());
    // A single pass never decodes its own result: "%252C" gives "%2C". A percent sign that starts
    // none of the three codes, or stands too near the end, is copied unchanged.
    for (int i = 0; i < text.size(); ++i) {
        const QStringRef code = text.midRef(i + 1, 2);
        if (text.at(i) == QLatin1Char('%') && code.size() == 2) {
            if (code == QLatin1String("25")) {
                plain += QLatin1Char('%');
                i += 2;
                continue;
            }
            if (code.compare(QLatin1String("2C"), Qt::CaseInsensitive) == 0) {
                plain += QLatin1Char(',');
                i += 2;
                continue;
            }
            if (code.compare(QLatin1String("3B"), Qt::CaseInsensitive) == 0) {
                plain += QLatin1Char(';');
                i += 2;
                continue;
            }
        }
        plain += text.at(i);
    }
    return plain;
}

QString BaseModel::currentExceptionText()
{
    try {
        // Rethrows the active exception to sort it by type; with none active, a bare throw ends
        // the program.
        throw;
    } catch (const char* text) {
        return QString::fromUtf8(text);
    } catch (const QString& text) {
        return text;
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown exception");
    }
}

void BaseModel::reportRefusal(const QString& message)
{
    zWarning().noquote() << message;
    if (ZMessageManager::showOnMessageBox_)
        ZMessageManager::showOnMessageBox_(message);
}

void BaseModel::connectItem(BaseItem* item)
{
    // Queued when the item is written on another thread: views only hear of
    // cell changes in the table's thread, where the row number is stable.
    connect(item, &BaseItem::dataChanged, this, [this, item](int column) {
        // The item is only compared by address here. One still pending or already taken out is not
        // found and its change is dropped; a pending row shows its latest values once inserted.
        const int row = rows_.indexOf(item);
        if (row < 0)
            return;
        const QModelIndex cell = index(row, column);
        emit dataChanged(cell, cell, {});
    });
}

BaseItem* BaseModel::appendNewItem(BaseItem::Data* data)
{
    if (QThread::currentThread() != thread()) {
        BaseItem* item = factory_->createResource(data);
        // Qt lets an object be moved only from the thread it lives in, so the creating thread does
        // it. From here on, writes by that thread are told through the queued call.
        item->moveToThread(thread());
        try {
            handleItemCreated(item);
        } catch (...) {
            const QString text = currentExceptionText();
            delete item;
            reportRefusal(typeName() + QStringLiteral(": ") + text);
            return nullptr;
        }
        connectItem(item);
        {
            // The item must be in the set before the call is posted, because insertPendingRow
            // ignores an item it does not find there.
            QMutexLocker locker(&pendingMutex_);
            pendingRows_.insert(item);
        }
        QMetaObject::invokeMethod(this, [this, item] { insertPendingRow(item); }, Qt::QueuedConnection);
        return item;
    }

    const int row = rows_.size();
    beginInsertRows(QModelIndex(), row, row);
    BaseItem* item = factory_->createResource(data);
    rows_.append(item);
    connectItem(item);
    bool refused = false;
    QString reason;
    try {
        // The handler may throw, but beginInsertRows needs its endInsertRows. The refusal is
        // therefore only noted here, and the row is taken out afterwards with its own pair of
        // calls.
        handleItemCreated(item);
    } catch (...) {
        refused = true;
        reason = currentExceptionText();
    }
    endInsertRows();
    if (!refused)
        return item;

    // Listeners of the insertion have run by now and may have changed the rows, so the position is
    // looked up again.
    const int at = rows_.indexOf(item);
    if (at >= 0) {
        beginRemoveRows(QModelIndex(), at, at);
        rows_.removeAt(at);
        endRemoveRows();
    }
    delete item;
    reportRefusal(typeName() + QStringLiteral(": ") + reason);
    return nullptr;
}

void BaseModel::insertPendingRow(BaseItem* item)
{
    {
        QMutexLocker locker(&pendingMutex_);
        if (!pendingRows_.remove(item))
            return; // removed (and deleted) meanwhile
    }
    const int row = rows_.size();
    beginInsertRows(QModelIndex(), row, row);
    rows_.append(item);
    endInsertRows();
}

void BaseModel::removeItem(BaseItem* item)
{
    {
        // Leaving the set first makes a queued insertPendingRow do nothing, so it cannot add the
        // deleted item.
        QMutexLocker locker(&pendingMutex_);
        pendingRows_.remove(item);
    }
    const int row = rows_.indexOf(item);
    if (row >= 0) {
        beginRemoveRows(QModelIndex(), row, row);
        rows_.removeAt(row);
        endRemoveRows();
    }
    delete item;
}

void BaseModel::handleItemCreated(BaseItem* item)
{
    Q_UNUSED(item)
}

void BaseModel::handleItemsCleared()
{
}

void BaseModel::updateSort()
{
    std::stable_sort(rows_.begin(), rows_.end(), [](BaseItem* a, BaseItem* b) { return a->isLessThan(b); });
}

void BaseModel::deleteAllRows()
{
    QSet<BaseItem*> pending;
    {
        QMutexLocker locker(&pendingMutex_);
        pending.swap(pendingRows_);
    }
    const QList<BaseItem*> rows = rows_;
    // The list is emptied and the hook called while the items still live, so a derived table can
    // drop its index before the pointers go stale. No row signals are sent here; load wraps the
    // call in a model reset.
    rows_.clear();
    handleItemsCleared();
    qDeleteAll(pending);
    qDeleteAll(rows);
}

bool BaseModel::load(QSettings& settings)
{
    beginResetModel();
    deleteAllRows();
    endResetModel();

    const QString name = typeName();
    const QString required = factory_->version().toString();
    const QString stored = settings.value(name + QStringLiteral("/Version")).toString();
    // The texts must match exactly: "1.2" and "1.2.0" differ. A missing key reads as an empty text
    // and is refused too.
    if (stored != required) {
        zWarning().noquote() << name << "model version is different,settings won't be used,required version:"
                             << required << ",settings version" << stored;
        return false;
    }

    beginResetModel();
    // Qt reads an unquoted value holding commas (a hand-edited file) as a list.
    const QVariant value = settings.value(name + QStringLiteral("/Items"));
    // A list of "a", "b;c" and "d" is joined back to "a,b;c,d", which is two rows.
    const QString itemsText = value.type() == QVariant::StringList ? value.toStringList().join(QLatin1Char(','))
                                                                    : value.toString();
    const int needed = factory_->columnNameList().size();
    const QStringList rowTexts = itemsText.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& rowText : rowTexts) {
        // Splitting comes before unescaping, so a "%2C" inside a field cannot separate fields.
        // Empty fields are kept so that the later ones stay in their columns.
        QStringList fields = rowText.split(QLatin1Char(','), Qt::KeepEmptyParts);
        if (fields.size() < needed) {
            zWarning().noquote().nospace() << "load"
                                           << QStringLiteral(" need:%1,but get %2").arg(factory_->columnNames(), rowText);
            continue;
        }
        for (QString& field : fields)
            field = unescapeField(field);
        BaseItem* item = factory_->createResource(nullptr);
        rows_.append(item);
        // The fields go in before handleItemCreated, so the handler sees the loaded values, and
        // before connectItem, so filling the row sends no cell changes during the reset.
        item->input(fields);
        try {
            handleItemCreated(item);
        } catch (...) {
            // A row the table refuses (a doubled name, one container too many)
            // is left out; the rest of the table still loads.
            zWarning().noquote() << name << "row refused while loading:" << currentExceptionText() << ", row:" << rowText;
            rows_.removeLast();
            delete item;
            continue;
        }
        connectItem(item);
    }
    // Sorting inside the reset needs no layout signals, as views read the rows anew when it ends.
    updateSort();
    endResetModel();
    return true;
}

void BaseModel::save(QSettings& settings) const
{
    // Rows still waiting for their queued insertion are saved too, in the set's arbitrary order;
    // load sorts after reading.
    QList<BaseItem*> rows = rows_;
    {
        QMutexLocker locker(&pendingMutex_);
        for (BaseItem* item : pendingRows_)
            rows.append(item);
    }
    QString itemsText;
    for (const BaseItem* item : qAsConst(rows)) {
        QStringList fields = item->output();
        for (QString& field : fields)
            field = escapeField(field);
        // Fields "a,b" and "c" become "a%2Cb,c;". The semicolon after the last row leaves an empty
        // part that load skips.
        itemsText += merge(fields, QStringLiteral(",")) + QLatin1Char(';');
    }
    const QString name = typeName();
    settings.setValue(name + QStringLiteral("/Version"), factory_->version().toString());
    settings.setValue(name + QStringLiteral("/Items"), itemsText);
}

int BaseModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_.size();
}

int BaseModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : factory_->columnNameList().size();
}

QVariant BaseModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size())
        return QVariant();
    return rows_.at(index.row())->data(index.column(), role);
}

bool BaseModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.row() >= rows_.size())
        return false;
    // No signal is sent here: the item emits its change and connectItem's handler passes it on.
    // The result is true even if the value stayed the same.
    rows_.at(index.row())->setData(index.column(), value);
    return true;
}

QVariant BaseModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return factory_->columnNameList().value(section);
    return section + 1;
}

bool BaseModel::setHeaderData(int, Qt::Orientation, const QVariant&, int)
{
    return false;
}

Qt::ItemFlags BaseModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid())
        flags |= Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    return flags;
}

bool BaseModel::insertRows(int, int, const QModelIndex&)
{
    // A row needs an item from the factory, so rows come in through appendNewItem and load
    // instead.
    return false;
}

bool BaseModel::removeRows(int, int, const QModelIndex&)
{
    // Removal goes through removeItem, which also deletes the item and its pending entry.
    return false;
}
