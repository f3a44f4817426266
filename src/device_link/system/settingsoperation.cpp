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
        statusBar->showMessage(succeeded, kOperationStatusMs);
    } else {
        statusBar->showMessage(failed + error, kOperationStatusMs);
        zWarning().noquote() << failed + error;
    }
    button->setEnabled(true);
}
