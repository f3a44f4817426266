#pragma once

#include <QMainWindow>

// The composition root of the program. For now it only carries the title and
// the central area; menus, tool bars, the model/view area, the serial link and
// the product registry plug in here.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;
};
