#pragma once

#include <QWidget>

// A plain widget with a meta-object of its own.
class ZToolButton : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
};
