// Wizards: registration adds the menu entry and opens the wizard until the
// user declines it, paging, and the page content.
#include "app/wizardbase.h"
#include "app/wizardmanager.h"
#include "app/wizardpagebase.h"
#include "testenvironment.h"

#include <QAction>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QTest>

namespace {
// Writes a solid 1800x1200 PNG under the test root and returns its path. The size matters: the
// page content test expects it shown at 900x600, exactly half each way.
QString picture(const QString& name, QColor color)
{
    const QString path = TestEnvironment::instance()->root() + "/" + name + ".png";
    QImage image(1800, 1200, QImage::Format_RGB32);
    image.fill(color);
    image.save(path);
    return path;
}

// Keeps the order of the menu's actions and any repeats, so comparing the result with a one-item
// list also proves that no second entry was added.
QStringList menuTexts(const WizardManager* manager)
{
    QStringList texts;
    for (const QAction* action : manager->menu()->actions())
        texts << action->text();
    return texts;
}
} // namespace

// Qt Test calls init before each test function, so each one starts with empty settings and a newly
// made manager.
class TestWizard : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // Cleared before the manager is made, so a choice stored by an earlier test cannot decide
        // whether a wizard opens.
        QSettings().clear();
        restart();
    }
    // restart deletes the previous manager each time, so only the last one is left to delete here.
    void cleanupTestCase() { delete WizardManager::me; }

    void opensAtRegistrationUntilDeclined()
    {
        const WizardPages pages {{"Connect", picture("connect", Qt::red), {"Plug in the cable", "Pick the port"}},
                                 {"Recognize", picture("recognize", Qt::green), {"Wait"}},
                                 {"Done", picture("done", Qt::blue), {}}};
        WizardManager* manager = WizardManager::me;
        QCOMPARE(manager->menu()->title(), QString("Help && Wizard"));
        manager->registerWizard("first-steps", "First Steps", pages);
        QCOMPARE(menuTexts(manager), QStringList {"First Steps"});
        WizardBase* wizard = manager->wizard("First Steps");
        QVERIFY(wizard);
        QVERIFY(wizard->isVisible());
        QCOMPARE(wizard->windowTitle(), QString("First Steps"));
        QVERIFY(!wizard->notPromptBox()->isChecked());
        QCOMPARE(wizard->pages()->count(), 3);

        // paging
        QVERIFY(!wizard->backButton()->isEnabled());
        QVERIFY(wizard->nextButton()->isEnabled());
        // Two clicks go from index 0 to 2, the last of three pages, where Next must be disabled.
        wizard->nextButton()->click();
        wizard->nextButton()->click();
        QCOMPARE(wizard->pages()->currentIndex(), 2);
        QVERIFY(!wizard->nextButton()->isEnabled());
        QVERIFY(wizard->backButton()->isEnabled());
        wizard->backButton()->click();
        QCOMPARE(wizard->pages()->currentIndex(), 1);
        QVERIFY(wizard->nextButton()->isEnabled());

        // the same title again changes nothing
        manager->registerWizard("other", "First Steps", pages.mid(0, 1));
        // The second call has another key and only one page, so an unchanged entry, pointer and
        // count of 3 show that the title decides what is a duplicate.
        QCOMPARE(menuTexts(manager), QStringList {"First Steps"});
        QCOMPARE(manager->wizard("First Steps"), wizard);
        QCOMPARE(wizard->pages()->count(), 3);

        // declined: the next start only lists it
        wizard->notPromptBox()->click();
        // The stored value is the opposite of the box: checked writes false, unchecked writes
        // true, under "Wizard/" plus the registered key.
        QCOMPARE(QSettings().value("Wizard/first-steps").toBool(), false);
        wizard->close();
        // Unlike init, this keeps the settings, so the new manager meets the stored refusal.
        restart();
        WizardManager::me->registerWizard("first-steps", "First Steps", pages);
        QCOMPARE(menuTexts(WizardManager::me), QStringList {"First Steps"});
        // A declined wizard has a menu entry but no window object; triggering the entry creates
        // it.
        QVERIFY(!WizardManager::me->wizard("First Steps"));
        WizardManager::me->menu()->actions().first()->trigger();
        // Fetched again, since the earlier pointer came from the manager that restart deleted.
        wizard = WizardManager::me->wizard("First Steps");
        QVERIFY(wizard && wizard->isVisible());
        QVERIFY(wizard->notPromptBox()->isChecked());
        wizard->notPromptBox()->click(); // asked again from now on
        QCOMPARE(QSettings().value("Wizard/first-steps").toBool(), true);
    }

    void onePageWizardAndPageContent()
    {
        WizardManager::me->registerWizard("single", "Single", {{"Only page", picture("only", Qt::gray),
                                                                {"Open the port", "Read", "Close"}}});
        WizardBase* wizard = WizardManager::me->wizard("Single");
        QVERIFY(wizard);
        // A single page is both first and last, so neither button has anywhere to go.
        QVERIFY(!wizard->backButton()->isEnabled());
        QVERIFY(!wizard->nextButton()->isEnabled());

        auto* page = qobject_cast<WizardPageBase*>(wizard->pages()->currentWidget());
        QVERIFY(page);
        // Steps are numbered from 1 and each ends with a blank line, the last one included.
        QCOMPARE(page->stepsLabel()->text(), QString("1:Open the port\n\n2:Read\n\n3:Close\n\n"));
        QCOMPARE(page->titleLabel()->text(), QString("Only page"));
        QVERIFY(page->titleLabel()->font().bold());
        // Measured against the steps label, so the check does not depend on the default font size.
        QCOMPARE(page->titleLabel()->font().pointSize(), page->stepsLabel()->font().pointSize() + 2);
        QCOMPARE(page->imageLabel()->pixmap(Qt::ReturnByValue).width(), 900);
        QCOMPARE(page->imageLabel()->pixmap(Qt::ReturnByValue).height(), 600);
    }

private:
    // The manager of a new program start.
    static void restart()
    {
        delete WizardManager::me;
        WizardManager::createInstance(nullptr);
    }
};

ZTEST_MAIN(TestWizard)
#include "tst_wizard.moc"
