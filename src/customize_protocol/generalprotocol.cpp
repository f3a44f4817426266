#include "customize_protocol/generalprotocol.h"

#include "ModelView/Model/Resource/dataresourceitem.h"
#include "ModelView/Model/modelmanager.h"
#include "ModelView/View/currentmodelmanager.h"
#include "common/widgets/fixedsplitter.h"
#include "common/widgets/zfont.h"
#include "common/widgets/zflowlayout.h"
#include "common/widgets/zwraplabel.h"
#include "common/zlog.h"
#include "common/zpathlocal.h"
#include "common/zthreadmanager.h"
#include "customize_protocol/fixeditem.h"
#include "customize_protocol/frameoverrun.h"
#include "customize_protocol/framelengthitem.h"
#include "customize_protocol/itemslib.h"
#include "customize_protocol/parseexception.h"
#include "customize_protocol/parsescope.h"
#include "customize_protocol/protocolfolder.h"
#include "customize_protocol/protocolglobals.h"
#include "customize_protocol/rootitem.h"
#include "customize_protocol/scriptbase.h"
#include "customize_protocol/scriptkinds.h"
#include "customize_protocol/scriptlimits.h"
#include "customize_protocol/scriptmodules.h"
#include "customize_protocol/scriptwatchdog.h"
#include "customize_protocol/verifyitem.h"
#include "customize_protocol/widgetgeneralprotocol.h"
#include "customize_protocol/widgetgeneralprotocolfactory.h"

#include <QDateTime>
#include <QFileInfo>
#include <QGroupBox>
#include <QJSEngine>
#include <QLabel>
#include <QLineEdit>
#include <QMutexLocker>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QThread>
#include <QTime>
#include <QVBoxLayout>

#include <algorithm>

