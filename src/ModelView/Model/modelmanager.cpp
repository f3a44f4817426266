/*
 * Builds one window tree plus a container table and a resource table for each usable type, joins
 * them, and moves the whole layout to and from an INI file. The constructor fills both maps with
 * the same keys, then lets each resource table ask the container table of its type for names and
 * relays the tables' signals with the type added. Producers enter through getResourceItem, which
 * finds or creates an item under publishMutex_ and activates it after unlocking. Loading runs from
 * windows to containers to resources, because containers name a window and resources name a
 * container.
 */
#include "ModelView/Model/modelmanager.h"

#include "ModelView/Model/Container/attitudecontaineritemfactory.h"
#include "ModelView/Model/Container/basecontainermodel.h"
#include "ModelView/Model/Container/datacontaineritemfactory.h"
#include "ModelView/Model/Container/linecontaineritemfactory.h"
#include "ModelView/Model/Container/scatter3dcontaineritemfactory.h"
#include "ModelView/Model/Container/scattercontaineritemfactory.h"
#include "ModelView/Model/Resource/attituderesourceitemfactory.h"
#include "ModelView/Model/Resource/baseresourcemodel.h"
#include "ModelView/Model/Resource/dataresourceitem.h"
#include "ModelView/Model/Resource/dataresourceitemfactory.h"
#include "ModelView/Model/Resource/datawidgetbasefactory.h"
#include "ModelView/Model/Resource/lineresourceitem.h"
#include "ModelView/Model/Resource/lineresourceitemfactory.h"
#include "ModelView/Model/Resource/scatter3dresourceitem.h"
#include "ModelView/Model/Resource/scatter3dresourceitemfactory.h"
#include "ModelView/Model/Resource/scatterresourceitem.h"
#include "ModelView/Model/Resource/scatterresourceitemfactory.h"
#include "ModelView/Model/Window/windowmodel.h"
#include "ModelView/Model/basemodel.h"
#include "common/zalgo.h"
#include "common/zlog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSettings>
#include <QTextCodec>
#include <QVector>

namespace {
// The null at the end is reached only by a value that is no enumerator; the constructor filters
// those out with isKnownType before it asks for a factory.
BaseItemFactory* containerFactory(ResourceType type)
{
    switch (type) {
    case ResourceType::Data:
        return new DataContainerItemFactory;
    case ResourceType::Line:
        return new LineContainerItemFactory;
    case ResourceType::Scatter:
        return new ScatterContainerItemFactory;
    case ResourceType::Attitude:
        return new AttitudeContainerItemFactory;
    case ResourceType::Scatter3D:
        return new Scatter3DContainerItemFactory;
    }
    return nullptr;
}

BaseItemFactory* resourceFactory(ResourceType type)
{
    switch (type) {
    case ResourceType::Data:
        return new DataResourceItemFactory;
    case ResourceType::Line:
        return new LineResourceItemFactory;
    case ResourceType::Scatter:
        return new ScatterResourceItemFactory;
    case ResourceType::Attitude:
        return new AttitudeResourceItemFactory;
    case ResourceType::Scatter3D:
        return new Scatter3DResourceItemFactory;
    }
    return nullptr;
}

// Relies on the enumerators running from 0 without gaps and on Scatter3D being the last. A kind
// added behind it gets no tables until this bound is moved.
bool isKnownType(ResourceType type)
{
    return int(type) >= 0 && int(type) <= int(ResourceType::Scatter3D);
}

// The window tree is stored with its double quotes written as "'"; a "'" of
// its own (in a name) travels as a character reference so the exchange
// cannot break the text.
QString encodeWindowText(QString text)
{
    // The order matters: name="it's" first becomes name="it&apos;s" and then name='it&apos;s'. The
    // other way round, the quotes just turned into apostrophes would be escaped as well.
    return text.replace(QLatin1Char('\''), QLatin1String("&apos;")).replace(QLatin1Char('"'), QLatin1Char('\''));
}

// Undoes only the exchange of quotes. The &apos; references stay in the text, so an apostrophe
// inside a name is not mistaken for a delimiter.
QString decodeWindowText(QString text)
{
    return text.replace(QLatin1Char('\''), QLatin1Char('"'));
}

QString readText(const QSettings& settings, const QString& key)
{
    // Qt reads an unquoted value holding commas (a hand-edited file) as a list.
    const QVariant value = settings.value(key);
    // A value read as the list "a", "b" becomes "a,b" again; a missing key gives an empty text.
    return value.type() == QVariant::StringList ? value.toStringList().join(QLatin1Char(',')) : value.toString();
}

// Runs one step of reading the layout; whatever it throws is reported and
// the rest of the layout still loads.
template <typename Step>
bool guarded(const QString& what, const QString& fileName, Step step)
{
    try {
        step();
        return true;
    } catch (...) {
        // The text is fetched inside the handler, because the exception is no longer the current
        // one after it.
        zWarning().noquote() << "layout file" << fileName << ":" << what << "could not be read:"
                             << BaseModel::currentExceptionText();
        return false;
    }
}
} // namespace

