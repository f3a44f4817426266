#include "common/widgets/zvtoolbarwidget.h"

#include <QToolButton>
#include <QVBoxLayout>

ZVToolBarWidget::ZVToolBarWidget(QWidget* parent)
    : QWidget(parent)
    , layout_(new QVBoxLayout(this))
    , filler_(new QWidget(this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    filler_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    layout_->addWidget(filler_, 1);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

void ZVToolBarWidget::addToolButton(QToolButton* button)
{
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    button->setToolButtonStyle(style_);
    button->setAutoRaise(true);
    layout_->insertWidget(layout_->indexOf(filler_), button);
    buttons_.append(button);
}

QToolButton* ZVToolBarWidget::addToolButton(const QIcon& icon, const QString& text)
{
    auto* button = new QToolButton(this);
    button->setIcon(icon);
    button->setText(text);
    addToolButton(button);
    return button;
}

void ZVToolBarWidget::addWidget(QWidget* widget)
{
    widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    layout_->insertWidget(layout_->indexOf(filler_), widget);
}

void ZVToolBarWidget::setToolButtonStyle(Qt::ToolButtonStyle style)
{
    style_ = style;
    for (QToolButton* button : qAsConst(buttons_))
        button->setToolButtonStyle(style);
}
