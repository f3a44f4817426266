#pragma once

namespace Pellaron {

// The state of a remote node as its tile shows it (and of a calibration
// sensor panel); stored as an int.
enum NodeStatus : int {
    kNodeStatusIdle = 0,   // grey: nothing done on the node yet
    kNodeStatusNormal = 1, // green: the last operation succeeded
    kNodeStatusError = 2,  // red: the last operation failed or timed out
    kNodeStatusBusy = 3,   // yellow: an operation is under way
};

} // namespace Pellaron