namespace CustomizeProtocol {

namespace {

// A pane of the scripts' splitter: a borderless scroll area whose content
// lays its boxes out in a flow.
ZFlowLayout* addFlowPane(FixedSplitter* splitter)
{
    auto* area = new QScrollArea(splitter);
    area->setObjectName(QStringLiteral("QAbstractScrollArea_WithoutBorder"));
    area->setWidgetResizable(true);
    auto* content = new QWidget(area);
    area->setWidget(content);
    splitter->addWidget(area);
    return new ZFlowLayout(content, -1, -1, -1);
}

// Runs one step of the scripts' set-up; when it throws, a box titled with
// what failed tells why in the scripts' pane before the throw goes on.
template <typename Step>
auto runSetUpStep(ZFlowLayout* pane, const QString& title, Step step) -> decltype(step())
{
    try {
        return step();
    } catch (const std::exception& e) {
        auto* box = new QGroupBox(title);
        auto* layout = new QVBoxLayout(box);
        auto* reason =
            new ZWrapLabel(GeneralProtocol::tr("%1 was not started: %2").arg(title, QString::fromUtf8(e.what())), box);
        reason->setObjectName(QStringLiteral("scriptState"));
        reason->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(reason);
        pane->addWidget(box);
        throw;
    }
}

QString scriptTitle(const Json& item)
{
    const auto name = item.find("name");
    return name != item.end() && name->is_string() ? QString::fromStdString(name->get<std::string>())
                                                    : GeneralProtocol::tr("Script");
}

} // namespace

QString GeneralProtocol::nameOf(const Json& description)
{
    const std::string name = description.at(kName).get<std::string>();
    return QString::fromLatin1(name.data(), int(name.size()));
}

GeneralProtocol::GeneralProtocol(const Json& description, QObject* parent)
    : ProtocolBase(nameOf(description), parent)
    , DataExportObserver(this)
{
    const std::string mode = description.contains("mode") ? description.at("mode").get<std::string>() : "read";
    mode_ = ReadWriteTypeStrings.indexOf(QString::fromStdString(mode));
    if (mode_ < 0)
        throw ParseException(QStringLiteral("only support Read|Write|ReadWrite,current is ") +
                             QString::fromStdString(mode));

    gVariantNames_.clear();
    rootItem_.reset(new RootItem(this));
    const std::vector<Json> block = description.at("block").get<std::vector<Json>>();
    for (const Json& element : block) {
        printInfo("parsing item: " + element.dump(2, ' ', false, Json::error_handler_t::replace));
        parse(element);
    }
    finishParse();

    if (header_.isEmpty())
        throw ParseException(QStringLiteral("protocol %1 has no frame_header, its frames cannot be found").arg(name_));
    if (frameLengthItem_ && frameLengthItem_->largestLength() < length_) {
        throw ParseException(
            QStringLiteral("frame_length of type %1 cannot hold the frame length %2 (header and check included)")
                .arg(ZcVariantSimple::typeNames().value(frameLengthItem_->codec().type))
                .arg(length_));
    }
    if (description.contains("minimum_length")) {
        const int given = intOf(description, "minimum_length");
        if (given != length_)
            throw ParseException(QStringLiteral("length calculated by items is %1,not equal to %2").arg(length_).arg(given));
    }
    exportHeaders_ = gVariantNames_;
    if (description.contains("scripts")) {
        scriptsJson_ = description.at("scripts");
        checkScriptKinds(scriptsJson_);
    }
    // Blocks that decoding builds later resolve against the library as it is
    // now, when this protocol's file and its imports are in it.
    itemsLib_ = gItemsLib_;
}

GeneralProtocol::~GeneralProtocol()
{
    // No extraction pass may ask a check or length item being deleted.
    withdrawFromReading();
    QList<ScriptBase*> scripts;
    {
        QMutexLocker locker(&mutex_);
        scripts.swap(scripts_);
    }
    qDeleteAll(scripts);
    // An engine moved to the frame-processing thread goes there (or with
    // the thread); one that stayed here goes now.
    if (engine_) {
        if (engine_->thread() == QThread::currentThread())
            delete engine_.data();
        else
            engine_->deleteLater();
    }
}

void GeneralProtocol::parse(const Json& item)
{
    const Json resolved = transformFromLib(item);
    const std::string use = resolved.at(kUse).get<std::string>();
    if (use == "frame_header") {
        auto* header = new FixedItem(resolved, rootItem_.get());
        rootItem_->addItem(header);
        if (!header_.isEmpty())
            throw ParseException(resolved, QStringLiteral("frameHeader already existed"));
        header_ = header->bytes();
        return;
    }
    if (use == "frame_length") {
        // The field is looked for at a fixed offset: items of variable size
        // before it would move it.
        if (rootItem_->hasVariableSize())
            throw ParseException(resolved, QStringLiteral("frame_length cannot follow items of variable size"));
        frameLengthItem_ = new FrameLengthItem(resolved, rootItem_->minimumLength(), rootItem_.get());
        rootItem_->addItem(frameLengthItem_);
        return;
    }
    if (use == "frame_tail") {
        const std::string checkType = resolved.at("check_type").get<std::string>();
        for (const CheckKind& kind : checkKinds()) {
            if (checkType != kind.checkType)
                continue;
            if (!kind.make)
                throw ParseException(resolved, QStringLiteral("check_type %1 is not available")
                                                   .arg(QString::fromStdString(checkType)));
            verifyItem_ = kind.make(resolved, rootItem_.get());
            rootItem_->addItem(verifyItem_);
            return;
        }
        throw ParseException(resolved,
                             QStringLiteral("check_type %1 is not supported").arg(QString::fromStdString(checkType)));
    }
    rootItem_->parse(item);
}

int GeneralProtocol::finishParse()
{
    const int length = rootItem_->minimumLength();
    if (length >= minLength_)
        length_ = length;
    // A length field that reads less than the items take (header, the field
    // itself, the check) tells of no frame: the extraction passes over such
    // a header hit without checking it.
    shortestLength_ = std::max(1, length);
    return length;
}

bool GeneralProtocol::updateLength(const char* data, unsigned long available)
{
    if (!frameLengthItem_)
        return true;
    const int length = frameLengthItem_->updateLength(data, available);
    if (length <= 0)
        return false;
    if (length >= minLength_)
        length_ = length;
    return true;
}

bool GeneralProtocol::verify(const char* data)
{
    return !verifyItem_ || verifyItem_->verify(data, length_);
}

void GeneralProtocol::generateStaticResource()
{
}

void GeneralProtocol::handleData(const QByteArray& frame)
{
    // A bad frame costs its own decoding, never the thread or the frames
    // after it.
    QList<ScriptBase*> scripts;
    QHash<QString, QVariant> frameValues;
    QHash<QString, QVariant> globalProperties;
    try {
        {
            QMutexLocker locker(&mutex_);
            values_.clear();
            // Emptied keeping its room: the next row is as long.
            exportValues_.erase(exportValues_.begin(), exportValues_.end());
            if (frame.size() < rootItem_->minimumLength())
                throw FrameOverrun(frame.size(), rootItem_->minimumLength());
            const QString time = timeText();
            {
                ParseScope scope(&itemsLib_, &decodingVariantNames_, &decodingResourceTypes_);
                rootItem_->setReceivedFrameSize(frame.size());
                rootItem_->setReceivedFrameTime(time);
                int position = 0;
                rootItem_->updateValue(frame.constData(), &position, &values_, &exportValues_);
                decodingVariantNames_.clear();
                decodingResourceTypes_.clear();
            }
            appendReceivedFrame(frame, time);
            if (!scripts_.isEmpty()) {
                scripts = scripts_;
                frameValues = values_;
                QMutexLocker propertiesLocker(&globalPropertiesMutex_);
                globalProperties = globalProperties_;
            }
            generateGui();
            if (dataResource_)
                dataResource_->setUpdated(true);
        }
        // The scripts of one frame all see its values and the same global
        // properties; they run outside the lock (each within its budget).
        for (ScriptBase* script : qAsConst(scripts))
            script->updateResource(frameValues, globalProperties);
        updateExport();
    } catch (const std::exception& e) {
        exportValues_.clear();
        reportDropped(e.what());
    } catch (...) {
        exportValues_.clear();
        reportDropped("unknown error");
    }
}

void GeneralProtocol::reportDropped(const char* reason)
{
    int heldBack = 0;
    if (!droppedLog_.take(&heldBack))
        return;
    zWarning().noquote() << QStringLiteral("%1: frame dropped, %2 (%3 more dropped since the last report)")
                                .arg(name_, QString::fromUtf8(reason))
                                .arg(heldBack);
}

const QString& GeneralProtocol::timeText()
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now != timeTextMs_) {
        timeTextMs_ = now;
        timeText_ = QDateTime::fromMSecsSinceEpoch(now).time().toString(QStringLiteral("HH:mm:ss.zzz"));
    }
    return timeText_;
}

