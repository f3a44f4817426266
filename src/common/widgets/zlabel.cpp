/*
 * Puts a name label and a value label in one row; widths are counted in characters of the font the
 * value label has at the call.
 */
#include "common/widgets/zlabel.h"

#include "common/widgets/zfont.h"

#include <QHBoxLayout>
#include <QLabel>

ZLabel::ZLabel(QWidget* parent)
    : QWidget(parent)
    , name_(new QLabel(this))
    , value_(new QLabel(this))
{
    name_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    layout->addWidget(name_);
    layout->addWidget(value_);
}

ZLabel::ZLabel(const QString& name, QWidget* parent, int count)
    : ZLabel(parent)
{
    name_->setText(name);
    value_->setFont(monospaceFont());
    // Measured after the font is set, as the width depends on it; 0 or less leaves the width free.
    if (count > 0)
        value_->setFixedWidth(fontWidth(value_->font(), count));
}

void ZLabel::setText(const QString& text)
{
    if (value_->text() != text)
        value_->setText(text);
}

void ZLabel::setFixedCharacterCount(int count)
{
    // The name and the 3 pixel gap take their room out of this width too.
    setFixedWidth(fontWidth(value_->font(), count));
}

void ZLabel::setNameContentClose(bool close)
{
    name_->setAlignment(close ? Qt::Alignment(Qt::AlignRight) : (Qt::AlignLeft | Qt::AlignVCenter));
}
