/*
 * Gives the settings windows one way to run a device operation and report it. An operation returns
 * an error text, for example from requestErrorText(), and runReportedOperation() takes an empty
 * one as success.
 */
#include "device_link/system/settingsoperation.h"

#include "common/zlog.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStatusBar>
#include <QToolButton>

QString requestErrorText(InsideReadWriteProtocol::RequestResult result)
{
    switch (result) {
    case InsideReadWriteProtocol::RequestResult::kNotSent:
        return QCoreApplication::translate("SettingsOperation", "Serial port is not open.");
    case InsideReadWriteProtocol::RequestResult::kTimedOut:
        return QCoreApplication::translate("SettingsOperation", "Time out.");
    case InsideReadWriteProtocol::RequestResult::kAnswered:
        break;
    }
    return QString();
}

void runReportedOperation(QToolButton* button, QStatusBar* statusBar, const std::function<QString()>& operation,
                          const QString& failed, const QString& succeeded)
{
    // Disabled before the request is started, so a second click cannot queue the same operation
    // again.
    button->setEnabled(false);
    // Clicked while a reply's protocol switch delivers events in its course,
    // the operation starts once that reply is handled.
    QPointer<QStatusBar> bar(statusBar);
    InsideReadWriteProtocol::startRequest(button, [button, bar, operation, failed, succeeded] {
        const QString error = operation();
        // The status bar may be gone by the time the operation returns; a failure is still logged
        // then.
        if (bar) {
            if (error.isEmpty())
                showOperationOutcome(bar, succeeded, false);
            else
                showOperationOutcome(bar, failed + error, true);
        }
        if (!error.isEmpty())
            zWarning().noquote() << failed + error;
        button->setEnabled(true);
    });
}

void showOperationOutcome(QStatusBar* statusBar, const QString& text, bool failed)
{
    // A timeout of 0 makes showMessage() keep the text until it is replaced or cleared.
    statusBar->showMessage(text, failed ? 0 : kOperationStatusMs);
}
