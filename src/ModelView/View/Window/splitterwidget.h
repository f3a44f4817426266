#pragma once

#include "ModelView/View/Window/windowiteminterface.h"

#include <QSplitter>

// A splitter node of the window tree: its children side by side
// (Qt::Horizontal) or one above the other (Qt::Vertical). Children are
// resized when the handle is released.
class SplitterWidget : public QSplitter, public WindowItemInterface
{
    Q_OBJECT
public:
    explicit SplitterWidget(Qt::Orientation orientation, QWidget* parent = nullptr);

    // Inserts the widget at index (an index outside the splitter appends)
    // and shows it.
    void insertItem(WindowItemInterface* item, int index) override;
    // Hides the widget and leaves it without parent, which takes it out.
    void removeItem(WindowItemInterface* item) override;
};
