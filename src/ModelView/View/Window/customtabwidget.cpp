/*
 * Keeps a tab bar and a page stack in parallel, so that one index means the same tab and page in
 * both. The bar leads: its change of current tab switches the stack, and the methods that alter
 * the tabs set the stack again afterwards. Lookups by page go through the stack and use the index
 * found there on the bar.
 */
#include "ModelView/View/Window/customtabwidget.h"

#include "common/widgets/ztabbar.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

CustomTabWidget::CustomTabWidget(QWidget* parent)
    : QWidget(parent)
    , tabBar_(new ZTabBar(this))
    , stack_(new QStackedWidget(this))
    , cornerLayout_(new QHBoxLayout())
{
    // A narrow window shortens the tab texts before it scrolls the tabs; each
    // tab names its container in full in its tool tip.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    cornerLayout_->setContentsMargins(0, 0, 0, 0);
    row->addWidget(tabBar_);
    row->addStretch(1);
    row->addLayout(cornerLayout_);
    layout->addLayout(row);
    layout->addWidget(stack_, 1);

    connect(tabBar_, &QTabBar::currentChanged, stack_, &QStackedWidget::setCurrentIndex);
    connect(tabBar_, &QTabBar::tabBarClicked, this, [this](int index) {
        // A click on the bar beside the tabs comes with index -1 and is not reported.
        if (index >= 0)
            emit activated(tabBar_->tabText(index));
    });
}

void CustomTabWidget::insertTab(QWidget* page, const QString& text, int index)
{
    insertTab(page, QIcon(), text, index);
}

void CustomTabWidget::insertTab(QWidget* page, const QIcon& icon, const QString& text, int index)
{
    if (!page)
        return;
    // With three pages, both -1 and 7 become 3, so the bar and the stack insert at the same place.
    if (index < 0 || index > stack_->count())
        index = stack_->count();
    // The page first: the tab bar's change of current tab then finds it.
    stack_->insertWidget(index, page);
    tabBar_->insertTab(index, icon, text);
    tabBar_->setTabToolTip(index, text);
    stack_->setCurrentIndex(tabBar_->currentIndex());
}

void CustomTabWidget::removeTab(QWidget* page)
{
    const int index = stack_->indexOf(page);
    if (index < 0)
        return;
    // While the bar removes its tab, the stack still holds the page, so an index the bar reports
    // now counts the old pages. Setting the stack again after both removals corrects this.
    tabBar_->removeTab(index);
    // The page stays a child of the stack and is deleted with it unless it gets another parent.
    stack_->removeWidget(page);
    // The stack follows the tab the bar chose after the removal.
    if (tabBar_->currentIndex() >= 0)
        stack_->setCurrentIndex(tabBar_->currentIndex());
}

void CustomTabWidget::setCurrentWidget(QWidget* page)
{
    const int index = stack_->indexOf(page);
    if (index >= 0)
        tabBar_->setCurrentIndex(index);
}

void CustomTabWidget::setIcon(QWidget* page, const QIcon& icon)
{
    const int index = stack_->indexOf(page);
    if (index >= 0)
        tabBar_->setTabIcon(index, icon);
}

int CustomTabWidget::count() const
{
    return stack_->count();
}

int CustomTabWidget::indexOf(QWidget* page) const
{
    return stack_->indexOf(page);
}

QWidget* CustomTabWidget::widget(int index) const
{
    return stack_->widget(index);
}

QWidget* CustomTabWidget::currentWidget() const
{
    return stack_->currentWidget();
}
