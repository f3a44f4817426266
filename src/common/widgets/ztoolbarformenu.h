#pragma once

#include <QToolBar>

#include <functional>

class QMenu;
class ZToolButtonWithMenu;

// A text-only tool bar of menu buttons.
class ZToolBarForMenu : public QToolBar
{
    Q_OBJECT
public:
    explicit ZToolBarForMenu(QWidget* parent = nullptr);

    ZToolButtonWithMenu* addMenu(QMenu* menu, std::function<void()> beforeShow);
};