ModelManager::ModelManager(const QString& fileName, QList<ResourceType> types, QObject* parent)
    : QObject(parent)
    , fileName_(fileName)
    , types_(std::move(types))
{
    // Queued connections store their arguments through the meta-type system. Without these names
    // Qt could not queue the signals that carry a type or an item pointer.
    qRegisterMetaType<ResourceType>("ResourceType");
    qRegisterMetaType<BaseResourceItem*>("BaseResourceItem*");
    qRegisterMetaType<BaseContainerItem*>("BaseContainerItem*");

    // Without fallbacks only the application's own user settings are read, not the
    // organisation-wide or system-wide ones.
    QSettings settings;
    settings.setFallbacksEnabled(false);
    // A missing key counts as true. The list is cut before anything else reads it, so the window
    // model, the tables and getResourceItem all work with the reduced list.
    if (!settings.value(QStringLiteral("Is3DEnabled"), true).toBool()) {
        types_.removeOne(ResourceType::Scatter3D);
        types_.removeOne(ResourceType::Attitude);
    }

    windowModel_ = new WindowModel(types_, this);

    for (ResourceType type : qAsConst(types_)) {
        // A repeated type would overwrite the map entry and lose the first table. Skipped values
        // stay in types_, so a type listed there need not have a table.
        if (!isKnownType(type) || containerModels_.contains(type))
            continue;
        // The tables get no parent; the destructor deletes them.
        containerModels_.insert(type, new BaseContainerModel(containerFactory(type)));
        resourceModels_.insert(type, new BaseResourceModel(resourceFactory(type)));
    }

    for (auto it = containerModels_.cbegin(); it != containerModels_.cend(); ++it) {
        const ResourceType type = it.key();
        BaseContainerModel* table = it.value();
        // A callback rather than a list, so the names are those of the window tree at the moment
        // of asking.
        table->setAvailableWindowNames([this] { return windowModel_->windowNames(); });
        connect(table, &BaseContainerModel::itemDeleted, this,
                [this, type](const QString& name) { emit containerDeleted(type, name); });
        connect(table, &BaseContainerModel::itemCreated, this,
                [this, type](BaseContainerItem* item) { emit containerCreated(type, item); });
        connect(table, &BaseContainerModel::itemMoved, this,
                [this, type](const QString& name, const QString& from, const QString& to) {
                    emit containerMoved(type, name, from, to);
                });
    }

    for (auto it = resourceModels_.cbegin(); it != resourceModels_.cend(); ++it) {
        const ResourceType type = it.key();
        BaseResourceModel* table = it.value();
        // Not null, since the loop above inserted both tables under the same key. The two
        // callbacks keep this bare pointer, so the container table has to outlive the resource
        // table.
        BaseContainerModel* containers = containerModels_.value(type);
        table->setContainerNamesProvider([containers] { return containers->containerNames(); });
        table->setDefaultContainerNameProvider([containers] { return containers->defaultContainerName(); });
        // Producers publish on their own thread: these reach the manager, and
        // so the views, queued in the GUI thread and in the order emitted.
        connect(table, &BaseResourceModel::itemDeleted, this,
                [this, type](const QString& name) { emit resourceDeleted(type, name); });
        connect(table, &BaseResourceModel::itemCreated, this,
                [this, type](BaseResourceItem* item) { emit resourceCreated(type, item); });
        connect(table, &BaseResourceModel::itemMoved, this,
                [this, type](const QString& name, const QString& from, const QString& to) {
                    emit resourceMoved(type, name, from, to);
                });
    }
}

