#pragma once

// The whole program around its main window, for tests that meet a device end
// to end: the services made in main()'s order, the main window, and the
// serial port opened on a device's pseudo-terminal. Links are not opened in
// a browser.

#include "testenvironment.h"

#include "app/mainwindow.h"
#include "app/productsmanager.h"
#include "common/widgets/ztoolbar.h"
#include "common/widgets/plaintexteditwithfilemanager.h"
#include "common/zcolorschememanager.h"
#include "common/zdownloadmanager.h"
#include "common/zmessagehandler.h"
#include "common/zpathlocal.h"
#include "common/zthreadmanager.h"
#include "common/ztranslatormanager.h"
#include "common/zuicolorschememanager.h"
#include "common/zwidgetlogger.h"
#include "device_link/export/dataexportmanager.h"
#include "device_link/serial/zserialport.h"
#include "device_link/serial/zuiserialportassistant.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QTest>

#include <memory>

class ProgramRig
{
public:
    // The services live as children of owner where main() keeps them.
    explicit ProgramRig(QObject* owner)
    {
        QApplication::setQuitOnLastWindowClosed(false);
        ZPathLocal::init();
        installMessageHandle();
        setUrlOpener([](const QString&) { return true; });
        ZTranslatorManager::createInstance(owner);
        ZColorSchemeManager::createInstance(ZPathLocal::kColorScheme, owner)->applyColorScheme(QString());
        PlainTextEditWithFileManager::createInstance(owner);
        ZDownloadManager::createInstance(owner);
        ZThreadManager::createInstance(nullptr);
        ZWidgetLogger::createInstance(TestEnvironment::instance()->root() + "/log");
        window_ = std::make_unique<MainWindow>();
    }

    ~ProgramRig()
    {
        window_.reset();
        delete DataExportManager::me;
        delete ZUiColorSchemeManager::me;
        delete ZThreadManager::me;
    }

    ProgramRig(const ProgramRig&) = delete;
    ProgramRig& operator=(const ProgramRig&) = delete;

    MainWindow* window() const { return window_.get(); }

    // Lists the pseudo-terminal, selects it and opens the port.
    static bool openPort(const QString& path)
    {
        ZSerialPort* port = ZUiSerialPortAssistant::me->serialPortHandle();
        QComboBox* names = ZUiSerialPortAssistant::me->cmbPortName();
        port->addUnlistedPort(path);
        if (!QTest::qWaitFor([&] { return names->findText(path) >= 0; }, 3000))
            return false;
        names->setCurrentIndex(names->findText(path));
        return ZUiSerialPortAssistant::me->changeStatus(true);
    }

    // The actions the product tool bar shows now, in their order.
    static QList<QAction*> visibleProductTools()
    {
        QList<QAction*> visible;
        for (QAction* action : ProductsManager::me->toolBar()->actions()) {
            if (action->isVisible())
                visible << action;
        }
        return visible;
    }

private:
    std::unique_ptr<MainWindow> window_;
};
