/*
 * Turns the serial port's open and close reports into the held flag and lost(), and lets a replay,
 * when the player bar exists, lift the hold or mask a close.
 */
#include "products/pellaron/displays/linklosswatch.h"

#include "device_link/recording/widgetdataplayerbar.h"

#include <QAction>

namespace Pellaron {

namespace {
bool isReplaying()
{
    return WidgetDataPlayerBar::me && WidgetDataPlayerBar::me->actionReplay()->isChecked();
}
} // namespace

LinkLossWatch::LinkLossWatch(QObject* parent)
    : QObject(parent)
{
    if (WidgetDataPlayerBar::me)
        connect(WidgetDataPlayerBar::me, &WidgetDataPlayerBar::replayStatusChanged, this, [this](bool replaying) {
            if (replaying)
                held_ = false;
        });
}

void LinkLossWatch::handleConnectionStatusChanged(bool isOpen)
{
    if (isOpen) {
        held_ = false;
        return;
    }
    if (isReplaying())
        return;
    // Set before the signal, so a slot that asks isHeld() already gets true.
    held_ = true;
    emit lost();
}

} // namespace Pellaron
