#pragma once

#include "device_link/serial/widgetsinglesend.h"

namespace CustomizeProtocol {

// One saved send snapshot of a protocol: its name (also the name of its
// settings group), the text to send, whether that text is hex digits, the
// timed-send period in ms and whether its panel shows the details.
using SnapshotData = ::WidgetSingleSend::Data;

} // namespace CustomizeProtocol
