#pragma once

#include "common/ztimermanager.h"

class ZSerialPort;

// The time limit of a wait for a device's reply is the device's time: it
// counts from the moment the request left the port, and a reply that reached
// the program within it counts, however long the program itself then takes
// to read, frame and decode it. On a busy machine (the waiting thread, the
// frame extraction or the frame processing kept from running a while) such
// a reply is late, not lost.
//
// install(port) makes this the timer manager's overdue hook: when the limit
// of a wait for a signal has run out in the port's thread while the port is
// open,
//   1. a request still held in the port's write buffer leaves first, and
//      the whole limit runs again from then;
//   2. the thread serves what it has pending (the port's notices, a device
//      answering from the same thread), reading every byte that has come;
//   3. the frame pipeline examines and decodes every byte read by then;
// and the wait counts as answered when its signal came meanwhile. The
// catching up ends, a time-out, after kMaxCatchUpMs at most.
class ZReplyWindow
{
public:
    static constexpr int kMaxCatchUpMs = 3000;
    // Turns of the event loop served at most in step 2 while bytes keep
    // coming (a device that streams).
    static constexpr int kServingTurns = 4;

    // Makes the catching up of the port the timer manager's overdue hook.
    static void install(ZSerialPort* port);

    // Steps 1 to 3 for a wait of ms on awaited that ran out; whether the
    // awaited signal came meanwhile. The waits it makes itself end as they
    // are.
    static bool catchUp(ZSerialPort* port, int ms, const ZTimerManager::SignalConnector& awaited);
};
