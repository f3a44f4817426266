#pragma once

// Steps on the UWB settings page of the whole program (see programrig.h).

#include "products/pellaron/config/producthandle.h"
#include "products/pellaron/config/widgetsetting.h"
#include "scriptabledevice.h"

#include <QObject>
#include <QStatusBar>
#include <QTest>

// The settings page shown, once the read its show queues has ended and its
// answer is in (a busy machine may make it late), the device quiet; null
// when not.
inline Pellaron::WidgetSetting* showSettingsPage(ScriptableDevice& device)
{
    Pellaron::WidgetSetting* page = Pellaron::ProductHandle::me->widgetSetting();
    bool readEnded = false;
    const QMetaObject::Connection told =
        QObject::connect(page->statusBar(), &QStatusBar::messageChanged, [&readEnded](const QString& text) {
            readEnded = readEnded || text.startsWith("Read parameter");
        });
    page->show();
    const bool read =
        QTest::qWaitForWindowExposed(page) && QTest::qWaitFor([&readEnded] { return readEnded; }, 60000);
    QObject::disconnect(told);
    return read && device.waitQuiet() ? page : nullptr;
}
