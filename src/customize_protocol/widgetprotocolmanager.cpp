#include "customize_protocol/widgetprotocolmanager.h"

#include "ModelView/View/modelviewmanagers.h"
#include "common/zlog.h"
#include "common/zmakerinfo.h"
#include "common/zpathlocal.h"
#include "customize_protocol/customizejson.h"
#include "customize_protocol/generalprotocol.h"
#include "customize_protocol/itemslib.h"
#include "customize_protocol/parseexception.h"
#include "customize_protocol/protocolfolder.h"
#include "customize_protocol/protocolglobals.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTimer>

namespace CustomizeProtocol {

namespace {

const QString kCurrentProtocolKey = QStringLiteral("CurrentProtocol");

// Descriptions are copied, merged and written out to the log by walks that
// go down one call per level: a file nesting deeper than any description
// does is refused while it is read, before such a walk could run out of
// stack.
constexpr int kLargestNesting = 128;

// A fault of one description file, with the file's name already in its text:
// a file that imports it passes it on unchanged.
class FileFault : public ParseException
{
public:
    using ParseException::ParseException;
};

// Builds the value as the library's own reader does, counting the levels
// open on the way. (The library's reader with a callback would count them
// too, but it looks through every element before it at each object's end,
// and a file of many items then takes quadratic time.)
class DepthLimitedReader : public nlohmann::detail::json_sax_dom_parser<Json>
{
public:
    DepthLimitedReader(Json* result, const QString& fileName)
        : json_sax_dom_parser(*result)
        , fileName_(fileName)
    {
    }

    bool start_object(std::size_t size)
    {
        open();
        return json_sax_dom_parser::start_object(size);
    }
    bool end_object()
    {
        --depth_;
        return json_sax_dom_parser::end_object();
    }
    bool start_array(std::size_t size)
    {
        open();
        return json_sax_dom_parser::start_array(size);
    }
    bool end_array()
    {
        --depth_;
        return json_sax_dom_parser::end_array();
    }

private:
    void open()
    {
        if (depth_ >= kLargestNesting)
            throw FileFault(
                QStringLiteral("%1 nests its values deeper than %2 levels").arg(fileName_).arg(kLargestNesting));
        ++depth_;
    }