ModelManager::~ModelManager()
{
    // Users go before what they use: resource tables call into container tables, and container
    // tables ask windowModel_ for names. windowModel_ is also a child of this object; deleting it
    // here takes it off the child list, so QObject does not delete it again.
    for (BaseResourceModel* table : qAsConst(resourceModels_))
        delete table;
    resourceModels_.clear();
    for (BaseContainerModel* table : qAsConst(containerModels_))
        delete table;
    containerModels_.clear();
    delete windowModel_;
    windowModel_ = nullptr;
}

QColor ModelManager::generateColor()
{
    return ZAlgo::generateColor();
}

// Attitude has no record of its own and uses the plain chart record. getResourceItem casts the
// record of every kind but Data to ChartResourceItem::Data, so a new kind needs a record derived
// from that, or a branch there.
BaseResourceItem::Data* ModelManager::createRecord(ResourceType type)
{
    switch (type) {
    case ResourceType::Data:
        return new DataResourceItem::Data;
    case ResourceType::Line:
        return new LineResourceItem::Data;
    case ResourceType::Scatter:
        return new ScatterResourceItem::Data;
    case ResourceType::Attitude:
        return new ChartResourceItem::Data;
    case ResourceType::Scatter3D:
        return new Scatter3DResourceItem::Data;
    }
    return nullptr;
}

BaseResourceItem* ModelManager::getResourceItem(ResourceType type, const QString& belong, const QString& name,
                                                bool isUsed, DataWidgetBaseFactory* factory, bool fixed)
{
    // The map is asked as well as the list, because an unknown value may be listed without having
    // a table.
    BaseResourceModel* table = types_.contains(type) ? resourceModels_.value(type, nullptr) : nullptr;
    if (!table) {
        // Only a Data call hands over its factory; for other types the pointer still belongs to
        // the caller and must not be deleted here.
        if (type == ResourceType::Data)
            delete factory;
        return nullptr;
    }

    // Held from the look-up to the append, so two threads publishing the same new key cannot both
    // miss it and create it twice.
    QMutexLocker locker(&publishMutex_);
    // The key has no separator: belong "A" with name "B1" and belong "AB" with name "1" both look
    // up "AB1".
    BaseResourceItem* item = table->findItem(belong + name);
    if (!item) {
        BaseResourceItem::Data* record = createRecord(type);
        // These values count only on creation. For an item that exists already, the isUsed
        // argument is ignored and its colour is kept.
        record->belong = belong;
        record->name = name;
        record->isUsed = isUsed;
        if (type != ResourceType::Data)
            static_cast<ChartResourceItem::Data*>(record)->color = generateColor();
        item = static_cast<BaseResourceItem*>(table->appendNewItem(record));
        if (!item) {
            if (type == ResourceType::Data)
                delete factory;
            return nullptr;
        }
    }
    // Done for found items too, so each Data call passes its factory on to the item, whether or
    // not the item is new.
    if (type == ResourceType::Data)
        static_cast<DataResourceItem*>(item)->setWidgetFactory(factory);
    item->setFixed(fixed);
    // Activation runs with the mutex free, so whatever it sets off does not hold up other
    // publishing threads.
    locker.unlock();

    // Takes the item's own value, not the argument, so the choice stored in an existing item wins.
    item->setIsActivated(item->isUsed());
    return item;
}