void GeneralProtocol::appendReceivedFrame(const QByteArray& frame, const QString& time)
{
    if (int(receivedFrames_.size()) >= kReceivedFramesLimit) {
        receivedFrames_.pop_front();
        if (!receivedFramesCapped_) {
            receivedFramesCapped_ = true;
            zWarning().noquote() << QStringLiteral("%1: its window is not refreshed, only the newest %2 received "
                                                   "frames are kept for it")
                                        .arg(name_)
                                        .arg(kReceivedFramesLimit);
        }
    }
    receivedFrames_.push_back(ReceivedFrame{time, frame});
}

QList<QVariant> GeneralProtocol::handleExportValues()
{
    return exportValues_;
}

void GeneralProtocol::generateGui()
{
    if (dataResource_)
        return;
    ModelManager* model = currentModelManager();
    if (!model)
        return;
    dataResource_ = model->getResourceItem(ResourceType::Data, name_, QStringLiteral("data"), true,
                                           new WidgetGeneralProtocolFactory(this), false);
}

WidgetGeneralProtocol* GeneralProtocol::widget() const
{
    return widget_;
}

void GeneralProtocol::setWidget(WidgetGeneralProtocol* widget)
{
    widget_ = widget;
    try {
        initScript();
    } catch (const std::exception& e) {
        zCritical().noquote() << QStringLiteral("init script failed : ") + QString::fromUtf8(e.what());
        qDeleteAll(pendingScripts_);
        pendingScripts_.clear();
        // Never moved: the set-up moves it last.
        delete engine_.data();
    }
}