    const QString& fileName_;
    int depth_ = 0;
};

Json parseDescription(const QByteArray& content, const QString& fileName)
{
    Json result;
    DepthLimitedReader reader(&result, fileName);
    Json::sax_parse(content.constBegin(), content.constEnd(), &reader);
    return result;
}

QString kindOf(const Json& value)
{
    return QString::fromUtf8(value.type_name());
}

// Refuses a file whose top level or members have another kind than a
// description file's: walking them would read a list as an empty file, or a
// single text as a list of one.
void checkFileKinds(const Json& description)
{
    if (!description.is_object()) {
        throw ParseException(QStringLiteral("the file is a JSON %1, not an object with \"import\", "
                                            "\"items\" and \"protocols\"")
                                 .arg(kindOf(description)));
    }
    if (description.contains("import")) {
        const Json& imports = description.at("import");
        if (!imports.is_array())
            throw ParseException(QStringLiteral("\"import\" is a JSON %1, not a list of file names").arg(kindOf(imports)));
        for (const Json& name : imports) {
            if (!name.is_string())
                throw ParseException(QStringLiteral("\"import\" lists a JSON %1 where a file name belongs").arg(kindOf(name)));
        }
    }
    if (description.contains("items") && !description.at("items").is_object()) {
        throw ParseException(QStringLiteral("\"items\" is a JSON %1, not an object of item descriptions")
                                 .arg(kindOf(description.at("items"))));
    }
    if (description.contains("protocols") && !description.at("protocols").is_array()) {
        throw ParseException(QStringLiteral("\"protocols\" is a JSON %1, not a list of protocol descriptions")
                                 .arg(kindOf(description.at("protocols"))));
    }
}

} // namespace

WidgetProtocolManager::Question WidgetProtocolManager::emptyFolderQuestion_;

WidgetProtocolManager::WidgetProtocolManager(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    comboBox_ = new QComboBox(this);
    comboBox_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    comboBox_->setAccessibleName(tr("Protocol file"));
    layout->addWidget(comboBox_);
    connect(comboBox_, &QComboBox::textActivated, this, &WidgetProtocolManager::chooseProtocol);

    scanLocalProtocol();
    const QString remembered = QSettings().value(kCurrentProtocolKey).toString();
    comboBox_->setCurrentIndex(comboBox_->findText(remembered, Qt::MatchExactly | Qt::MatchCaseSensitive));
    const QString selected = comboBox_->currentText();
    if (!selected.isEmpty())
        chooseProtocol(selected);
}

WidgetProtocolManager::~WidgetProtocolManager()
{
    for (const QList<GeneralProtocol*>& protocols : qAsConst(protocols_))
        qDeleteAll(protocols);
}

void WidgetProtocolManager::enterEvent(QEvent* event)
{
    QWidget::enterEvent(event);
    scanLocalProtocol();
}

void WidgetProtocolManager::scanLocalProtocol()
{
    const QString current = comboBox_->currentText();
    comboBox_->clear();
    const QFileInfoList files = QDir(ZPathLocal::kProtocol)
                                    .entryInfoList({QStringLiteral("*.json")}, QDir::Files | QDir::NoSymLinks,
                                                   QDir::Name);
    for (const QFileInfo& file : files)
        comboBox_->addItem(file.baseName());
    comboBox_->setCurrentIndex(comboBox_->findText(current, Qt::MatchExactly | Qt::MatchCaseSensitive));
    if (comboBox_->count() == 0)
        QTimer::singleShot(kEmptyFolderQuestionDelayMs, this, &WidgetProtocolManager::askForExamples);
}

void WidgetProtocolManager::askForExamples()
{
    if (emptyFolderQuestion_) {
        handleExamplesAnswer(emptyFolderQuestion_(this));
        return;
    }
    if (question_)
        return; // the question is on screen already
    question_ = new QMessageBox(
        QMessageBox::Question, tr("question"),
        tr("Protocol dir is empty, you must define your protocol document to use this software, check the "
           "example?(Remember to put the files in the 'customized_protocol' folder)"),
        QMessageBox::Yes | QMessageBox::No, this);
    question_->setDefaultButton(QMessageBox::Yes);
    question_->setAttribute(Qt::WA_DeleteOnClose);
    QMessageBox* box = question_;
    connect(box, &QMessageBox::finished, this,
            [this, box] { handleExamplesAnswer(box->clickedButton() == box->button(QMessageBox::Yes)); });
    box->open();
}

void WidgetProtocolManager::handleExamplesAnswer(bool yes)
{
    if (!yes)
        return;
    openPath(QString::fromLatin1(ZMakerInfo::kProtocolExamplesPage));
    openPath(ZPathLocal::kProtocol);
}

bool WidgetProtocolManager::loadProtocol(const QString& fileName, QList<GeneralProtocol*>* protocols)
{
    if (fileName.isEmpty())
        return false;
    const QString path = pathInsideFolder(ZPathLocal::kProtocol, fileName);
    // A file that comes back while it is still being read imports itself,
    // directly or through others. It is read once, as every file is, and
    // the import that leads back is skipped: the user is told, since the
    // file leading back then goes without what the other one defines.
    for (int i = 0; i < importChain_.size(); ++i) {
        if (importChain_.at(i).first != path)
            continue;
        if (i == importChain_.size() - 1) {
            zWarning().noquote() << importChain_.at(i).second + QStringLiteral(" imports itself; the import is skipped");
            return false;
        }
        QString cycle = importChain_.at(i).second;
        for (int k = i + 1; k < importChain_.size(); ++k)
            cycle += (k == i + 1 ? QStringLiteral(" imports ") : QStringLiteral(", which imports "))
                + importChain_.at(k).second;
        zWarning().noquote() << QStringLiteral("import cycle: %1, which imports %2; each file is read once")
                                    .arg(cycle, fileName);
        return false;
    }
    // Read already in this load through another file: its protocols and
    // items are there.
    if (loadedFiles_.contains(path))
        return false;
    const QFileInfo info(path);
    if (!info.exists()) {
        throw ParseException(
            (importChain_.isEmpty() ? QStringLiteral("%1 is not found in the protocol folder %2")
                                    : QStringLiteral("the imported file %1 is not found in the protocol folder %2"))
                .arg(fileName, QDir::toNativeSeparators(ZPathLocal::kProtocol)));
    }
    loadedFiles_.append(path);

    // Every fault names the file it lies in; one of an imported file keeps
    // that file's name.
    importChain_.append({path, fileName});
    try {
        readDescription(path, fileName, protocols);
    } catch (const FileFault&) {
        importChain_.removeLast();
        throw;
    } catch (const std::exception& e) {
        importChain_.removeLast();
        throw FileFault(fileName + QStringLiteral(": ") + QString::fromUtf8(e.what()));
    }
    importChain_.removeLast();
    return true;
}

void WidgetProtocolManager::readDescription(const QString& path, const QString& fileName,
                                            QList<GeneralProtocol*>* protocols)
{
    // Only a plain file is opened: a named pipe would hold the open until a
    // writer came.
    if (!QFileInfo(path).isFile())
        throw ParseException(QStringLiteral("not a file"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ParseException(QStringLiteral("cannot be read: %1").arg(file.errorString()));
    const QByteArray content = file.readAll();
    const Json description = parseDescription(content, fileName);
    checkFileKinds(description);

    if (description.contains("import")) {
        for (const Json& name : description.at("import"))
            loadProtocol(QString::fromStdString(name.get<std::string>()), protocols);
    }
    if (description.contains("items"))
        gItemsLib_.merge_patch(description.at("items"));
    if (description.contains("protocols")) {
        for (const Json& protocol : description.at("protocols"))
            protocols->append(new GeneralProtocol(protocol, this));
    }
}

void WidgetProtocolManager::chooseProtocol(const QString& name)
{
    const int shown = comboBox_->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (shown >= 0)
        comboBox_->setCurrentIndex(shown);
    if (!protocols_.contains(name)) {
        // The first choice of this file since the start: read it. A fault
        // anywhere in it leaves everything as it was: the decoders reading,
        // the layout shown and the remembered choice.
        gItemsLib_ = nullptr;
        gNeededResourceTypes = {ResourceType::Data};
        loadedFiles_.clear();
        importChain_.clear();
        QList<GeneralProtocol*> loaded;
        try {
            loadProtocol(name + QStringLiteral(".json"), &loaded);
        } catch (const std::exception& e) {
            qDeleteAll(loaded);
            zCritical().noquote() << QStringLiteral("parse error: ") + QString::fromUtf8(e.what());
            return;
        }
        protocols_.insert(name, loaded);
        neededTypes_.insert(name, gNeededResourceTypes);
    }
    try {
        for (ProtocolBase* protocol : ProtocolBase::allUsedProtocols())
            protocol->setIsUsingForRead(false);
        if (ModelViewManagers::me)
            ModelViewManagers::me->setCurrentManager(name, neededTypes_.value(name));
        for (GeneralProtocol* protocol : protocols_.value(name)) {
            const int mode = protocol->mode();
            if (mode == GeneralProtocol::kWrite || mode == GeneralProtocol::kReadWrite)
                protocol->generateGui();
            protocol->setIsUsingForRead(mode == GeneralProtocol::kRead || mode == GeneralProtocol::kReadWrite);
            zInfo().noquote() << QStringLiteral("Protocol loaded, name: %1, mode: %2, minimum length: %3")
                                     .arg(protocol->name(), protocol->modeText())
                                     .arg(protocol->length());
        }
        QSettings().setValue(kCurrentProtocolKey, name);
    } catch (const std::exception& e) {
        // The protocols may be reading already: they stay.
        zCritical().noquote() << QStringLiteral("parse error: ") + QString::fromUtf8(e.what());
    }
}

} // namespace CustomizeProtocol
