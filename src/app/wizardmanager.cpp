/*
 * Keeps one menu entry and at most one window per wizard title. registerWizard() adds the entry; a
 * menu click and the automatic opening both go through its action, whose handler makes the window
 * or finds it in wizards_ and brings it to the front.
 */
#include "app/wizardmanager.h"

#include "app/wizardbase.h"

#include <QAction>
#include <QMenu>
#include <QSettings>

WizardManager* WizardManager::me = nullptr;

WizardManager* WizardManager::createInstance(QObject* parent)
{
    if (!me)
        me = new WizardManager(parent);
    return me;
}

WizardManager::WizardManager(QObject* parent)
    : QObject(parent)
    , wizardMenu_(new QMenu(tr("Help && Wizard")))
{
}

WizardManager::~WizardManager()
{
    // The windows and the menu were made without a Qt parent, so they are deleted here.
    qDeleteAll(wizards_);
    wizards_.clear();
    delete wizardMenu_;
    if (me == this)
        me = nullptr;
}

void WizardManager::registerWizard(const QString& name, const QString& title, const WizardPages& pages)
{
    if (registeredTitles_.contains(title))
        return;
    registeredTitles_.append(title);

    QAction* action = wizardMenu_->addAction(title);
    action->setShortcut(QKeySequence());
    connect(action, &QAction::triggered, this, [this, name, title, pages] {
        WizardBase* window = wizards_.value(title);
        if (!window) {
            window = new WizardBase(name, title, pages);
            wizards_.insert(title, window);
        }
        window->show();
        window->raise();
        window->activateWindow();
    });

    // An absent setting counts as true, so a new wizard opens when it is first registered.
    if (QSettings().value(WizardBase::promptKey(name), true).toBool())
        action->trigger();
}
