#pragma once

class QWidget;

// What the wireless-setting view needs of the firmware update window
// (WidgetFirmwareUpdate): its Update button switched between the update over
// the cable and the update over the air, the window itself to bring to the
// front, and an update over the air ended when the node on the cable leaves
// the wireless-setting mode, and whether an update runs. The window
// installs itself in me when it is made and clears it before it goes; while
// there is none the view's "Wireless Firmware Update" switches nothing. GUI
// thread only.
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
    // The node on the cable is about to leave the wireless-setting mode, and
    // with it nothing relays to the network any more: an update over the
    // air under way (its transfer, or the wait and search for the nodes
    // after it) ends now, told as cut short. While the program closes, the
    // close is what ends it, told as such. Nothing happens otherwise.
    virtual void endUpdateOverTheAir() = 0;
    // Whether an update runs now: the settings page sends the node nothing
    // of its own meanwhile.
    virtual bool isUpdating() const { return false; }
};
