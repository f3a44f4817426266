// The language of the user interface: start-up choice, the language menu and
// the compiled-in translations.
#include "common/ztranslatormanager.h"
#include "testenvironment.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <memory>

namespace {
using Manager = std::unique_ptr<ZTranslatorManager>;

// Gives the text of the first checked entry, or an empty string when none is checked, so that a
// comparison with a language name then fails.
QString checkedLanguage(const ZTranslatorManager& manager)
{
    for (QAction* action : manager.menu()->actions()) {
        if (action->isChecked())
            return action->text();
    }
    return QString();
}

// Looks an entry up by its exact text. The result is null for a language that is not in the menu,
// and the callers trigger it without a check, so ask only for the two entries the menu has.
QAction* actionOf(const ZTranslatorManager& manager, const QString& language)
{
    for (QAction* action : manager.menu()->actions()) {
        if (action->text() == language)
            return action;
    }
    return nullptr;
}

// A label that follows the language, as a window that retranslates does.
class LiveLabel : public QLabel
{
public:
    // Sets the text once at construction, as no event is sent for the language already in use.
    LiveLabel() { retranslate(); }
    void retranslate() { setText(QCoreApplication::translate("ZTranslatorManager", "Effective after restart")); }

protected:
    // Installing a translator makes Qt send LanguageChange to the top-level widgets, and this
    // label is one because it has no parent. The base class still gets every event afterwards.
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::LanguageChange)
            retranslate();
        QLabel::changeEvent(event);
    }
};

// Closes the next message box and reports its texts.
void closeNextMessageBox(QString* title, QString* text)
{
    // Must be armed before the action that opens the box: the timer fires in the event loop the
    // modal box runs. If no message box is active yet, it arms itself again. The two strings are
    // written through pointers, so they have to outlive the wait.
    QTimer::singleShot(0, [title, text] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return closeNextMessageBox(title, text);
        *title = box->windowTitle();
        *text = box->text();
        // Comes after the texts are copied, since the box need not survive being accepted.
        box->accept();
    });
}
} // namespace

