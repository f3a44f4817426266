/*
 * Recolours drawings into the four state colours of a scheme, keeps the results on disk in one
 * folder per scheme, and hands out icons made from them. setColorScheme has to run before pictures
 * can be made, because it sets the colours and the folder the other methods read; it writes a
 * missing set as a whole and empties the picture caches. The icons of recoloured ids get an engine
 * made from kind and id alone, while currentSetIcon collects the pictures of the present set and
 * has missing ones repaired. Original pictures come straight from the resources.
 */
#include "common/ziconsmanager.h"

#include "common/zlog.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPixmap>
#include <QSaveFile>
#include <QUuid>
#include <QWidget>

// Null until createInstance has run and again after the manager is destroyed; schemeIcon tests it.
ZIconsManager* ZIconsManager::me = nullptr;

// Indexed by the integer value of ColorState, so both must keep the same order.
const QStringList ZIconsManager::skColorStateSuffixes = {
    QStringLiteral("_disabled"), QStringLiteral("_normal"), QStringLiteral("_hover"),
    QStringLiteral("_pressedOrChecked")};

namespace {
const QString kGeneralResource = QStringLiteral(":/color_scheme/general_icons");
const QString kInternalResource = QStringLiteral(":/color_scheme/internal_icons");
const QString kGeneralSub = QStringLiteral("/general_icons");
const QString kInternalSub = QStringLiteral("/internal_icons");
// An icon set is written under this name beside its final folder and renamed
// when complete, so that a run stopped half-way leaves no broken set behind.
const QString kPartialMark = QStringLiteral(".partial-");
// Unfinished sets older than this are leftovers of a stopped run.
constexpr qint64 kStalePartialSeconds = 60;

// Indexed by EIconGeneral: the entry at position 2, anchor.png, belongs to kAnchor. A name added
// or moved here needs the same change in the enum, or later ids show the wrong picture.
const QStringList& generalFiles()
{
    static const QStringList files = {
        "addtag.png", "airplane.png", "anchor.png", "autorecognize1.png", "axis3d.png", "car.png",
        "clear.png", "close.png", "command.png", "communication.png", "company.png", "config.png",
        "connected1.png", "customize.png", "customizelayout.png", "data.png", "debug.png", "delete.png",
        "direction.png", "disconnected1.png", "download.png", "embed.png", "export1.png", "frametag.png",
        "fusion.png", "globalrestart.png", "globalsetting.png", "gyro.png", "horizontalsplit.png",
        "human.png", "import.png", "keepontop.png", "led.png", "lightning.png", "linechart.png", "list.png",
        "location.png", "mag.png", "map.png", "maximize.png", "minimize.png", "model0.png", "model1.png",
        "model2.png", "model3.png", "model4.png", "model5.png", "needle.png", "newwindow.png",
        "normalizefrommaximize.png", "openfile.png", "operate.png", "pause.png", "play.png", "popup.png",
        "poweroff.png", "protocol.png", "protocoldata.png", "purereading.png", "quadrotor.png",
        "question.png", "read.png", "recording1.png", "replay1.png", "restart.png", "restartanchor.png",
        "restarttag.png", "save.png", "scatter3dchart.png", "scatterchart.png", "screenshot.png",
        "serialport2.png", "setting.png", "stable.png", "static.png", "store.png", "tag.png",
        "tagstatus.png", "target.png", "track.png", "update.png", "updatefirmware1.png", "upload.png",
        "verticalsplit.png", "vip.png", "website.png", "wirelesssetting.png", "write.png",
        "color-palette.png", "ahrs-calibration1.png", "accx+.png", "accx-.png", "accy+.png", "accy-.png",
        "accz+.png", "accz-.png", "magx.png", "magy.png", "magz.png", "accelerometer.png", "range.png",
        "signalreceiver.png", "selectall.png", "new.png", "menu1.png", "productSetting1.png", "dop.png",
        "history.png"};
    return files;
}

// Indexed by EIconOriginal. Names repeat because several ids share one picture: positions 6 and
// 14, kLightGray and kLightGray2, both give lightgray.png. Removing a repeat would shift the ids
// behind it.
const QStringList& originalFiles()
{
    static const QStringList files = {
        "kestrowyn.png", "kestrowyn.png", "anchorgray.png", "anchorgreen.png", "anchorred.png",
        "anchoryellow.png", "lightgray.png", "lightgreen.png", "lightred.png", "lightyellow.png",
        "consolegray.png", "consolegreen.png", "consolered.png", "consoleyellow.png", "lightgray.png",
        "lightgreen.png", "lightred.png", "lightyellow.png", "lightgray.png", "lightgreen.png",
        "lightred.png", "lightyellow.png", "lightgray.png", "lightgreen.png", "lightred.png",
        "lightyellow.png", "lightblue.png", "lightcyan.png", "lightgray.png", "lightgreen.png"};
    return files;
}

// An index outside the list gives an empty name, which the callers take as an unknown id.
QString at(const QStringList& list, int index)
{
    return index >= 0 && index < list.size() ? list.at(index) : QString();
}

// Removes unfinished icon sets of this folder name left by a stopped run.
void removeStalePartials(const QString& setFolder)
{
    const QFileInfo target(setFolder);
    // Unfinished sets stand beside the final folder, so its parent is the one to search.
    const QDir base(target.absolutePath());
    const QString prefix = target.fileName() + kPartialMark;
    const QDateTime limit = QDateTime::currentDateTimeUtc().addSecs(-kStalePartialSeconds);
    const QFileInfoList leftovers = base.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& info : leftovers) {
        // The age test spares a younger folder, which another run may still be filling. The prefix
        // limits the removal to this one colour combination.
        if (info.fileName().startsWith(prefix) && info.lastModified().toUTC() < limit) {
            zWarning() << "removing unfinished icon set" << info.absoluteFilePath();
            QDir(info.absoluteFilePath()).removeRecursively();
        }
    }
}
} // namespace

