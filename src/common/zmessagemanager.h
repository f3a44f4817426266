#pragma once

#include <QString>

#include <functional>

// The program-wide channel for messages meant for the user. The main window
// fills both hooks; they may be called from any thread.
class ZMessageManager
{
public:
    using Hook = std::function<void(const QString&)>;

    // A warning box over the main window.
    static Hook showOnMessageBox_;
    // A quiet report: one Info line in the log (and so in the log window).
    static Hook showOnStatusBar_;
};
