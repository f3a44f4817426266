/*
 * Builds a small lamp out of two icon labels stacked as pages. setActivated() stores the flag and
 * flips the page together, so the two agree.
 */
#include "common/widgets/widgetindicator.h"

#include "common/ziconsmanager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>

namespace {
QLabel* lamp(EIconOriginal::EIconOriginal id, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Without an icon manager the label stays blank, but it still takes up its page.
    if (ZIconsManager::me)
        label->setPixmap(ZIconsManager::me->icon(id).pixmap(25, 25, QIcon::Normal, QIcon::Off));
    return label;
}
} // namespace

WidgetIndicator::WidgetIndicator(QWidget* parent)
    : QWidget(parent)
    , pages_(new QStackedWidget(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pages_);
    // The order counts: setActivated() picks page 0 for grey and page 1 for red.
    pages_->addWidget(lamp(EIconOriginal::kLightGray, pages_));
    pages_->addWidget(lamp(EIconOriginal::kLightRed, pages_));
    pages_->setCurrentIndex(0);
}

void WidgetIndicator::setActivated(bool activated)
{
    activated_ = activated;
    pages_->setCurrentIndex(activated ? 1 : 0);
}
