/*
 * Builds a window that shows one page of a wizard at a time. The constructor turns each WizardData
 * into a page of the stack, and the two buttons move the stack's index; the currentChanged signal
 * that follows has updateButtons() switch them on or off. The check box stores its inverse under
 * promptKey(), which WizardManager reads when it registers a wizard.
 */
#include "app/wizardbase.h"

#include "app/wizardpagebase.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QVBoxLayout>

WizardBase::WizardBase(const QString& name, const QString& title, const WizardPages& pages, QWidget* parent)
    : QWidget(parent)
    , name_(name)
    , pages_(new QStackedWidget(this))
    , notPrompt_(new QCheckBox(tr("Not prompt(can be opened again from menu-wizard)"), this))
    , back_(new QPushButton(tr("Go Back"), this))
    , next_(new QPushButton(tr("Go Next"), this))
{
    setWindowFlag(Qt::Window);
    setWindowTitle(title);

    auto* layout = new QVBoxLayout(this);
    for (const WizardData& page : pages)
        pages_->addWidget(new WizardPageBase(page, pages_));
    layout->addWidget(pages_);

    auto* row = new QHBoxLayout;
    row->addWidget(notPrompt_);
    row->addStretch();
    row->addWidget(back_);
    row->addWidget(next_);
    layout->addLayout(row);

    notPrompt_->setChecked(!QSettings().value(promptKey(name_), true).toBool());
    connect(notPrompt_, &QCheckBox::clicked, this,
            [this](bool checked) { QSettings().setValue(promptKey(name_), !checked); });
    connect(back_, &QPushButton::clicked, this, [this] { pages_->setCurrentIndex(pages_->currentIndex() - 1); });
    connect(next_, &QPushButton::clicked, this, [this] { pages_->setCurrentIndex(pages_->currentIndex() + 1); });
    connect(pages_, &QStackedWidget::currentChanged, this, &WizardBase::updateButtons);
    // The pages were added before the connection was made, so the first button state is set by
    // hand.
    updateButtons();
}

QString WizardBase::promptKey(const QString& name)
{
    return QStringLiteral("Wizard/") + name;
}

void WizardBase::updateButtons()
{
    const int index = pages_->currentIndex();
    // With three pages, index 2 is not below 2 and Go Next goes off. Without pages the index is -1
    // and both buttons are off.
    next_->setEnabled(index < pages_->count() - 1);
    back_->setEnabled(index > 0);
}
