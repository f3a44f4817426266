#pragma once

// The windows of the products that more than one test opens in turn: a
// table row each, opening the window as the user does and giving it.
#include "ModelView/View/modelviewmanager.h"
#include "ModelView/View/modelviewmanagers.h"
#include "ModelView/View/viewmanager.h"
#include "common/widgets/zmultipagewidget.h"
#include "device_link/serial/zuiserialportassistant.h"
#include "products/aoa/aoaproducthandle.h"
#include "products/aoa/aoawidgetsetting.h"
#include "products/pellaron/config/producthandle.h"
#include "products/pellaron/config/widgetahrscalibration.h"
#include "products/pellaron/config/widgetsetting.h"
#include "products/pellaron/config/zcoordinateitem.h"
#include "products/pellaron/config/zcoordinatepagefactory.h"
#include "products/pellaron/config/ziwirelessview.h"
#include "products/pellaron/displays/dopvisualization.h"
#include "products/pellaron/firmware/widgetfirmwareupdate.h"
#include "products/quenvira/producthandle.h"
#include "products/quenvira/widgetsetting.h"

#include <QAction>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

using Opener = std::function<QWidget*()>;
Q_DECLARE_METATYPE(Opener)

// The UWB settings page with a group of ten anchors, as it opens on a node
// in a positioning mode and is sized to its content after the node's reply.
inline QWidget* openSettingsPageWithAnchors()
{
    Pellaron::WidgetSetting* page = Pellaron::ProductHandle::me->widgetSetting();
    Pellaron::ZCoordinateItem* coordinates = page->coordinateItem();
    if (coordinates->pageWidget()->pages().isEmpty()) {
        coordinates->pageFactory()->setIndexAndRow(0, Pellaron::ZCoordinatePageFactory::kMaxRows);
        coordinates->pageWidget()->addNewPage(QStringLiteral("Group 0"));
    }
    page->wirelessView()->setVisible(false);
    page->actionVisible()->trigger();
    QTimer::singleShot(Pellaron::WidgetSetting::kAdjustSizeDelayMs, page, &Pellaron::WidgetSetting::fitToContent);
    return page;
}

// DOP, firmware update, IMU calibration, the angle-of-arrival and
// time-of-flight settings, the serial terminal and the layout settings.
inline void addProductWindowRows()
{
    QTest::newRow("DOP") << Opener([] {
        Pellaron::ProductHandle::me->dopAction()->trigger();
        return Pellaron::ProductHandle::me->dopWindow();
    });
    QTest::newRow("firmware update") << Opener([] {
        WidgetFirmwareUpdate::me->actionVisible()->trigger();
        return WidgetFirmwareUpdate::me;
    });
    QTest::newRow("IMU calibration") << Opener([] {
        auto* window = Pellaron::WidgetAHRSCalibration::createInstance(nullptr);
        window->actionVisible()->trigger();
        return window;
    });
    QTest::newRow("angle-of-arrival settings") << Opener([] {
        auto* window = Pellaron::AoaProductHandle::me->widgetSetting();
        window->actionVisible()->trigger();
        return window;
    });
    QTest::newRow("time-of-flight settings") << Opener([] {
        auto* window = Quenvira::ProductHandle::me->widgetSetting();
        window->actionVisible()->trigger();
        return window;
    });
    QTest::newRow("serial terminal") << Opener([] {
        ZUiSerialPortAssistant::me->actionVisible()->trigger();
        return ZUiSerialPortAssistant::me;
    });
    QTest::newRow("layout settings") << Opener([] {
        ModelViewManagers::me->settingsAction()->trigger();
        return ModelViewManagers::me->currentManager()->viewManager();
    });
}
