// Colour schemes and recoloured icons: the icon set on disk, recolouring,
// scheme files, the style sheet, and copy/save/delete of user schemes.
#include "common/zcolorschememanager.h"
#include "common/ziconsmanager.h"
#include "testenvironment.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <sys/time.h>

namespace {
// Names the folder of an icon set: the foreground colours for normal, disabled, hover and pressed
// or checked, in that order, joined by commas. Two schemes that agree in these four colours share
// this name, whatever their other roles are.
const QString kPaperLikeSet = QStringLiteral("#232323,#bcbcbc,#1c9dff,#0078d7");

// path -> modification time of every file below a folder
QMap<QString, QDateTime> snapshot(const QString& folder)
{
    // A QMap keeps its keys sorted, so two snapshots compare equal whatever order the iterator
    // visits the files in.
    QMap<QString, QDateTime> files;
    // Hidden files are listed too, so a stray dot file written by the manager would also make two
    // snapshots differ.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        files.insert(it.filePath(), it.fileInfo().lastModified());
    }
    return files;
}

// Counts the files directly in the folder, without subfolders or hidden files. A folder that does
// not exist gives 0, so a missing set fails the count checks as well.
int fileCount(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files).size();
}

// Creates the parent folders first, because QFile::open does not, and replaces any earlier
// content. The file is closed when the function returns, so a manager created afterwards reads it
// whole. A failed QVERIFY returns from this helper only; the calling test runs on, already marked
// as failed.
void writeText(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// Sets access and modification time to 1000000000 seconds after the epoch, in September 2001. It
// works on a folder as well as on a file, but touches only the path itself, not what lies below
// it.
void makeOld(const QString& path)
{
    const timeval times[2] = {{1000000000, 0}, {1000000000, 0}};
    QVERIFY(::utimes(QFile::encodeName(path).constData(), times) == 0);
}

// A colour with the same RGB, alpha compared within the rounding of
// premultiplied storage.
bool sameColorAndAlpha(QRgb pixel, const QColor& color, int alpha)
{
    if (qAbs(qAlpha(pixel) - alpha) > 1)
        return false;
    // A fully transparent pixel has no colour left to compare. Returning here also keeps the
    // division below from dividing by zero.
    if (alpha == 0)
        return true;
    // Premultiplied storage keeps about 8 bits of colour times the alpha.
    const int tolerance = 1 + 255 / alpha;
    return qAbs(qRed(pixel) - color.red()) <= tolerance && qAbs(qGreen(pixel) - color.green()) <= tolerance
        && qAbs(qBlue(pixel) - color.blue()) <= tolerance;
}

// Counts pixels of exactly this colour (ignoring alpha below 200).
int opaquePixelsOf(const QImage& image, const QColor& color)
{
    // Converting to plain ARGB32 makes pixel() return colours that are not multiplied by their
    // alpha, whatever format the grabbed image has.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    int n = 0;
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb p = argb.pixel(x, y);
            // The match is exact, so edge pixels blended with the background do not count. Callers
            // should therefore ask for a minimum number and not for an exact one.
            if (qAlpha(p) >= 200 && qRed(p) == color.red() && qGreen(p) == color.green() && qBlue(p) == color.blue())
                ++n;
        }
    return n;
}
} // namespace

// Checks the scheme manager through what it leaves behind: files in a temporary folder, the
// application's style sheet, and the icons handed out by ZIconsManager::me. The tests that need a
// manager call freshManager(), which replaces both the folder and the single manager, so nothing
// carries over from an earlier test. To imitate a new run of the program, a test deletes
// ZColorSchemeManager::me and creates another manager on the same folder. That is also how a
// scheme file written by a test gets read.
class TestZColorSchemeManager : public QObject
{
    Q_OBJECT

    QTemporaryDir* folder_ = nullptr;

