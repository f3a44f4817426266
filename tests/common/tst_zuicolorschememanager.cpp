// The colour scheme editor window, driven as a user would, with its dialogs
// answered by the test.
#include "common/widgets/zcolorlabel.h"
#include "common/zcolorschememanager.h"
#include "common/zuicolorschememanager.h"
#include "dialoganswerer.h"
#include "testenvironment.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Reads the entry through QSettings instead of asking the manager, so the checks see what was
// stored. Scheme "Mine" and key "border_color_normal" make "Mine/colors/border_color_normal"; a
// missing entry gives an empty string, which matches no colour.
QString groupColor(const QString& file, const QString& scheme, const QString& key)
{
    return QSettings(file, QSettings::IniFormat).value(scheme + "/colors/" + key).toString();
}
} // namespace

// Each test works on its own temporary folder, with a new manager from init() and a new editor
// that the test opens itself. The tests then click the editor's widgets and compare three places:
// the widgets, the manager's schemes and the user's file.
class TestZUiColorSchemeManager : public QObject
{
    Q_OBJECT

    QTemporaryDir* folder_ = nullptr;
    // This and editor_ only point at the single instances; cleanup() deletes those through their
    // own pointers. Both are set again before use, by init() and openEditor().
    ZColorSchemeManager* manager_ = nullptr;
    ZUiColorSchemeManager* editor_ = nullptr;

    // Not there at first: the file appears when a copy is stored, which refusedNames() relies on.
    QString userFile() const { return folder_->path() + "/color_scheme/customized_colorscheme.ini"; }
    QComboBox* list() const { return editor_->schemeList(); }

    // Copies the shown scheme under the name typed into the dialog.
    QString copyAs(const QString& name)
    {
        QString proposed;
        // Has to exist before the click below, which returns only when the dialog has been
        // answered. The proposed name is read before it is overwritten; it stays empty if no
        // dialog came.
        DialogAnswerer<QInputDialog> answer([&](QInputDialog* dialog) {
            proposed = dialog->textValue();
            dialog->setTextValue(name);
            dialog->accept();
        });
        editor_->copyButton()->click();
        return proposed;
    }
    void openEditor()
    {
        ZUiColorSchemeManager::createInstance(nullptr);
        editor_ = ZUiColorSchemeManager::me;
        editor_->show();
    }

private slots:
    void init()
    {
        folder_ = new QTemporaryDir;
        manager_ = ZColorSchemeManager::createInstance(folder_->path(), nullptr);
        // An empty name selects no scheme of the user's; the editor then opens on PaperLike.
        manager_->applyColorScheme(QString());
    }
    void cleanup()
    {
        // The editor goes before the manager, and the folder last, since deleting a QTemporaryDir
        // removes its files from the disk.
        delete ZUiColorSchemeManager::me;
        delete ZColorSchemeManager::me;
        delete folder_;
        folder_ = nullptr;
    }

    void opensOnTheCurrentScheme()
    {
        openEditor();
        QCOMPARE(editor_->windowTitle(), QString("Color Scheme"));
        QCOMPARE(ZUiColorSchemeManager::me, editor_);
        // A second call must keep the open window and not replace it.
        ZUiColorSchemeManager::createInstance(nullptr);
        QCOMPARE(ZUiColorSchemeManager::me, editor_);
        QCOMPARE(list()->count(), 1);
        QCOMPARE(list()->currentText(), QString("PaperLike"));
        QCOMPARE(editor_->swatches().size(), 18);
        QCOMPARE(editor_->swatches().at(0)->color(), QColor("#232323"));
        QCOMPARE(editor_->swatches().at(17)->color(), QColor("#0078d7"));
        // PaperLike is built in: its colours cannot be edited and it cannot be deleted.
        for (ZColorLabel* swatch : editor_->swatches())
            QVERIFY(!swatch->isEnabled());
        QVERIFY(!editor_->deleteButton()->isEnabled());
        QVERIFY(!editor_->isModified());

        // A picture of the window for a person to look at.
        QVERIFY(QTest::qWaitForWindowExposed(editor_));
        const QString path = qEnvironmentVariable("ZARVOLIN_TEST_BINARY_DIR", QDir::tempPath())
                             + "/screenshots/color_scheme_editor.png";
        // Saving a picture does not create missing folders, so the path without the file name is
        // made first.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QVERIFY(editor_->grab().save(path));
    }

