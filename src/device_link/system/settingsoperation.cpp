#include "device_link/system/settingsoperation.h"

#include "common/zlog.h"

#include <QCoreApplication>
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
    button->setEnabled(false);
    const QString error = operation();
    if (error.isEmpty()) {
        showOperationOutcome(statusBar, succeeded, false);
    } else {
        showOperationOutcome(statusBar, failed + error, true);
        zWarning().noquote() << failed + error;
    }
    button->setEnabled(true);
}

void showOperationOutcome(QStatusBar* statusBar, const QString& text, bool failed)
{
    statusBar->showMessage(text, failed ? 0 : kOperationStatusMs);
}