QString iconFilePath(const QString& folder, const QString& fileName, ColorState state)
{
    const QFileInfo info(fileName);
    // The four texts are filled in by one arg call, so a percent sign inside the folder name is
    // not taken for a placeholder.
    return QStringLiteral("%1/%2%3.%4")
        .arg(folder, info.baseName(), ZIconsManager::skColorStateSuffixes.at(static_cast<int>(state)),
             info.suffix());
}

ZIconsManager* ZIconsManager::createInstance(const QString& folder, QObject* parent)
{
    // Later calls return the existing manager and ignore their folder and parent.
    if (!me)
        me = new ZIconsManager(folder, parent);
    return me;
}

ZIconsManager::ZIconsManager(const QString& folder, QObject* parent)
    : QObject(parent)
    , folder_(folder)
{
}

ZIconsManager::~ZIconsManager()
{
    // Clearing the pointer makes schemeIcon return empty icons instead of calling a deleted
    // manager.
    if (me == this)
        me = nullptr;
}

QString ZIconsManager::fileName(EIconGeneral::EIconGeneral id)
{
    return at(generalFiles(), id);
}

QString ZIconsManager::offFileName(EIconSwitch::EIconSwitch id)
{
    switch (id) {
    case EIconSwitch::kConnection:
        return QStringLiteral("disconnected.png");
    case EIconSwitch::kSwitch:
        return QStringLiteral("switch_off.png");
    }
    // Reached for a value outside the enum; icon() then makes an empty icon.
    return QString();
}

QString ZIconsManager::onFileName(EIconSwitch::EIconSwitch id)
{
    switch (id) {
    case EIconSwitch::kConnection:
        return QStringLiteral("connected.png");
    case EIconSwitch::kSwitch:
        return QStringLiteral("switch_on.png");
    }
    return QString();
}

QString ZIconsManager::fileName(EIconOriginal::EIconOriginal id)
{
    return at(originalFiles(), id);
}

QColor ZIconsManager::stateColor(ColorState state) const
{
    switch (state) {
    case ColorState::kDisabled:
        return disabled_;
    case ColorState::kNormal:
        return normal_;
    case ColorState::kHover:
        return hover_;
    case ColorState::kPressedOrChecked:
        return pressed_;
    }
    return QColor();
}