    void copyEditSaveAndDelete()
    {
        openEditor();
        QCOMPARE(copyAs("Mine"), QString("PaperLike(copy)"));
        QCOMPARE(list()->count(), 2);
        QCOMPARE(list()->currentText(), QString("Mine"));
        QVERIFY(editor_->deleteButton()->isEnabled());
        QVERIFY(editor_->swatches().at(4)->isEnabled());
        // The copy is stored at once, and the built-in scheme is not written beside it.
        QCOMPARE(QSettings(userFile(), QSettings::IniFormat).childGroups(), QStringList{"Mine"});

        // A colour picked in the swatch's dialog, then leaving the scheme: Yes saves.
        {
            // The block ends the answerer's life, so it cannot meet a later dialog.
            DialogAnswerer<QColorDialog> pick([](QColorDialog* dialog) {
                dialog->setCurrentColor(QColor("#336699"));
                dialog->accept();
            });
            QTest::mouseClick(editor_->swatches().at(ZColorSchemeManager::kBackgroundColorNormal), Qt::LeftButton);
            QCOMPARE(pick.seen(), 1);
        }
        QVERIFY(editor_->isModified());
        {
            QString text;
            DialogAnswerer<QMessageBox> yes([&](QMessageBox* box) {
                text = box->text();
                box->button(QMessageBox::Yes)->click();
            });
            // Leaving the edited scheme asks before this call returns, so the answer can be
            // checked directly below.
            list()->setCurrentIndex(0);
            QCOMPARE(yes.title(), QString("Color Scheme Changed"));
            QCOMPARE(text, QString("The color scheme Mine was modified,do you want to save the changes?"));
        }
        QCOMPARE(groupColor(userFile(), "Mine", "background_color_normal"), QString("#336699"));
        // A colour that was not edited keeps the value copied from PaperLike.
        QCOMPARE(groupColor(userFile(), "Mine", "foreground_color_normal"), QString("#232323"));
        // The swatches have moved on to PaperLike, whose own background shows and not the one just
        // saved.
        QCOMPARE(editor_->swatches().at(ZColorSchemeManager::kBackgroundColorNormal)->color(), QColor("#efebe7"));

        // No discards the edit.
        list()->setCurrentIndex(1);
        QCOMPARE(editor_->swatches().at(ZColorSchemeManager::kBackgroundColorNormal)->color(), QColor("#336699"));
        // Set without the dialog, the colour still counts as an edit: leaving the scheme asks
        // again.
        editor_->swatches().at(ZColorSchemeManager::kBorderColorNormal)->setColor(QColor("#ff00ff"));
        {
            DialogAnswerer<QMessageBox> no([](QMessageBox* box) { box->button(QMessageBox::No)->click(); });
            list()->setCurrentIndex(0);
            QCOMPARE(no.seen(), 1);
        }
        QCOMPARE(groupColor(userFile(), "Mine", "border_color_normal"), QString("#bcb9b5"));
        // The discarded colour must not linger in memory either. Index 1 is "Mine", after
        // PaperLike at 0.
        QCOMPARE(manager_->schemes().at(1).colors.at(ZColorSchemeManager::kBorderColorNormal), QColor("#bcb9b5"));

        // Apply with an edit saves without asking and applies the edited colours.
        list()->setCurrentIndex(1);
        editor_->swatches().at(ZColorSchemeManager::kForegroundColorNormal)->setColor(QColor("#102030"));
        // No answerer is waiting here, because Apply is not to ask.
        editor_->applyButton()->click();
        QCOMPARE(manager_->getCurrentScheme(), QString("Mine"));
        QCOMPARE(groupColor(userFile(), "Mine", "foreground_color_normal"), QString("#102030"));
        QVERIFY(qApp->styleSheet().contains("#102030"));
        QVERIFY(!editor_->isModified());
        // Applying from the editor leaves no "ColorScheme" entry in the application's settings.
        QVERIFY(!QSettings().contains("ColorScheme"));

        // The current scheme cannot be deleted; another one can.
        editor_->deleteButton()->click();
        // Still two: "Mine" was applied above, so the click had no effect.
        QCOMPARE(list()->count(), 2);
        // Applying PaperLike first makes "Mine" no longer the current scheme, and so one that can
        // be deleted.
        list()->setCurrentIndex(0);
        editor_->applyButton()->click();
        list()->setCurrentIndex(1);
        editor_->swatches().at(ZColorSchemeManager::kBorderColorFocus)->setColor(QColor("#00ff00"));
        editor_->deleteButton()->click(); // discards the edit without asking
        QCOMPARE(list()->count(), 1);
        QCOMPARE(list()->currentText(), QString("PaperLike"));
        QCOMPARE(QSettings(userFile(), QSettings::IniFormat).childGroups(), QStringList());
        QVERIFY(!editor_->deleteButton()->isEnabled());
    }

    void aCopyTakesTheStoredColoursAndAsksAboutUnsavedOnes()
    {
        openEditor();
        copyAs("First");
        editor_->swatches().at(ZColorSchemeManager::kBackgroundColorHover)->setColor(QColor("#abcdef"));
        // Stays alive during copyAs(), which brings its own answerer for the name dialog; each one
        // handles its own dialog type.
        DialogAnswerer<QMessageBox> yes([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
        copyAs("Second");
        QCOMPARE(yes.seen(), 1);
        QCOMPARE(list()->currentText(), QString("Second"));
        QCOMPARE(groupColor(userFile(), "First", "background_color_hover"), QString("#abcdef"));
        // Yes saved the edit into "First", yet the copy has the colour stored before it: "First"
        // holds #abcdef and "Second" #dcd9d5.
        QCOMPARE(groupColor(userFile(), "Second", "background_color_hover"), QString("#dcd9d5"));
    }

    void refusedNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("warned");
        // QSettings takes a slash as the separator of groups, so this name would become a group
        // "day" inside "night".
        QTest::newRow("slash") << "night/day" << true;
        QTest::newRow("backslash") << "night\\day" << true;
        // Refused with a logged warning only, without a box; the empty name below is refused
        // silently.
        QTest::newRow("existing") << "PaperLike" << false;
        QTest::newRow("empty") << "" << false;
    }
    void refusedNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, warned);
        openEditor();
        // Waits in every row, so that a box in a row that expects none is counted as well.
        DialogAnswerer<QMessageBox> warning([](QMessageBox* box) { box->accept(); });
        // Has to come before the copy. It is also a check: Qt Test fails the row if the message is
        // not logged.
        if (name == "PaperLike")
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("\"PaperLike\" existed"));
        copyAs(name);
        QCOMPARE(warning.seen(), warned ? 1 : 0);
        QCOMPARE(list()->count(), 1);
        QCOMPARE(manager_->schemes().size(), 1);
        // A refused name must not even create the file.
        QVERIFY(!QFile::exists(userFile()));
    }
};

ZTEST_MAIN(TestZUiColorSchemeManager)
#include "tst_zuicolorschememanager.moc"
