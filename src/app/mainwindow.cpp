#include "app/mainwindow.h"

#include "app/softwareinfo.h"

#include <QLabel>

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(SoftwareInfo::name());
    auto* placeholder = new QLabel(tr("No device connected."), this);
    placeholder->setAlignment(Qt::AlignCenter);
    setCentralWidget(placeholder);
    resize(1024, 700);
}

MainWindow::~MainWindow() = default;
