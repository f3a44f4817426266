/*
 * Keeps the colour schemes in one list, the built-in ones first and the user's after them, so an
 * index below internalSchemeCount_ marks a scheme that can be neither saved over nor deleted. A
 * scheme holds one colour per role, indexed by the enum value, and skColorTypeNames_ ties the
 * roles to the key texts. Copying and saving change the list and then write that scheme to the
 * user file; deleting removes it from both. Applying finds a scheme by name, recolours the icons,
 * fills the style template and installs the result.
 */
#include "common/zcolorschememanager.h"

#include "common/ziconsmanager.h"
#include "common/zlog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

ZColorSchemeManager* ZColorSchemeManager::me = nullptr;

// Each of the kColorTypeCount roles needs an entry here: a role without one would stay red when a
// file is read and would have no key to be written under.
const QMap<ZColorSchemeManager::ZColorType, QString> ZColorSchemeManager::skColorTypeNames_ = {
    {kForegroundColorNormal, QStringLiteral("foreground_color_normal")},
    {kForegroundColorDisabled, QStringLiteral("foreground_color_disabled")},
    {kForegroundColorHover, QStringLiteral("foreground_color_hover")},
    {kForegroundColorPressedChecked, QStringLiteral("foreground_color_pressed_checked")},
    {kBackgroundColorNormal, QStringLiteral("background_color_normal")},
    {kBackgroundColorDisabled, QStringLiteral("background_color_disabled")},
    {kBackgroundColorHover, QStringLiteral("background_color_hover")},
    {kBackgroundColorPressedChecked, QStringLiteral("background_color_pressed_checked")},
    {kBackgroundColorButtonNormal, QStringLiteral("background_color_button_normal")},
    {kBackgroundColorInputarea, QStringLiteral("background_color_inputarea")},
    {kForegroundColorSelection, QStringLiteral("foreground_color_selection")},
    {kBackgroundColorSelection, QStringLiteral("background_color_selection")},
    {kBorderColorNormal, QStringLiteral("border_color_normal")},
    {kBorderColorFocus, QStringLiteral("border_color_focus")},
    {kScrollBarHandleNormal, QStringLiteral("scroll_bar_handle_normal")},
    {kScrollBarHandleDisabled, QStringLiteral("scroll_bar_handle_disabled")},
    {kScrollBarHandleHover, QStringLiteral("scroll_bar_handle_hover")},
    {kScrollBarHandlePressed, QStringLiteral("scroll_bar_handle_pressed")}};

namespace {
const QString kInternalSchemes = QStringLiteral(":/color_scheme/internal_colorscheme.ini");
const QString kStyleTemplate = QStringLiteral(":/color_scheme/style.qss");
const QString kColorsGroup = QStringLiteral("colors");
} // namespace

// Once an instance exists, later calls return it and ignore both arguments.
ZColorSchemeManager* ZColorSchemeManager::createInstance(const QString& folder, QObject* parent)
{
    if (!me)
        me = new ZColorSchemeManager(folder, parent);
    return me;
}

ZColorSchemeManager::ZColorSchemeManager(const QString& folder, QObject* parent)
    : QObject(parent)
    , userSchemeFile_(folder + QStringLiteral("/color_scheme/customized_colorscheme.ini"))
{
    iconsManager_ = ZIconsManager::createInstance(folder + QStringLiteral("/color_scheme"), this);
    readSchemeFile(kInternalSchemes);
    // Taken between the two reads, the size is the boundary between built-in and user schemes;
    // reading the user file first would break that.
    internalSchemeCount_ = schemes_.size();
    readSchemeFile(userSchemeFile_);
}

ZColorSchemeManager::~ZColorSchemeManager()
{
    if (me == this)
        me = nullptr;
}

void ZColorSchemeManager::readSchemeFile(const QString& file)
{
    QSettings settings(file, QSettings::IniFormat);
    const QStringList groups = settings.childGroups();
    for (const QString& group : groups) {
        // Red is the colour of any role the file does not list, so the vector has its full size
        // whatever keys are present.
        QVector<QColor> colors(kColorTypeCount, QColor(Qt::red));
        settings.beginGroup(group);
        settings.beginGroup(kColorsGroup);
        const QStringList keys = settings.childKeys();
        for (const QString& key : keys) {
            // kColorTypeCount names no role but is a value the type can hold.
            const ZColorType role = skColorTypeNames_.key(key, static_cast<ZColorType>(kColorTypeCount));
            // An unknown key gets the default passed to key(), which is one past the last valid
            // index, and is skipped before it can index colors.
            if (role >= kColorTypeCount) {
                zWarning() << "key not existed" << key;
                continue;
            }
            QColor color;
            color.setNamedColor(settings.value(key).toString());
            colors[role] = color;
        }
        settings.endGroup();
        settings.endGroup();
        schemes_.append({group, colors});
    }
}

// The first match wins, so a built-in scheme hides a user scheme of the same name. The comparison
// is case-sensitive.
int ZColorSchemeManager::getSchemeIndex(const QString& name) const
{
    for (int i = 0; i < schemes_.size(); ++i)
        if (schemes_.at(i).name == name)
            return i;
    return -1;
}

QColor ZColorSchemeManager::color(ZColorType role) const
{
    if (role < 0 || role >= kColorTypeCount || schemes_.isEmpty())
        return QColor();
    // Before the first apply the first scheme answers.
    const int index = getSchemeIndex(currentScheme_);
    return schemes_.at(index < 0 ? 0 : index).colors.value(role);
}

