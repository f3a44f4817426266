#include "common/zmessagemanager.h"

#include "common/zlog.h"

#include <QWidget>

#include <atomic>

namespace {

std::atomic<bool> unattended {false};

} // namespace

ZMessageManager::Hook ZMessageManager::showOnMessageBox_;
ZMessageManager::Hook ZMessageManager::showOnStatusBar_;
QPointer<QWidget> ZMessageManager::mainWindow_;

void ZMessageManager::setUnattended(bool on)
{
    unattended = on;
}

bool ZMessageManager::isUnattended()
{
    return unattended;
}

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

QWidget* ZMessageManager::dialogParent(QWidget* widget)
{
    const auto shown = [](const QWidget* candidate) {
        return candidate && candidate->window()->isVisible() && !candidate->window()->isMinimized();
    };
    if (shown(widget))
        return widget;
    if (shown(mainWindow_))
        return mainWindow_;
    return nullptr;
}