void GeneralProtocol::initScript()
{
    if (scriptsJson_.is_null() || scriptsSetUp_ || !widget_)
        return;
    scriptsSetUp_ = true;

    // The engine knows the program's console and nothing else: no files,
    // ports, settings or network.
    engine_ = new QJSEngine;
    engine_->installExtensions(QJSEngine::ConsoleExtension);
    installAllocationLimits(engine_);
    engine_->setProperty("protocolName", name_);
    auto* watchdog = new ScriptWatchdog(engine_);

    auto* splitter = new FixedSplitter(Qt::Vertical, widget_);
    // Room for a box with a labelled input beside the item tree.
    splitter->setMinimumWidth(fontWidth(splitter->font(), 32));
    widget_->addScriptWidget(splitter);
    valueNamesView_ = new QPlainTextEdit(splitter);
    valueNamesView_->setReadOnly(true);
    splitter->addWidget(valueNamesView_);
    ZFlowLayout* propertiesFlow = addFlowPane(splitter);
    ZFlowLayout* scriptsFlow = addFlowPane(splitter);
    // The scripts' boxes get the most of the height, the global properties
    // room for a few rows.
    splitter->setSizes({200, 200, 500});

    for (const QString& name : textListOf(scriptsJson_.at("global_properties"))) {
        auto* box = new QGroupBox(name);
        propertiesFlow->addWidget(box);
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 8, 0, 0);
        auto* edit = new QLineEdit(box);
        layout->addWidget(edit);
        connect(edit, &QLineEdit::editingFinished, this,
                [this, name, edit] { setGlobalProperty(name, edit->text().toDouble()); });
        // Every property starts as the number 0.
        emit edit->editingFinished();
    }

    QList<QJSValue> modules;
    const QString failed = QStringLiteral("import script module failed, ");
    for (const QString& text : textListOf(scriptsJson_.at("import"))) {
        const QJSValue module = runSetUpStep(scriptsFlow, text, [&] {
            const QString path = QStringLiteral("%1/%2").arg(ZPathLocal::kProtocol, text);
            if (!QFileInfo(path).isFile())
                throw ParseException(failed + text + QStringLiteral(" not existed"));
            QString inside;
            try {
                inside = pathInsideFolder(ZPathLocal::kProtocol, path);
            } catch (const ParseException&) {
                throw ParseException(failed + text + QStringLiteral(" lies outside the protocol folder"));
            }
            checkModuleImports(ZPathLocal::kProtocol, inside);
            QJSValue imported = watchdog->runOrThrow([this, &inside] { return engine_->importModule(inside); },
                                                     QStringLiteral("script module ") + text);
            checkJSError(imported);
            return imported;
        });
        modules.append(module);
    }

    const Json& items = scriptsJson_.at("items");
    if (!items.is_null()) {
        for (const Json& item : items.get<std::vector<Json>>()) {
            ScriptBase* script =
                runSetUpStep(scriptsFlow, scriptTitle(item), [&] { return makeScript(engine_, modules, item, this); });
            pendingScripts_.append(script);
            scriptsFlow->addWidget(script->widget());
        }
    }

    // From here on the engine is used on the frame-processing thread only
    // (it stays here where there is none, as in tests).
    if (ZThreadManager::me)
        ZThreadManager::moveObjectToThread(engine_, ZThreadManager::kThreadDataProcessing);
    QMutexLocker locker(&mutex_);
    scripts_ = pendingScripts_;
    pendingScripts_.clear();
}