    // A fresh manager on a fresh colour-scheme folder.
    ZColorSchemeManager* freshManager()
    {
        // The manager goes before the folder it works in. After cleanup() there is no manager
        // left, so this line relies on the pointer being null again once a manager was deleted;
        // otherwise it would delete twice.
        delete ZColorSchemeManager::me;
        // Deleting a QTemporaryDir also removes the folder with its contents from disk, so paths
        // kept from an earlier call are no longer valid.
        delete folder_;
        folder_ = new QTemporaryDir;
        return ZColorSchemeManager::createInstance(folder_->path(), nullptr);
    }
    // Can be called only after freshManager(), since folder_ is null until then. The argument is
    // the four-colour name of a set, by default that of the built-in scheme.
    QString setFolder(const QString& combination = kPaperLikeSet) const
    {
        return folder_->path() + "/color_scheme/" + combination;
    }
    // Holds the user's schemes, one group for each. It is absent in a fresh folder until a test
    // writes it or a scheme is copied.
    QString userFile() const { return folder_->path() + "/color_scheme/customized_colorscheme.ini"; }

private slots:
    // Qt Test runs this after each test function and each data row, also after a failed one. The
    // check on the icons manager makes sure that it disappears together with the scheme manager,
    // so the next test starts without either.
    void cleanup()
    {
        delete ZColorSchemeManager::me;
        QCOMPARE(ZIconsManager::me, nullptr);
    }
    // The folder has to outlive the manager, which cleanup() has deleted by the time this runs.
    void cleanupTestCase() { delete folder_; }

    void firstApplyWritesTheWholeIconSetAndTheStyleSheet()
    {
        auto* manager = freshManager();
        QCOMPARE(manager->internalSchemeCount(), 1);
        QCOMPARE(manager->schemes().first().name, QString("PaperLike"));
        // With no stored choice, the call below passes an empty name, and that has to select the
        // first scheme, PaperLike.
        QVERIFY(!QSettings().contains("ColorScheme"));

        manager->applyColorScheme(QSettings().value("ColorScheme").toString());

        QCOMPARE(manager->getCurrentScheme(), QString("PaperLike"));
        // Both totals are multiples of the four states that a drawing is written in: 44 is 11
        // times 4 and 484 is 121 times 4. They have to be adjusted when drawings are added or
        // removed.
        QCOMPARE(fileCount(setFolder() + "/internal_icons"), 44);
        QCOMPARE(fileCount(setFolder() + "/general_icons"), 484);
        // The set must be the only folder here, so a working folder left beside it after a
        // successful write would fail the test.
        QCOMPARE(QDir(folder_->path() + "/color_scheme").entryList(QDir::Dirs | QDir::NoDotAndDotDot),
                 QStringList{kPaperLikeSet});
        for (const char* name : {"addtag_disabled.png", "addtag_normal.png", "addtag_hover.png",
                                 "addtag_pressedOrChecked.png", "accx+_normal.png", "color-palette_hover.png"})
            QVERIFY2(QFile::exists(setFolder() + "/general_icons/" + name), name);
        QVERIFY(QFile::exists(setFolder() + "/internal_icons/checkbox_checked_pressedOrChecked.png"));

        // Every role word of the template is replaced, and so is the icon path.
        const QString style = qApp->styleSheet();
        QVERIFY(!style.isEmpty());
        // In a regular expression an underscore belongs to the word, so \b finds a role name only
        // when it stands alone, not as a piece of a longer name.
        for (const QString& key : ZColorSchemeManager::skColorTypeNames_)
            QVERIFY2(!style.contains(QRegularExpression("\\b" + key + "\\b")), qPrintable(key));
        QVERIFY(!style.contains("internal_icons_path"));
        QVERIFY(style.contains(setFolder() + "/internal_icons/checkbox_checked_normal.png"));
        QVERIFY(style.contains("#232323"));
        QCOMPARE(manager->color(ZColorSchemeManager::kBackgroundColorInputarea), QColor("#e2dfdb"));

        // The style sheet's pictures exist on disk.
        const QRegularExpression url("url\\(\"([^\"]+)\"\\)");
        // The capture is the path between the quotes of url("..."), which the loop below looks up
        // on disk.
        auto it = url.globalMatch(style);
        int pictures = 0;
        while (it.hasNext()) {
            const QString path = it.next().captured(1);
            QVERIFY2(QFile::exists(path), qPrintable(path));
            ++pictures;
        }
        // Guards the loop above: if the expression matched nothing, no path would be checked and
        // the test would pass without proving anything.
        QVERIFY(pictures > 40);

        // A second start on the same folder, and a repeated apply, write nothing.
        const auto before = snapshot(folder_->path());
        delete ZColorSchemeManager::me;
        manager = ZColorSchemeManager::createInstance(folder_->path(), nullptr);
        manager->applyColorScheme("PaperLike");
        manager->applyColorScheme("PaperLike");
        QCOMPARE(snapshot(folder_->path()), before);
    }

