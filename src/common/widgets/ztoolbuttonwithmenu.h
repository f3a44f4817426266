#pragma once

#include <QToolButton>

#include <functional>

class QMenu;

// A tool button captioned with its menu's title; a left click runs the
// stored callable and then shows the menu.
class ZToolButtonWithMenu : public QToolButton
{
    Q_OBJECT
public:
    ZToolButtonWithMenu(QMenu* menu, QWidget* parent, std::function<void()> beforeShow);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> beforeShow_;
};
