#pragma once

// Header only, for the tests of the application library: the program as
// main starts it, met by a device on a pseudo-terminal.

#include "testenvironment.h"

#include "app/mainwindow.h"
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

#include <QApplication>
#include <QComboBox>
#include <QTest>

#include <memory>

// The services main makes before the main window (the message handler, the
// translator and colour schemes, the text views' budget, downloads, the
// threads, the log window), children of owner where they take a parent;
// then the main window. Links open nothing.
inline std::unique_ptr<MainWindow> startWholeProgram(QObject* owner)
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
    return std::make_unique<MainWindow>();
}

// The main window goes, then what main deletes after it.
inline void stopWholeProgram(std::unique_ptr<MainWindow>& window)
{
    window.reset();
    delete DataExportManager::me;
    delete ZUiColorSchemeManager::me;
    delete ZThreadManager::me;
}

// Lists the pseudo-terminal in the serial terminal, selects it and opens
// the port.
inline bool openProgramPort(const QString& path)
{
    ZSerialPort* port = ZUiSerialPortAssistant::me->serialPortHandle();
    QComboBox* names = ZUiSerialPortAssistant::me->cmbPortName();
    port->addUnlistedPort(path);
    if (!QTest::qWaitFor([&] { return names->findText(path) >= 0; }, 3000))
        return false;
    names->setCurrentIndex(names->findText(path));
    return ZUiSerialPortAssistant::me->changeStatus(true);
}
