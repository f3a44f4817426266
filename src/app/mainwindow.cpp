#include "app/mainwindow.h"

#include "app/softwareinfo.h"
#include "common/zwidgetlogger.h"

#include <QLabel>
#include <QVBoxLayout>

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(SoftwareInfo::name());
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    auto* placeholder = new QLabel(tr("No device connected."), central);
    placeholder->setAlignment(Qt::AlignCenter);
    layout->addWidget(placeholder, 1);
    // The log strip sits below the central area.
    if (ZWidgetLogger::me)
        layout->addWidget(ZWidgetLogger::me);
    setCentralWidget(central);
    resize(1024, 700);
}

MainWindow::~MainWindow() = default;
