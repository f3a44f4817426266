#pragma once

#include <functional>

class ProductHandleBase;

namespace Pellaron {

// Gives every UWB decoder its window, through FrameWindows: the factories of
// the Data resource "data" of node frames 1 to 3, the anchor frame and the
// tag frame, and the window items of node frame 0 ("Data Transmission") and
// the error frame ("Error Info"). uwbProductHandle tells the two windows of
// their own where the UWB product handle is (null while there is none); their
// show actions then follow it. Call once at start, before any decoder is
// made.
void installFrameWindows(const std::function<ProductHandleBase*()>& uwbProductHandle);

// Takes every maker of installFrameWindows out again.
void uninstallFrameWindows();

} // namespace Pellaron
