#pragma once

class QWidget;

// What the wireless-setting view needs of the firmware update window
// (WidgetFirmwareUpdate): its Update button switched between the update over
// the cable and the update over the air, and the window itself to bring to
// the front. The window installs itself in me when it is made and clears it
// before it goes; while there is none the view's "Wireless Firmware Update"
// switches nothing. GUI thread only.
class ZIFirmwareUpdateWindow
{
public:
    static ZIFirmwareUpdateWindow* me;

    ZIFirmwareUpdateWindow() = default;
    virtual ~ZIFirmwareUpdateWindow();

    ZIFirmwareUpdateWindow(const ZIFirmwareUpdateWindow&) = delete;
    ZIFirmwareUpdateWindow& operator=(const ZIFirmwareUpdateWindow&) = delete;

    virtual void setWirelessUpdateEnabled(bool enabled) = 0;
    virtual QWidget* firmwareWindow() = 0;
};
