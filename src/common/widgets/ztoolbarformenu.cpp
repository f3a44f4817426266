/*
 * Lets callers build a bar from menus: addMenu wraps one in a button that is the bar's child and
 * returns it.
 */
#include "common/widgets/ztoolbarformenu.h"

#include "common/widgets/ztoolbuttonwithmenu.h"

ZToolBarForMenu::ZToolBarForMenu(QWidget* parent)
    : QToolBar(parent)
{
    setToolButtonStyle(Qt::ToolButtonTextOnly);
}

ZToolButtonWithMenu* ZToolBarForMenu::addMenu(QMenu* menu, std::function<void()> beforeShow)
{
    auto* button = new ZToolButtonWithMenu(menu, this, std::move(beforeShow));
    addWidget(button);
    return button;
}