    void anUnfinishedSetIsNeitherTrustedNorLeftBehind()
    {
        // A run stopped while writing left its unfinished set beside the final name.
        auto* manager = freshManager();
        const QString leftover = setFolder() + ".partial-0123456789abcdef";
        // The leftover holds broken bytes under the name of a real icon, so a set built by reusing
        // this folder would contain a bad file.
        writeText(leftover + "/general_icons/addtag_disabled.png", "truncated");
        // The time is set back last, because creating entries inside the folder would renew it.
        makeOld(leftover);

        manager->applyColorScheme("PaperLike");
        QCOMPARE(fileCount(setFolder() + "/general_icons"), 484);
        // The finished set alone may remain, so applying the scheme must also have removed the old
        // leftover.
        QCOMPARE(QDir(folder_->path() + "/color_scheme").entryList(QDir::Dirs | QDir::NoDotAndDotDot),
                 QStringList{kPaperLikeSet});
    }

    void recolouredPixelsHaveTheStateColourAndTheDrawingsAlpha_data()
    {
        // Two rows are needed because the colour's own alpha takes part in the result: the opaque
        // row leaves the drawing's alpha as it is, the other one scales it.
        QTest::addColumn<QColor>("color");
        QTest::newRow("opaque") << QColor("#1c9dff");
        QTest::newRow("half transparent") << QColor(200, 40, 10, 128);
    }
    void recolouredPixelsHaveTheStateColourAndTheDrawingsAlpha()
    {
        QFETCH(QColor, color);
        QTemporaryDir dir;
        // The drawing comes from the program's resources and is converted so that drawing and
        // result are read in the same pixel format.
        const QImage drawing = QImage(":/color_scheme/general_icons/setting.png").convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!drawing.isNull());
        const QString path = dir.filePath("setting_hover.png");
        QVERIFY(ZIconsManager::saveImage(drawing, color, path));
        const QImage written = QImage(path).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(written.size(), drawing.size());
        int opaque = 0, edge = 0;
        for (int y = 0; y < drawing.height(); ++y)
            for (int x = 0; x < drawing.width(); ++x) {
                // The alpha of the drawing is scaled by that of the colour. With a colour alpha of
                // 128, an opaque pixel gives 255 * 128 / 255 = 128 and an edge pixel of 100 gives
                // 100 * 128 / 255 = 50, rounded down.
                const int alpha = qAlpha(drawing.pixel(x, y)) * color.alpha() / 255;
                QVERIFY2(sameColorAndAlpha(written.pixel(x, y), color, alpha),
                         qPrintable(QString("pixel %1,%2: %3 alpha %4, expected alpha %5")
                                        .arg(x).arg(y).arg(QColor(written.pixel(x, y)).name())
                                        .arg(qAlpha(written.pixel(x, y))).arg(alpha)));
                // Each comparison adds 1 or 0, which counts the solid and the partly covered
                // pixels of the drawing, not of the written file.
                opaque += qAlpha(drawing.pixel(x, y)) == 255;
                edge += qAlpha(drawing.pixel(x, y)) > 0 && qAlpha(drawing.pixel(x, y)) < 255;
            }
        // Without enough pixels of both kinds the loop above could pass on a nearly empty drawing.
        QVERIFY(opaque > 100);
        QVERIFY(edge > 10); // anti-aliased edges kept their partial alpha
    }

    void statesOnDiskAndIconModes()
    {
        auto* manager = freshManager();
        // An empty name falls back to the first scheme, which is why the PaperLike folder is used
        // below.
        manager->applyColorScheme(QString());
        const QString general = setFolder() + "/general_icons/";
        const QImage drawing(":/color_scheme/general_icons/play.png");
        const QPoint inside(drawing.width() / 2, drawing.height() / 2);
        // The sampled point must be solid in the drawing; on an edge the colour could be off by
        // rounding and the exact comparisons below would fail.
        QCOMPARE(qAlpha(drawing.pixel(inside)), 255);
        const struct { const char* suffix; const char* color; } states[] = {
            {"_disabled", "#bcbcbc"}, {"_normal", "#232323"}, {"_hover", "#1c9dff"}, {"_pressedOrChecked", "#0078d7"}};
        for (const auto& state : states) {
            const QImage image(general + "play" + state.suffix + ".png");
            // Building a QColor from a pixel value drops the alpha, so only red, green and blue
            // are compared.
            QCOMPARE(QColor(image.pixel(inside)), QColor(state.color));
        }

        // The icon's modes come from those files; pictures stay unchanged.
        const QIcon play = ZIconsManager::me->icon(EIconGeneral::kPlay);
        // Sampling points are given in image pixels. They fit a 24 pixel picture at a device pixel
        // ratio of 1; a larger ratio would move them to another part of the drawing.
        const QPoint centre(12, 12);
        QCOMPARE(QColor(play.pixmap(24, QIcon::Normal).toImage().pixel(centre)), QColor("#232323"));
        QCOMPARE(QColor(play.pixmap(24, QIcon::Disabled).toImage().pixel(centre)), QColor("#bcbcbc"));
        // Active is the icon mode for hover, hence the hover colour. Pressed or checked has no
        // mode checked here.
        QCOMPARE(QColor(play.pixmap(24, QIcon::Active).toImage().pixel(centre)), QColor("#1c9dff"));
        const QIcon toggle = ZIconsManager::me->icon(EIconSwitch::kSwitch);
        // the switch is drawn 44 x 20: "on" is filled left of its knob
        const QSize switchSize(44, 20);
        const QImage off = toggle.pixmap(switchSize, QIcon::Normal, QIcon::Off).toImage();
        const QImage on = toggle.pixmap(switchSize, QIcon::Normal, QIcon::On).toImage();
        QVERIFY(off != on);
        QCOMPARE(on.size(), switchSize);
        // This point lies left of the knob at half height, inside the part that is filled only
        // when the switch is on.
        QCOMPARE(QColor(on.pixel(8, 10)), QColor("#232323"));
        const QIcon lamp = ZIconsManager::me->icon(EIconOriginal::kLightRed);
        const QColor lampCentre(lamp.pixmap(24).toImage().pixel(centre));
        // The lamp keeps its own colours. A recoloured one would show #232323, whose red is 35 and
        // thus fails the first bound.
        QVERIFY(lampCentre.red() > 150 && lampCentre.green() < 120);
        QVERIFY(!ZIconsManager::me->icon(EIconOriginal::kAppIcon).isNull());
        // A number that belongs to no icon must give a null icon.
        QVERIFY(ZIconsManager::me->icon(static_cast<EIconGeneral::EIconGeneral>(500)).isNull());
    }

    void aMissingDisabledImageIsRepairedOnFirstRequest()
    {
        auto* manager = freshManager();
        manager->applyColorScheme("PaperLike");
        const QString general = setFolder() + "/general_icons/";
        // The disabled image is the marker for its icon: when it is missing, the states of that
        // icon are written again, which also brings back the normal image removed on the next
        // line.
        QVERIFY(QFile::remove(general + "save_disabled.png"));
        QVERIFY(QFile::remove(general + "save_normal.png"));
        QVERIFY(QFile::remove(general + "clear_hover.png")); // not the marker: unnoticed
        // The returned icons are not needed; the request itself triggers the repair.
        ZIconsManager::me->icon(EIconGeneral::kSave);
        ZIconsManager::me->icon(EIconGeneral::kClear);
        QVERIFY(QFile::exists(general + "save_disabled.png"));
        QVERIFY(QFile::exists(general + "save_normal.png"));
        QVERIFY(!QFile::exists(general + "clear_hover.png"));
        // Three of the 484 files were removed and two came back, so 483 remain.
        QCOMPARE(fileCount(general), 483);
    }

    // Icons handed out before a change of scheme follow it, on a shown tool
    // button too; re-applying the same colours changes nothing.
    void iconsFollowTheAppliedScheme()
    {
        auto* manager = freshManager();
        // The backslash separates groups within a key of an INI file, so these entries are read as
        // Ink/colors/foreground_color_normal and so on. Only the normal colour differs from
        // PaperLike, so the later checks can tell a changed colour from one that stays the same.
        writeText(userFile(), "[Ink]\ncolors\\foreground_color_normal=#aa0000\n"
                              "colors\\foreground_color_disabled=#bcbcbc\n"
                              "colors\\foreground_color_hover=#1c9dff\n"
                              "colors\\foreground_color_pressed_checked=#0078d7\n");
        // The running manager was created before the file existed; a new one on the same folder
        // reads it at construction.
        delete ZColorSchemeManager::me;
        manager = ZColorSchemeManager::createInstance(folder_->path(), nullptr);
        manager->applyColorScheme("PaperLike");
        const QIcon before = ZIconsManager::me->icon(EIconGeneral::kPause);
        QToolButton button;
        button.setIconSize(QSize(24, 24));
        button.setIcon(before);
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        // Draws the button afresh and looks for one pixel of exactly the given colour, so the test
        // does not depend on where the style places the icon.
        const auto shows = [&button](const QColor& colour) {
            const QImage picture = button.grab().toImage();
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    if (QColor(picture.pixel(x, y)) == colour)
                        return true;
            return false;
        };
        QVERIFY(shows(QColor("#232323")));
        // The spy starts after PaperLike was applied, so the counts below cover only later changes
        // of scheme.
        QSignalSpy changed(ZIconsManager::me, &ZIconsManager::iconSetChanged);

        manager->applyColorScheme("Ink");
        QCOMPARE(manager->getCurrentScheme(), QString("Ink"));
        QCOMPARE(changed.count(), 1);
        QVERIFY(QFileInfo(setFolder("#aa0000,#bcbcbc,#1c9dff,#0078d7")).isDir());
        // The icon was fetched before the change and is not fetched again; it has to draw from the
        // new set by itself. The sampled point lies in a filled part of the drawing.
        QCOMPARE(QColor(before.pixmap(24).toImage().pixel(8, 12)), QColor("#aa0000"));
        QCOMPARE(QColor(ZIconsManager::me->icon(EIconGeneral::kPause).pixmap(24).toImage().pixel(8, 12)),
                 QColor("#aa0000"));
        QCOMPARE(QColor(before.pixmap(24, QIcon::Disabled).toImage().pixel(8, 12)), QColor("#bcbcbc"));
        // Tried repeatedly while events are handled, because the button may show the new picture
        // only after the event loop has run.
        QTRY_VERIFY(shows(QColor("#aa0000")));
        QVERIFY(!shows(QColor("#232323")));
        const QIcon toggle = ZIconsManager::me->icon(EIconSwitch::kSwitch);
        QCOMPARE(QColor(toggle.pixmap(QSize(44, 20), QIcon::Normal, QIcon::On).toImage().pixel(8, 10)),
                 QColor("#aa0000"));
        // Roles the group does not name are red.
        QCOMPARE(manager->color(ZColorSchemeManager::kBackgroundColorNormal), QColor(Qt::red));

        manager->applyColorScheme("Ink");
        // Applying the scheme in use must not emit the signal again, so the count stays at 1.
        QCOMPARE(changed.count(), 1);
        manager->applyColorScheme("PaperLike");
        // Going back counts as a change, although the files of that set are already on disk.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(QColor(before.pixmap(24).toImage().pixel(8, 12)), QColor("#232323"));
        QCOMPARE(QColor(toggle.pixmap(QSize(44, 20), QIcon::Normal, QIcon::On).toImage().pixel(8, 10)), QColor("#232323"));
    }

    void schemeFilesAreReadToleratingFaults()
    {
        // Needed here only for its new folder; the manager is replaced once the faulty file is
        // written.
        freshManager();
        // Three cases in one group: a role that does not exist, a known role with an unreadable
        // colour, and a colour given by name instead of hex digits.
        writeText(userFile(), "[Odd]\ncolors\\no_such_role=#123456\ncolors\\border_color_normal=notacolour\n"
                              "colors\\foreground_color_normal=darkblue\n");
        delete ZColorSchemeManager::me;
        auto* manager = ZColorSchemeManager::createInstance(folder_->path(), nullptr);
        // Qt Test has to be told of a warning before the call that prints it, and fails the test
        // if the warning never comes. Placed after construction, it is met by the explicit read
        // below.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("key not existed \"no_such_role\""));
        manager->readSchemeFile(userFile());
        const int odd = manager->getSchemeIndex("Odd");
        // Two schemes carry this name by now; the lookup returns the first, right behind the
        // built-in one at 0.
        QCOMPARE(odd, 1);
        QCOMPARE(manager->schemes().size(), 3); // read at construction and once more
        const auto& colors = manager->schemes().at(odd).colors;
        // A scheme has a colour for each of the 18 roles, whatever the file names, so it can be
        // indexed by role without a range check.
        QCOMPARE(colors.size(), 18);
        QCOMPARE(colors.at(ZColorSchemeManager::kForegroundColorNormal), QColor("#00008b"));
        // An unreadable colour stays in place as an invalid QColor, while a role that the file
        // leaves out becomes red, as the next check shows.
        QVERIFY(!colors.at(ZColorSchemeManager::kBorderColorNormal).isValid());
        QCOMPARE(colors.at(ZColorSchemeManager::kScrollBarHandleHover), QColor(Qt::red));

        manager->applyColorScheme("Odd");
        // An invalid QColor gives #000000 as its name, so the faulty border is drawn black and the
        // style sheet stays well formed.
        QVERIFY(qApp->styleSheet().contains("border: 1px solid #000000"));
        // An unknown name applies the first scheme.
        manager->applyColorScheme("nothing of that name");
        QCOMPARE(manager->getCurrentScheme(), QString("PaperLike"));
    }

    void copySaveAndDeleteUserSchemes()
    {
        auto* manager = freshManager();
        manager->applyColorScheme("PaperLike");

        manager->copyColorScheme("PaperLike", "Mine");
        QCOMPARE(manager->getSchemeIndex("Mine"), 1);
        {
            // A separate QSettings reads what was really stored. The block ends its life before
            // the manager changes the file again.
            QSettings file(userFile(), QSettings::IniFormat);
            // Only the copy is in the file; the built-in scheme is not written there.
            QCOMPARE(file.childGroups(), QStringList{"Mine"});
            file.beginGroup("Mine/colors");
            QCOMPARE(file.childKeys().size(), 18);
            QCOMPARE(file.value("foreground_color_normal").toString(), QString("#232323"));
            QCOMPARE(file.value("scroll_bar_handle_pressed").toString(), QString("#0078d7"));
        }
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("\"Mine\" existed"));
        // Copying to a name in use is refused with a warning, so the list keeps its two schemes.
        manager->copyColorScheme("PaperLike", "Mine");
        QCOMPARE(manager->schemes().size(), 2);

        // This is a copy of the list, so the change below reaches the manager only through the
        // save.
        QVector<QColor> colors = manager->schemes().at(1).colors;
        colors[ZColorSchemeManager::kBackgroundColorNormal] = QColor(10, 20, 30, 100);
        manager->saveCustomizedSchemes("Mine", colors);
        // Colours are stored as #rrggbb: 10, 20 and 30 become 0a, 14 and 1e, and the alpha of 100
        // is lost.
        QCOMPARE(QSettings(userFile(), QSettings::IniFormat).value("Mine/colors/background_color_normal").toString(),
                 QString("#0a141e"));

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("internal color scheme  can't be modified"));
        manager->saveCustomizedSchemes("PaperLike", colors);
        // The refused save must leave the built-in colours as they were, not merely print the
        // warning.
        QCOMPARE(manager->color(ZColorSchemeManager::kBackgroundColorNormal), QColor("#efebe7"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("\"Nobody\" not existed"));
        manager->saveCustomizedSchemes("Nobody", colors);

        // The current scheme and the built-in one cannot be deleted.
        manager->applyColorScheme("Mine");
        // The warning carries the index, the name asked for and the current scheme; the two equal
        // names show that deletion was refused because the scheme is in use.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("deleteColorScheme 1 \"Mine\" \"Mine\""));
        manager->deleteColorScheme("Mine");
        // Mine is still the current scheme here, so this refusal is due to PaperLike being built
        // in.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("deleteColorScheme 0 \"PaperLike\""));
        manager->deleteColorScheme("PaperLike");
        QCOMPARE(manager->schemes().size(), 2);
        // Switching away first makes Mine deletable. Its group must then vanish from the file as
        // well as from the list.
        manager->applyColorScheme("PaperLike");
        manager->deleteColorScheme("Mine");
        QCOMPARE(manager->getSchemeIndex("Mine"), -1);
        QCOMPARE(QSettings(userFile(), QSettings::IniFormat).childGroups(), QStringList());
    }

    void namesThatCannotBeStoredAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("storable");
        QTest::newRow("plain") << "Night Owl" << true;
        QTest::newRow("punctuation") << "Paper (copy) #2; =x" << true;
        QTest::newRow("non-ASCII") << QString::fromUtf8("Dämmerung 暮") << true;
        // Both slashes act as separators in QSettings keys, so such a name would be split into
        // nested groups instead of naming one.
        QTest::newRow("slash") << "dark/blue" << false;
        QTest::newRow("backslash") << "dark\\blue" << false;
        QTest::newRow("empty") << "" << false;
    }
    void namesThatCannotBeStoredAreRefused()
    {
        QFETCH(QString, name);
        QFETCH(bool, storable);
        QCOMPARE(ZColorSchemeManager::isStorableSchemeName(name), storable);
        auto* manager = freshManager();
        if (!storable)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot be stored as a color scheme name"));
        manager->copyColorScheme("PaperLike", name);
        // A refused name must not reach the list, and the file must not even be created.
        if (!storable && !name.isEmpty()) {
            QCOMPARE(manager->getSchemeIndex(name), -1);
            QVERIFY(!QFile::exists(userFile()));
            return;
        }
        // Only the empty name gets this far; for it, the result of the name check and the warning
        // are all that is tested.
        if (!storable)
            return;
        // Stored names come back unchanged in a new run.
        delete ZColorSchemeManager::me;
        manager = ZColorSchemeManager::createInstance(folder_->path(), nullptr);
        // Index 1 means that the scheme was read back from the file, behind the built-in one, with
        // its name intact.
        QCOMPARE(manager->getSchemeIndex(name), 1);
    }

    void toolBarOfIconsUnderEachState()
    {
        auto* manager = freshManager();
        manager->applyColorScheme("PaperLike");
        const EIconGeneral::EIconGeneral ids[] = {
            EIconGeneral::kSetting, EIconGeneral::kScreenshot, EIconGeneral::kRecording, EIconGeneral::kPlay,
            EIconGeneral::kPause, EIconGeneral::kOpenFile, EIconGeneral::kSave, EIconGeneral::kSerialPort,
            EIconGeneral::kLineChart, EIconGeneral::kAnchor, EIconGeneral::kTag, EIconGeneral::kUpdateFirmware,
            EIconGeneral::kDelete, EIconGeneral::kClear};
        const QString general = setFolder() + "/general_icons/";
        QWidget sheet;
        auto* layout = new QVBoxLayout(&sheet);
        QList<QToolBar*> bars;
        const QStringList states = {"normal", "disabled", "hover", "pressed / checked"};
        // Builds one bar of 14 icons for each state. The row number selects the state here and the
        // expected colour at the end, so both lists must keep the same order.
        for (int row = 0; row < states.size(); ++row) {
            auto* bar = new QToolBar(&sheet);
            bar->setIconSize(QSize(24, 24));
            bar->addWidget(new QLabel(states.at(row).leftJustified(18), bar));
            for (auto id : ids) {
                QIcon icon = ZIconsManager::me->icon(id);
                // No mouse hovers over the bar, so the hover picture is taken out and used as the
                // normal picture of a new icon.
                if (row == 2)
                    icon = QIcon(icon.pixmap(24, QIcon::Active));
                // The pressed picture is loaded straight from its file in the set; baseName()
                // strips the extension so that the state suffix can be added.
                if (row == 3)
                    icon = QIcon(general + QFileInfo(ZIconsManager::fileName(id)).baseName()
                                 + "_pressedOrChecked.png");
                QAction* action = bar->addAction(icon, ZIconsManager::fileName(id));
                // Must come before setChecked(), which has no effect on an action that is not
                // checkable.
                action->setCheckable(row == 3);
                action->setChecked(row == 3);
            }
            // Disabling the bar disables its buttons, so the icons themselves have to supply their
            // disabled picture.
            bar->setEnabled(row != 1);
            layout->addWidget(bar);
            bars << bar;
        }
        sheet.resize(sheet.sizeHint().expandedTo(QSize(720, 0)));
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        const QImage shot = sheet.grab().toImage();
        // The picture is also kept for viewing by eye, in the test's binary folder if the variable
        // is set and in the temporary folder otherwise.
        const QString path = qEnvironmentVariable("ZARVOLIN_TEST_BINARY_DIR", QDir::tempPath())
                             + "/screenshots/toolbar_icon_states.png";
        QDir().mkpath(QFileInfo(path).absolutePath());
        QVERIFY(shot.save(path));
        const QStringList colors = {"#232323", "#bcbcbc", "#1c9dff", "#0078d7"};
        for (int row = 0; row < bars.size(); ++row) {
            // The geometry of a bar is relative to the sheet, which is exactly what was grabbed,
            // so it cuts out one row.
            const QImage strip = shot.copy(bars.at(row)->geometry());
            QVERIFY2(opaquePixelsOf(strip, QColor(colors.at(row))) > 200, qPrintable(states.at(row)));
        }
    }
};

// The moc file is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
ZTEST_MAIN(TestZColorSchemeManager)
#include "tst_zcolorschememanager.moc"
