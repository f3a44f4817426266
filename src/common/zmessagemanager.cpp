#include "common/zmessagemanager.h"

#include "common/zlog.h"

ZMessageManager::Hook ZMessageManager::showOnMessageBox_;
ZMessageManager::Hook ZMessageManager::showOnStatusBar_;

void ZMessageManager::showMessageBox(const QString& text)
{
    if (showOnMessageBox_)
        showOnMessageBox_(text);
    else
        zWarning().noquote() << text;
}

void ZMessageManager::showStatus(const QString& text)
{
    if (showOnStatusBar_)
        showOnStatusBar_(text);
    else
        zInfo().noquote() << text;
}
