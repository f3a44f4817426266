#pragma once

#include "ModelView/Model/Resource/datawidgetbasefactory.h"
#include "ModelView/View/Resource/datawidgetbase.h"

namespace Pellaron {

// The factory a UWB decoder hands to the model with its Data resource
// "data": it makes the window (Window::createWindow(item, parent), the window
// with its default tile size), hidden; the data view shows it where it
// belongs. No state.
template <typename Window>
class FrameWindowFactory : public DataWidgetBaseFactory
{
public:
    DataWidgetBase* createWidget(DataResourceItem* item, QWidget* parent) override
    {
        DataWidgetBase* window = Window::createWindow(item, parent);
        window->setVisible(false);
        return window;
    }
};

} // namespace Pellaron
