/*
 * Lays out one wizard page from a WizardData, with the picture and the text column sharing the
 * width two to one.
 */
#include "app/wizardpagebase.h"

#include "common/widgets/separatorlines.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

WizardPageBase::WizardPageBase(const WizardData& data, QWidget* parent)
    : QWidget(parent)
    , imageLabel_(new QLabel(this))
    , titleLabel_(new QLabel(data.title, this))
    , stepsLabel_(new QLabel(stepsText(data.steps), this))
{
    auto* layout = new QHBoxLayout(this);

    const QPixmap picture(data.image);
    // A picture that can't be loaded leaves the label empty. Otherwise the height follows the
    // width: 1800 by 1000 becomes 900 by 500.
    if (!picture.isNull())
        imageLabel_->setPixmap(picture.scaledToWidth(kImageWidth, Qt::SmoothTransformation));
    layout->addWidget(imageLabel_, 2);

    auto* column = new QVBoxLayout;
    titleLabel_->setWordWrap(true);
    QFont font = titleLabel_->font();
    font.setWeight(75);
    font.setPointSize(font.pointSize() + 2);
    titleLabel_->setFont(font);
    column->addWidget(titleLabel_);
    column->addWidget(generateHorizontalLine(this));
    stepsLabel_->setWordWrap(true);
    column->addWidget(stepsLabel_);
    column->addStretch();
    layout->addLayout(column, 1);
}

QString WizardPageBase::stepsText(const QStringList& steps)
{
    QString text;
    // The number is filled in first and the step last, so a step that itself contains %1 is kept
    // as written.
    for (int i = 0; i < steps.size(); ++i)
        text += QStringLiteral("%1:%2\n\n").arg(i + 1).arg(steps.at(i));
    return text;
}
