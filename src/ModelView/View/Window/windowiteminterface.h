#pragma once

// The common operations of the objects that show the nodes of the window
// tree: the root's layout, the splitters and the windows. The item argument
// is always a splitter or a window; its widget is reached by a dynamic cast
// to QWidget.
class WindowItemInterface
{
public:
    virtual ~WindowItemInterface();
    // Places the item's widget inside this node at index.
    virtual void insertItem(WindowItemInterface* item, int index) = 0;
    // Takes the item's widget out of this node.
    virtual void removeItem(WindowItemInterface* item) = 0;
};