void ModelManager::tryActivateResource()
{
    for (BaseResourceModel* table : qAsConst(resourceModels_)) {
        // The loop walks its own copy of the list, so changes that setData causes in the table do
        // not disturb it.
        const QList<BaseItem*> rows = table->items();
        for (BaseItem* row : rows) {
            auto* item = static_cast<BaseResourceItem*>(row);
            if (!item->containerName().isEmpty() || !item->isActivated())
                continue;
            // With no container of this type the resource stays unassigned, and a later call can
            // still place it.
            const QStringList containers = table->containerNames();
            if (!containers.isEmpty())
                item->setData(BaseResourceItem::ContainerNameColumn, containers.first());
        }
    }
}

void ModelManager::load()
{
    QSettings settings(fileName_, QSettings::IniFormat);
    // Must be the codec that save() uses, or names outside ASCII would come back changed.
    settings.setIniCodec(QTextCodec::codecForLocale());
    if (settings.status() != QSettings::NoError)
        zWarning().noquote() << "layout file" << fileName_ << "is unreadable, defaults are used";

    settings.beginGroup(QStringLiteral("Window"));
    const QString windowText = decodeWindowText(readText(settings, QStringLiteral("Window")));
    // The step may capture by reference, since guarded runs it before returning.
    guarded(QStringLiteral("the window tree"), fileName_, [&] { windowModel_->load(windowText); });
    if (windowModel_->windowNames().isEmpty()) {
        // The windows read before a fault stay; a tree without any (only
        // splitters, say) gets a new one, so the containers have a place.
        zWarning().noquote() << "layout file" << fileName_ << ": the window tree holds no window, a new one is made";
        windowModel_->addNew(nullptr, WindowItem::Window);
    }
    settings.endGroup();
    // Handles the events waiting in this thread before the next stage. Handlers therefore run in
    // the middle of the load, when windows exist but the stored containers have not been read.
    QCoreApplication::processEvents();

    settings.beginGroup(QStringLiteral("Container"));
    // Each table has its own guard, so a fault in one kind leaves the others to load.
    for (auto it = containerModels_.cbegin(); it != containerModels_.cend(); ++it)
        guarded(QStringLiteral("the container table ") + resourceTypeName(it.key()), fileName_,
                [&] { it.value()->load(settings); });
    settings.endGroup();
    QCoreApplication::processEvents();

    settings.beginGroup(QStringLiteral("Resource"));
    for (auto it = resourceModels_.cbegin(); it != resourceModels_.cend(); ++it)
        guarded(QStringLiteral("the resource table ") + resourceTypeName(it.key()), fileName_,
                [&] { it.value()->load(settings); });
    settings.endGroup();
    QCoreApplication::processEvents();
}

void ModelManager::save()
{
    // Creates missing parent folders too; a relative file name is resolved against the current
    // directory.
    QDir().mkpath(QFileInfo(fileName_).absolutePath());
    QSettings settings(fileName_, QSettings::IniFormat);
    settings.setIniCodec(QTextCodec::codecForLocale());

    settings.beginGroup(QStringLiteral("Window"));
    settings.setValue(QStringLiteral("Window"), encodeWindowText(windowModel_->save()));
    settings.endGroup();

    settings.beginGroup(QStringLiteral("Container"));
    for (BaseContainerModel* table : qAsConst(containerModels_))
        table->save(settings);
    settings.endGroup();

    settings.beginGroup(QStringLiteral("Resource"));
    for (BaseResourceModel* table : qAsConst(resourceModels_))
        table->save(settings);
    settings.endGroup();

    // Writes now. Left to the destructor of settings, the writing would come after the status
    // check and a failure would go unreported.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        zWarning().noquote() << "layout file" << fileName_ << "could not be written";
}
