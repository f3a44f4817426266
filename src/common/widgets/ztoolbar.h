#pragma once

#include <QToolBar>

// The tool bar class of the program's top-level windows.
class ZToolBar : public QToolBar
{
    Q_OBJECT
public:
    using QToolBar::QToolBar;
};