void GeneralProtocol::updateGuiFromReceived()
{
    QMutexLocker locker(&mutex_);
    if (dataResource_)
        static_cast<DataResourceItem*>(dataResource_)->setDataCleared(false);
    if (receivedFrames_.empty())
        return;
    if (valueNamesView_) {
        // Sorted, so that the list stands still from frame to frame.
        QStringList keys = values_.keys();
        std::sort(keys.begin(), keys.end());
        QString names;
        for (const QString& key : qAsConst(keys))
            names += key + QStringLiteral(" ; ");
        if (valueNamesView_->toPlainText() != names)
            valueNamesView_->setPlainText(names);
    }
    rootItem_->receivedTime_ = receivedFrames_.back().time;
    rootItem_->updateGuiFromReceived();
    if (widget_) {
        // One hand-over for the whole batch: each frame's time line, then
        // its bytes, in arrival order.
        QString lines;
        for (const ReceivedFrame& received : receivedFrames_) {
            if (!lines.isEmpty())
                lines += QLatin1Char('\n');
            lines += received.time + QLatin1Char('\n') + QString::fromLatin1(received.frame.toHex(' '));
        }
        widget_->appendReceivedData(lines);
    }
    receivedFrames_.clear();
    receivedFramesCapped_ = false;
}

void GeneralProtocol::updateGuiForWrite(const QByteArray& frame)
{
    // The items show a sent frame with codecs and values of their own; the
    // mutex keeps the tree itself still (decoding may add the block of a new
    // id while the GUI thread walks it).
    QMutexLocker locker(&mutex_);
    rootItem_->setSentFrameSize(frame.size());
    int position = 0;
    try {
        rootItem_->updateGuiForWrite(frame.constData(), &position);
    } catch (const std::exception& e) {
        // A timed send of a snapshot that is no frame of the protocol comes
        // here at every tick: one report a second.
        int heldBack = 0;
        if (sentShownInPartLog_.take(&heldBack))
            zWarning().noquote() << name_ << "sent frame shown in part:" << e.what()
                                 << QStringLiteral("(%1 more since the last report)").arg(heldBack);
    }
}

QByteArray GeneralProtocol::updateDataFromGui(QStringList* refused)
{
    // The walk appends every item's bytes, placeholders for the length field
    // and the check included; then the length of the frame as composed goes
    // into its field, and last the check over everything before it. A frame
    // whose length its field cannot hold is refused like a value that does
    // not fit: the device would take it for a frame of another length.
    QByteArray out;
    rootItem_->takeRefusals();
    rootItem_->updateDataFromGui(&out);
    QStringList refusals = rootItem_->takeRefusals();
    if (frameLengthItem_) {
        const QString refusal = frameLengthItem_->refusal(out.size());
        if (!refusal.isEmpty())
            refusals << refusal;
    }
    if (refused)
        *refused = refusals;
    if (!refusals.isEmpty())
        return QByteArray();
    if (frameLengthItem_)
        frameLengthItem_->writeLength(&out);
    if (verifyItem_)
        verifyItem_->writeCheck(&out);
    return out;
}

void GeneralProtocol::setGlobalProperty(const QString& name, const QVariant& value)
{
    QMutexLocker locker(&mutex_);
    QMutexLocker propertiesLocker(&globalPropertiesMutex_);
    globalProperties_.insert(name, value);
}

QString GeneralProtocol::modeText() const
{
    return ReadWriteTypeStrings.value(mode_);
}

QList<ScriptBase*> GeneralProtocol::scripts() const
{
    QMutexLocker locker(&mutex_);
    return scripts_;
}

BaseResourceItem* GeneralProtocol::dataResource() const
{
    QMutexLocker locker(&mutex_);
    return dataResource_;
}

int GeneralProtocol::receivedFrameCount() const
{
    QMutexLocker locker(&mutex_);
    return int(receivedFrames_.size());
}

QHash<QString, QVariant> GeneralProtocol::values() const
{
    QMutexLocker locker(&mutex_);
    return values_;
}

} // namespace CustomizeProtocol