class TestZTranslatorManager : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each data row too, so a language stored by one row cannot decide the next.
    void init() { QSettings().remove(QStringLiteral("Language")); }
    // The default locale belongs to the whole process, so the one a test sets is put back here.
    void cleanup() { QLocale::setDefault(QLocale::system()); }

    void startupLanguage_data()
    {
        QTest::addColumn<int>("systemLanguage");
        QTest::addColumn<QString>("stored"); // empty: no setting yet
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("qmLanguage");
        QTest::newRow("english system") << int(QLocale::English) << QString() << "English" << "en";
        QTest::newRow("chinese system") << int(QLocale::Chinese) << QString() << "Chinese" << "zh_CN";
        // Neither English nor Chinese and nothing stored: Chinese is the fallback.
        QTest::newRow("german system") << int(QLocale::German) << QString() << "Chinese" << "zh_CN";
        // A stored language wins over the system's.
        QTest::newRow("stored english") << int(QLocale::Chinese) << "English" << "English" << "en";
        // A stored language without a translation gives Chinese although the system is English:
        // once a setting exists, the system is not asked.
        QTest::newRow("hand-edited french") << int(QLocale::English) << "French" << "Chinese" << "zh_CN";
    }
    void startupLanguage()
    {
        QFETCH(int, systemLanguage);
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        QFETCH(QString, qmLanguage);
        // Locale and setting have to be in place before createInstance(), as the start-up language
        // is checked right after it.
        QLocale::setDefault(QLocale(QLocale::Language(systemLanguage)));
        // An empty column writes no key at all. The last check still holds, because a missing key
        // also reads as an empty string.
        if (!stored.isEmpty())
            QSettings().setValue(QStringLiteral("Language"), stored);

        // The pointer owns the manager, so each row ends with its destruction and the next one
        // starts anew.
        Manager manager(ZTranslatorManager::createInstance());
        QCOMPARE(ZTranslatorManager::me, manager.get());
        QCOMPARE(manager->startupLanguage(), expected);
        QCOMPARE(checkedLanguage(*manager), expected);
        QCOMPARE(manager->translator()->language(), qmLanguage);
        QCOMPARE(manager->menu()->actions().size(), 2);
        QCOMPARE(manager->menu()->actions().first()->text(), QStringLiteral("Chinese"));
        QCOMPARE(manager->menu()->title(), expected == QLatin1String("Chinese") ? QStringLiteral("语言")
                                                                              : QStringLiteral("Language"));
        // Nothing is written at start.
        QCOMPARE(QSettings().value(QStringLiteral("Language")).toString(), stored);
    }

    void choosingALanguageSwitchesTextsAndKeepsTheStartupLanguage()
    {
        QLocale::setDefault(QLocale(QLocale::English));
        Manager manager(ZTranslatorManager::createInstance());
        // The test installs the translator itself; from here on translate() and tr() follow what
        // the manager loads into it.
        QCoreApplication::installTranslator(manager->translator());
        LiveLabel label;
        label.show();
        QCOMPARE(label.text(), QStringLiteral("Effective after restart"));
        QCOMPARE(manager->menu()->title(), QStringLiteral("Language"));

        QString title, text;
        closeNextMessageBox(&title, &text);
        actionOf(*manager, QStringLiteral("Chinese"))->trigger();
        // The box still speaks the old language: its texts are English though Chinese was just
        // chosen.
        QCOMPARE(title, QStringLiteral("Information"));
        QCOMPARE(text, QStringLiteral("Effective after restart"));
        QCOMPARE(QSettings().value(QStringLiteral("Language")).toString(), QStringLiteral("Chinese"));
        QCOMPARE(checkedLanguage(*manager), QStringLiteral("Chinese"));

        // New texts come in Chinese at once; windows that follow the language
        // change theirs.
        QCOMPARE(QCoreApplication::translate("ZTranslatorManager", "Effective after restart"),
                 QStringLiteral("重启后生效"));
        // Looked up in the context QObject, not ZTranslatorManager, so a second context is seen to
        // be translated.
        QCOMPARE(QObject::tr("Language"), QStringLiteral("语言"));
        QTRY_COMPARE(label.text(), QStringLiteral("重启后生效"));
        // The setting now says Chinese, but the start-up language stays what it was when the
        // manager was made, and pickLanguageName() goes by that one.
        QCOMPARE(manager->startupLanguage(), QStringLiteral("English"));
        QCOMPARE(ZTranslatorManager::pickLanguageName({"Chinese", "English"}), QStringLiteral("English"));

        // And back; choosing the checked language again asks again.
        closeNextMessageBox(&title, &text);
        actionOf(*manager, QStringLiteral("English"))->trigger();
        QTRY_COMPARE(label.text(), QStringLiteral("Effective after restart"));
        // Emptied so that the text of the previous box cannot satisfy the check below.
        text.clear();
        closeNextMessageBox(&title, &text);
        actionOf(*manager, QStringLiteral("English"))->trigger();
        QCOMPARE(text, QStringLiteral("Effective after restart"));
        QCOMPARE(QSettings().value(QStringLiteral("Language")).toString(), QStringLiteral("English"));
        QCoreApplication::removeTranslator(manager->translator());
    }

    void pickLanguageName_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("picked");
        // English is picked although Chinese stands first, because the test stores English as the
        // start-up language.
        QTest::newRow("start-up language") << QStringList({"Chinese", "English"}) << "English";
        // Without English in the list, Chinese is taken ahead of the first name.
        QTest::newRow("chinese next") << QStringList({"French", "Chinese"}) << "Chinese";
        QTest::newRow("first otherwise") << QStringList({"public", "beta"}) << "public";
        QTest::newRow("empty") << QStringList() << "";
    }
    void pickLanguageName()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, picked);
        // Fixes the start-up language at English whatever the system's is.
        QSettings().setValue(QStringLiteral("Language"), QStringLiteral("English"));
        Manager manager(ZTranslatorManager::createInstance());
        QCOMPARE(ZTranslatorManager::pickLanguageName(names), picked);
    }
};

ZTEST_MAIN(TestZTranslatorManager)
#include "tst_ztranslatormanager.moc"
