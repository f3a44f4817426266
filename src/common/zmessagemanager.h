#pragma once

#include <QPointer>
#include <QString>

#include <functional>

class QWidget;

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

    // Shows a fault in a warning box once: later calls with the same key
    // show nothing until forgetShown(key) (the fault has gone). The box comes
    // from the event loop of the program, never from within the caller, so
    // that the code that meets the fault (a write, a log line) goes on
    // undisturbed. False when the key was shown already. Any thread.
    static bool showMessageBoxOnce(const QString& key, const QString& text);
    static void forgetShown(const QString& key);

    // Nobody is there to answer: the program closes on a signal or the
    // desktop session ends. The main window's message boxes become warnings
    // in the log, and code that would ask a question takes the answer that
    // loses nothing.
    static void setUnattended(bool unattended);
    static bool isUnattended();

    // The window over which dialogs are centred when the widget that asks
    // for one is not shown (the main window registers itself).
    static QPointer<QWidget> mainWindow_;
    // The parent for a dialog that the widget asks for: the widget when its
    // window is shown, else the main window when that is shown, else none
    // (the dialog is then centred on the screen). A dialog never sits over a
    // hidden window, which the user cannot see.
    static QWidget* dialogParent(QWidget* widget);
};
