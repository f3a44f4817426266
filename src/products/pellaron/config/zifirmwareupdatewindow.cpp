/*
 * Defines the shared window pointer, which only the registered window's destructor clears.
 */
#include "products/pellaron/config/zifirmwareupdatewindow.h"

ZIFirmwareUpdateWindow* ZIFirmwareUpdateWindow::me = nullptr;

ZIFirmwareUpdateWindow::~ZIFirmwareUpdateWindow()
{
    if (me == this)
        me = nullptr;
}
