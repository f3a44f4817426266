#pragma once

#include "ModelView/View/Window/splitablewindow.h"
#include "ModelView/View/Window/windowiteminterface.h"

// A window node of the window tree. Windows hold containers, never other
// nodes: inserting and removing nodes does nothing.
class WindowWidget : public SplitableWindow, public WindowItemInterface
{
    Q_OBJECT
public:
    using SplitableWindow::SplitableWindow;

    void insertItem(WindowItemInterface* item, int index) override;
    void removeItem(WindowItemInterface* item) override;
};
