#pragma once

#include "app/wizarddata.h"

#include <QWidget>

class QCheckBox;
class QPushButton;
class QStackedWidget;

// A wizard window: its pages one at a time, paged with "Go Back" and "Go
// Next", and a check box with which the user stops it from opening by itself.
class WizardBase : public QWidget
{
    Q_OBJECT
public:
    WizardBase(const QString& name, const QString& title, const WizardPages& pages, QWidget* parent = nullptr);

    QStackedWidget* pages() const { return pages_; }
    QCheckBox* notPromptBox() const { return notPrompt_; }
    QPushButton* backButton() const { return back_; }
    QPushButton* nextButton() const { return next_; }

    // "Wizard/<name>": true while the wizard opens by itself when registered.
    static QString promptKey(const QString& name);

private:
    void updateButtons();

    QString name_;
    QStackedWidget* pages_;
    QCheckBox* notPrompt_;
    QPushButton* back_;
    QPushButton* next_;
};
