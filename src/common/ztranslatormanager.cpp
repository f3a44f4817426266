#include "common/ztranslatormanager.h"

#include "common/zmessagemanager.h"

#include <QAction>
#include <QActionGroup>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QSettings>
#include <QTranslator>

ZTranslatorManager* ZTranslatorManager::me = nullptr;

namespace {
const QString kLanguageKey = QStringLiteral("Language");
const QString kChinese = QLocale::languageToString(QLocale::Chinese);

// The captions Qt gives the standard buttons of its dialogs (message boxes,
// button boxes). Qt looks them up in the installed translators under its own
// context, so the program's translation files carry them too: a Chinese
// session shows no English "Yes" and "No" beside Chinese questions.
[[maybe_unused]] const char* const kQtButtonTexts[] = {
    QT_TRANSLATE_NOOP("QPlatformTheme", "OK"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Save"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Save All"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Open"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "&Yes"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Yes to &All"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "&No"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "N&o to All"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Abort"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Retry"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Ignore"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Close"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Cancel"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Discard"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Help"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Apply"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Reset"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Restore Defaults"),
};
} // namespace

ZTranslatorManager* ZTranslatorManager::createInstance(QObject* parent)
{
    if (!me)
        me = new ZTranslatorManager(parent);
    return me;
}

const QMap<QString, QString>& ZTranslatorManager::languages()
{
    static const QMap<QString, QString> table = {
        {QLocale::languageToString(QLocale::Chinese), QStringLiteral(":/translations/language_zh.qm")},
        {QLocale::languageToString(QLocale::English), QStringLiteral(":/translations/language_en.qm")},
    };
    return table;
}

ZTranslatorManager::ZTranslatorManager(QObject* parent)
    : QObject(parent)
    , translator_(new QTranslator(this))
    , menu_(new QMenu(QObject::tr("Language")))
    , group_(new QActionGroup(this))
    , settings_(new QSettings(this))
{
    group_->setExclusive(true);
    QMap<QString, QAction*> actions;
    for (auto it = languages().cbegin(); it != languages().cend(); ++it) {
        const QString language = it.key();
        QAction* action = menu_->addAction(language);
        action->setShortcut(QKeySequence());
        action->setCheckable(true);
        group_->addAction(action);
        connect(action, &QAction::triggered, this, [this, language] { switchLanguage(language); });
        actions.insert(language, action);
    }

    // The system's language is QLocale's default, which is the system locale
    // unless a program sets another one.
    QString language = settings_->value(kLanguageKey, QLocale::languageToString(QLocale().language())).toString();
    if (!languages().contains(language))
        language = kChinese;
    translator_->load(languages().value(language));
    // The menu was made before the translator had its file and before anyone
    // installed it: take its title from the translator itself.
    const QString title = translator_->translate("QObject", "Language");
    if (!title.isEmpty())
        menu_->setTitle(title);
    actions.value(language)->setChecked(true);
    startupLanguage_ = language;
}

ZTranslatorManager::~ZTranslatorManager()
{
    // The menu has no parent; whoever showed it as a sub-menu is gone by now.
    delete menu_;
    if (me == this)
        me = nullptr;
}

QTranslator* ZTranslatorManager::translator() const
{
    return translator_;
}

QMenu* ZTranslatorManager::menu() const
{
    return menu_;
}

QString ZTranslatorManager::startupLanguage() const
{
    return startupLanguage_;
}

QString ZTranslatorManager::pickLanguageName(const QStringList& names)
{
    if (names.isEmpty())
        return QString();
    if (me && names.contains(me->startupLanguage_))
        return me->startupLanguage_;
    if (names.contains(kChinese))
        return kChinese;
    return names.first();
}

void ZTranslatorManager::switchLanguage(const QString& language)
{
    settings_->setValue(kLanguageKey, language);
    QMessageBox::information(ZMessageManager::dialogParent(nullptr), tr("Information"), tr("Effective after restart"), QMessageBox::Ok);
    // Windows made from now on use the new language; an installed translator
    // also tells every widget through a LanguageChange event.
    translator_->load(languages().value(language));
}
