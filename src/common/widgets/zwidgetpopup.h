#pragma once

#include <QWidget>

// A widget shown as a pop-up window.
class ZWidgetPopup : public QWidget
{
    Q_OBJECT
public:
    explicit ZWidgetPopup(QWidget* parent = nullptr);
};
