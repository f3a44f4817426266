#pragma once

#include "ModelView/View/Window/windowiteminterface.h"

#include <QHBoxLayout>

// The root node of the window tree: the window view's own layout, a row of
// its top-level windows and splitters.
class RootLayout : public QHBoxLayout, public WindowItemInterface
{
    Q_OBJECT
public:
    explicit RootLayout(QWidget* parent = nullptr);

    // Appends the widget at the end of the row, whatever the index, and
    // shows it.
    void insertItem(WindowItemInterface* item, int index) override;
    // Hides the widget, takes it out of the row and leaves it without parent.
    void removeItem(WindowItemInterface* item) override;
};
