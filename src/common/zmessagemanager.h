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

    // Calls the hook when it is set; without one (no main window yet, or a
    // program without it) the text becomes a warning, respectively an info
    // line, in the log.
    static void showMessageBox(const QString& text);
    static void showStatus(const QString& text);
};