void ZColorSchemeManager::applyColorScheme(const QString& name)
{
    if (schemes_.isEmpty()) {
        zCritical() << "no color scheme to apply";
        return;
    }
    // An unknown name falls back to the first scheme, and currentScheme_ then takes that scheme's
    // name, not the requested one.
    const int found = getSchemeIndex(name);
    const ColorScheme& scheme = schemes_.at(found < 0 ? 0 : found);
    const QVector<QColor>& colors = scheme.colors;
    const QString iconFolder = iconsManager_->setColorScheme(
        colors.at(kForegroundColorNormal), colors.at(kForegroundColorDisabled), colors.at(kForegroundColorHover),
        colors.at(kForegroundColorPressedChecked));

    QFile file(kStyleTemplate);
    if (!file.exists()) {
        zCritical() << "style.qss not existed";
        return;
    }
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        zCritical() << "style.qss open failed";
        return;
    }
    QString style = QString::fromUtf8(file.readAll());
    style.replace(QStringLiteral("internal_icons_path"), iconFolder + QStringLiteral("/internal_icons"));
    for (auto it = skColorTypeNames_.constBegin(); it != skColorTypeNames_.constEnd(); ++it) {
        // An underscore counts as a word character, so the boundaries keep a key from matching
        // inside a longer identifier: border_color_focus is replaced, my_border_color_focus is
        // not.
        const QRegularExpression word(QStringLiteral("\\b%1\\b").arg(it.value()));
        style.replace(word, colors.at(it.key()).name());
    }
    // Current before the style sheet goes out: the widgets told of it ask
    // for the new scheme's colours.
    currentScheme_ = scheme.name;
    qApp->setStyleSheet(style);
}

// Tries the name out: writes one key under it to a temporary INI file, reads the file back and
// accepts the name only if group and key return unchanged. A name such as "a/b" would come back
// from childGroups() as "a".
bool ZColorSchemeManager::isStorableSchemeName(const QString& name)
{
    // Both slashes separate groups in QSettings keys, whatever the format.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return false;
    QTemporaryDir dir;
    // Without a temporary folder there is nothing to test with, and the name passes on the slash
    // check alone.
    if (!dir.isValid())
        return true;
    const QString probe = dir.filePath(QStringLiteral("probe.ini"));
    {
        QSettings out(probe, QSettings::IniFormat);
        out.beginGroup(name);
        out.beginGroup(kColorsGroup);
        out.setValue(skColorTypeNames_.value(kForegroundColorNormal), QStringLiteral("#000000"));
        out.endGroup();
        out.endGroup();
        out.sync();
        if (out.status() != QSettings::NoError)
            return false;
    }
    QSettings in(probe, QSettings::IniFormat);
    if (in.childGroups() != QStringList{name})
        return false;
    in.beginGroup(name);
    in.beginGroup(kColorsGroup);
    return in.childKeys() == QStringList{skColorTypeNames_.value(kForegroundColorNormal)};
}

void ZColorSchemeManager::copyColorScheme(const QString& source, const QString& newName)
{
    if (getSchemeIndex(newName) >= 0) {
        zWarning() << newName << "existed";
        return;
    }
    if (!isStorableSchemeName(newName)) {
        zWarning() << newName << "cannot be stored as a color scheme name";
        return;
    }
    const int from = getSchemeIndex(source);
    if (from < 0) {
        zWarning() << source << "not existed";
        return;
    }
    // Appended behind the built-in schemes, the copy can be edited and deleted even when its
    // source is built in.
    schemes_.append({newName, schemes_.at(from).colors});
    synchronize2Local(newName);
}

void ZColorSchemeManager::saveCustomizedSchemes(const QString& name, const QVector<QColor>& colors)
{
    const int index = getSchemeIndex(name);
    if (index < 0) {
        zWarning() << name << "not existed";
        return;
    }
    if (index < internalSchemeCount_) {
        zWarning() << "internal color scheme  can't be modified";
        return;
    }
    // Other code reads colors with at(role) for every role, so a shorter vector must never enter
    // the list.
    if (colors.size() != kColorTypeCount) {
        zWarning() << "colors.size() != kColorTypeCount" << colors.size();
        return;
    }
    // For the current scheme color() answers with the new values at once, while the installed
    // style sheet keeps the old ones until applyColorScheme() runs again.
    schemes_[index].colors = colors;
    synchronize2Local(name);
}

void ZColorSchemeManager::deleteColorScheme(const QString& name)
{
    const int index = getSchemeIndex(name);
    // An unknown name has index -1, which is also below internalSchemeCount_, so the first test
    // refuses both unknown and built-in schemes. The current scheme stays because color() looks it
    // up by name on each call.
    if (index < internalSchemeCount_ || name == currentScheme_) {
        zWarning() << "deleteColorScheme" << index << name << currentScheme_;
        return;
    }
    schemes_.removeAt(index);
    QSettings settings(userSchemeFile_, QSettings::IniFormat);
    // Removing the group name drops every key beneath it, including the nested colors group.
    settings.remove(name);
    settings.sync();
}

void ZColorSchemeManager::synchronize2Local(const QString& name)
{
    const int index = getSchemeIndex(name);
    if (index < 0)
        return;
    QDir().mkpath(QFileInfo(userSchemeFile_).absolutePath());
    QSettings settings(userSchemeFile_, QSettings::IniFormat);
    // The nesting mirrors readSchemeFile(): scheme name, then the colors group, then one key per
    // role.
    settings.beginGroup(name);
    settings.beginGroup(kColorsGroup);
    const QVector<QColor>& colors = schemes_.at(index).colors;
    // All roles are written, so none falls back to red on the next read. name() gives the #rrggbb
    // form, pure red becoming "#ff0000", and carries no alpha.
    for (int role = 0; role < kColorTypeCount; ++role)
        settings.setValue(skColorTypeNames_.value(static_cast<ZColorType>(role)), colors.at(role).name());
    settings.endGroup();
    settings.endGroup();
    settings.sync();
}
