#pragma once

#include "device_link/protocol/insidereadwriteprotocol.h"

#include <QString>

#include <functional>

class QStatusBar;
class QToolButton;

// What the settings windows of the products share about their device
// operations. GUI thread.

// The error text of a request: empty when it was answered, else "Serial
// port is not open." or "Time out.".
QString requestErrorText(InsideReadWriteProtocol::RequestResult result);

// Runs a device operation from its button, started as
// InsideReadWriteProtocol::startRequest() starts a request: the button waits
// while the operation runs; its outcome goes to the status bar, either the
// failure text directly followed by the operation's error text (also logged
// as a warning) or the success text.
void runReportedOperation(QToolButton* button, QStatusBar* statusBar, const std::function<QString()>& operation,
                          const QString& failed, const QString& succeeded);

// Shows an operation's outcome in a status bar: a success for 6000 ms, a
// failure until the next message (the user's next operation) replaces it,
// so that what the device refused cannot pass unseen.
void showOperationOutcome(QStatusBar* statusBar, const QString& text, bool failed);

constexpr int kOperationStatusMs = 6000;