// SourceIn replaces each pixel's colour but scales the fill by the alpha already there: with an
// opaque red, a pixel of alpha 128 becomes red of alpha 128, and a clear pixel stays clear. A
// drawing that could not be loaded is a null image and gives false.
bool ZIconsManager::saveImage(QImage image, const QColor& color, const QString& path)
{
    if (image.isNull())
        return false;
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        // The block ends the painter before the image is written.
        QPixmap fill(image.size());
        fill.fill(color);
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.drawPixmap(0, 0, fill);
    }
    // Written whole or not at all: a half-written file would count as present.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&file, QFileInfo(path).suffix().toLatin1());
    if (!writer.write(image)) {
        // Drops the temporary file, so whatever stood at the path before stays as it was.
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool ZIconsManager::writeStates(const QImage& drawing, const QString& folder, const QString& fileName,
                                bool markerLast) const
{
    // Disabled, normal, hover, pressed; when repairing, the "_disabled" image
    // tells that the drawing is complete, so it is written last.
    static const ColorState order[] = {ColorState::kDisabled, ColorState::kNormal, ColorState::kHover,
                                       ColorState::kPressedOrChecked};
    static const ColorState markerLastOrder[] = {ColorState::kNormal, ColorState::kHover,
                                                 ColorState::kPressedOrChecked, ColorState::kDisabled};
    bool ok = true;
    // saveImage stands before "&& ok" so that the remaining states are still written after one has
    // failed; the result is true when all four succeeded.
    for (ColorState state : markerLast ? markerLastOrder : order)
        ok = saveImage(drawing, stateColor(state), iconFilePath(folder, fileName, state)) && ok;
    return ok;
}

// Builds the set in a folder of its own and renames it at the end, so the final name appears only
// with all pictures in it. A single drawing that fails makes the whole set fail, and the partial
// folder is removed.
bool ZIconsManager::writeIconSet(const QString& setFolder) const
{
    removeStalePartials(setFolder);
    // The random part keeps two runs writing the same set out of each other's folder. Standing
    // beside the target, the folder can be renamed without copying.
    const QString partial = setFolder + kPartialMark + QUuid::createUuid().toString(QUuid::Id128);
    bool ok = true;
    for (const QString& sub : {kInternalSub, kGeneralSub}) {
        const QString folder = partial + sub;
        if (!QDir().mkpath(folder)) {
            ok = false;
            break;
        }
        const QString resource = sub == kInternalSub ? kInternalResource : kGeneralResource;
        const QFileInfoList drawings =
            QDir(resource).entryInfoList(QDir::Files | QDir::Readable | QDir::NoSymLinks, QDir::Name);
        // No marker order is needed here, as the rename below tells that the set is complete.
        for (const QFileInfo& drawing : drawings)
            ok = writeStates(QImage(drawing.filePath()), folder, drawing.fileName(), false) && ok;
    }
    if (ok && QDir().rename(partial, setFolder))
        return true;
    QDir(partial).removeRecursively();
    // The rename fails when the target already exists. With all pictures written, an existing
    // folder means the set is there, so this counts as success.
    if (ok && QFileInfo(setFolder).isDir())
        return true; // written meanwhile by another run of the program
    zWarning() << "icon set not written:" << setFolder;
    return false;
}

QString ZIconsManager::setColorScheme(const QColor& normal, const QColor& disabled, const QColor& hover,
                                      const QColor& pressedOrChecked)
{
    // The colours name the folder, for example "#202020,#a0a0a0,#0080ff,#0060c0" for normal,
    // disabled, hover and pressed. The order differs from ColorState, and changing it would orphan
    // the sets already on disk.
    const QString setFolder = QStringLiteral("%1/%2,%3,%4,%5")
                                  .arg(folder_, normal.name(), disabled.name(), hover.name(),
                                       pressedOrChecked.name());
    generalIconFolder_ = setFolder + kGeneralSub;
    // The same colours again cause no writing, no cache clearing and no signal.
    if (normal == normal_ && disabled == disabled_ && hover == hover_ && pressedOrChecked == pressed_)
        return setFolder;
    // The colours must be stored before writeIconSet, which reads them through stateColor.
    normal_ = normal;
    disabled_ = disabled;
    hover_ = hover;
    pressed_ = pressedOrChecked;
    if (!QFileInfo::exists(setFolder)) {
        QDir().mkpath(folder_);
        writeIconSet(setFolder);
    }
    // Every icon handed out is drawn from the new set from now on.
    generalSetIcons_.clear();
    switchSetIcons_.clear();
    refreshWindowIcons();
    emit iconSetChanged();
    return setFolder;
}

void ZIconsManager::refreshWindowIcons()
{
    // Without a QApplication there are no widgets to ask for; a null instance ends here too.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        // Only windows with an icon of their own are touched; the others go on inheriting theirs.
        if (window->testAttribute(Qt::WA_SetWindowIcon))
            window->setWindowIcon(window->windowIcon());
    }
}

