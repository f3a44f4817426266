/*
 * Stacks buttons and other widgets from the top down, with a stretching filler kept last in the
 * layout. Buttons are also held in a list, so that a later change of style reaches them; widgets
 * given to addWidget are not. The style also decides whether a button's text serves as its tool
 * tip.
 */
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
    applyStyle(button);
    button->setAutoRaise(true);
    // Inserting at the filler's index puts the button below the earlier ones and above the filler.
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
        applyStyle(button);
}

void ZVToolBarWidget::applyStyle(QToolButton* button)
{
    button->setToolButtonStyle(style_);
    const bool textTip = textTips_.contains(button);
    if (style_ == Qt::ToolButtonIconOnly && !textTip && button->toolTip().isEmpty()) {
        // Noted in textTips_, so that leaving the icon-only style clears just these tips and keeps
        // a button's own.
        button->setToolTip(button->text());
        textTips_.append(button);
    } else if (style_ != Qt::ToolButtonIconOnly && textTip) {
        button->setToolTip(QString());
        textTips_.removeOne(button);
    }
}
