#pragma once

#include "app/wizarddata.h"

#include <QMap>
#include <QObject>
#include <QStringList>

class QMenu;
class WizardBase;

// The registry of the step-by-step guides. Registering a wizard adds its
// entry to the menu "Help && Wizard" and opens it at once unless the user
// asked not to be prompted ("Wizard/<name>" false). Each wizard window is made
// on its first opening and owned by the manager. GUI thread only.
class WizardManager : public QObject
{
    Q_OBJECT
public:
    static WizardManager* me;

    // Makes the manager with its empty menu on the first call; later calls
    // return it.
    static WizardManager* createInstance(QObject* parent = nullptr);
    ~WizardManager() override;

    // A title registered before is left as it is, whatever name and pages
    // come with it.
    void registerWizard(const QString& name, const QString& title, const WizardPages& pages);

    QMenu* menu() const { return wizardMenu_; }
    QStringList registeredTitles() const { return registeredTitles_; }
    // The window of a title, null until it was first opened.
    WizardBase* wizard(const QString& title) const { return wizards_.value(title); }

private:
    explicit WizardManager(QObject* parent);

    QStringList registeredTitles_;
    QMenu* wizardMenu_;
    QMap<QString, WizardBase*> wizards_;
};