void ZIconsManager::generateIfNotExist(const QString& fileName)
{
    // The folder is empty until the first setColorScheme, so there is nowhere to write yet.
    if (generalIconFolder_.isEmpty() || fileName.isEmpty())
        return;
    // A picture written from an older drawing of another size is written
    // again.
    const QString written = iconFilePath(generalIconFolder_, fileName, ColorState::kDisabled);
    if (QFileInfo(written).isFile()
        && QImageReader(written).size() == QImageReader(kGeneralResource + QLatin1Char('/') + fileName).size())
        return;
    // A set whose folder was never completed is written whole by the next
    // run; repairing single drawings into it would make it look complete.
    if (!QFileInfo(QFileInfo(generalIconFolder_).path()).isDir())
        return;
    // The set folder exists here, but its subfolder may have been removed.
    QDir().mkpath(generalIconFolder_);
    // The "_disabled" image comes last: if the run stops before it, that image is still missing or
    // of the old size, and the next check writes all four again.
    writeStates(QImage(kGeneralResource + QLatin1Char('/') + fileName), generalIconFolder_, fileName, true);
}

void ZIconsManager::addStates(QIcon& icon, const QString& fileName, QIcon::State state)
{
    // Runs before the files are added, so that the paths below have pictures behind them. Switch
    // pictures also come from the general folder.
    generateIfNotExist(fileName);
    if (fileName.isEmpty())
        return;
    icon.addFile(iconFilePath(generalIconFolder_, fileName, ColorState::kNormal), QSize(), QIcon::Normal, state);
    icon.addFile(iconFilePath(generalIconFolder_, fileName, ColorState::kDisabled), QSize(), QIcon::Disabled,
                 state);
    // Qt asks for the Active mode when the pointer is over a widget, hence the hover image.
    icon.addFile(iconFilePath(generalIconFolder_, fileName, ColorState::kHover), QSize(), QIcon::Active, state);
}

QIcon ZIconsManager::icon(EIconGeneral::EIconGeneral id)
{
    const auto cached = generalIcons_.constFind(id);
    if (cached != generalIcons_.constEnd())
        return cached.value();
    QIcon result;
    if (!fileName(id).isEmpty()) {
        // Made now: a missing picture is written again on the first request.
        currentSetIcon(ZSchemeIconEngine::Kind::General, id);
        result = QIcon(new ZSchemeIconEngine(ZSchemeIconEngine::Kind::General, id));
    }
    // An unknown id is stored as well, as an empty icon. The QIcon owns the engine it was given.
    generalIcons_.insert(id, result);
    return result;
}

QIcon ZIconsManager::icon(EIconSwitch::EIconSwitch id)
{
    const auto cached = switchIcons_.constFind(id);
    if (cached != switchIcons_.constEnd())
        return cached.value();
    QIcon result;
    if (!offFileName(id).isEmpty()) {
        currentSetIcon(ZSchemeIconEngine::Kind::Switch, id);
        result = QIcon(new ZSchemeIconEngine(ZSchemeIconEngine::Kind::Switch, id));
    }
    switchIcons_.insert(id, result);
    return result;
}

QIcon ZIconsManager::currentSetIcon(ZSchemeIconEngine::Kind kind, int id)
{
    // Each kind has its own cache because the ids overlap: kAddTag and kConnection are both 0.
    QHash<int, QIcon>& cache = kind == ZSchemeIconEngine::Kind::General ? generalSetIcons_ : switchSetIcons_;
    const auto cached = cache.constFind(id);
    if (cached != cache.constEnd())
        return cached.value();
    QIcon result;
    if (kind == ZSchemeIconEngine::Kind::General) {
        addStates(result, fileName(static_cast<EIconGeneral::EIconGeneral>(id)), QIcon::Off);
    } else {
        const auto switchId = static_cast<EIconSwitch::EIconSwitch>(id);
        // One icon holds both pictures: for kConnection, Off shows disconnected.png and On shows
        // connected.png.
        addStates(result, offFileName(switchId), QIcon::Off);
        addStates(result, onFileName(switchId), QIcon::On);
    }
    cache.insert(id, result);
    return result;
}

QIcon ZIconsManager::icon(EIconOriginal::EIconOriginal id)
{
    const auto cached = originalIcons_.constFind(id);
    if (cached != originalIcons_.constEnd())
        return cached.value();
    QIcon result;
    const QString name = fileName(id);
    if (!name.isEmpty()) {
        const QString path = QStringLiteral(":/images/") + name;
        result.addFile(path, QSize(), QIcon::Normal, QIcon::Off);
        // The same file serves the disabled mode, otherwise Qt would derive a greyed picture from
        // the normal one.
        result.addFile(path, QSize(), QIcon::Disabled, QIcon::Off);
    }
    // This cache survives a change of scheme, as these pictures do not depend on its colours.
    originalIcons_.insert(id, result);
    return result;
}
