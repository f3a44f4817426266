/*
 * Routes texts for the user to one of two hooks, and to the log while the hook is unset. A fault
 * shown by key passes a mutex-guarded set first, then reaches the box through a queued call on the
 * application object. The unattended flag is only stored and reported here; acting on it is left
 * to the callers that ask.
 */
#include "common/zmessagemanager.h"

#include "common/zlog.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QWidget>

#include <atomic>

namespace {

std::atomic<bool> unattended {false};

QMutex shownMutex;
QSet<QString> shownKeys; // guarded by shownMutex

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

// The key is recorded before the box is queued, so two threads that meet the same fault together
// still produce one box. The lock ends before any hook runs: shownMutex is not recursive, and a
// hook that came back here would otherwise block on it.
bool ZMessageManager::showMessageBoxOnce(const QString& key, const QString& text)
{
    {
        QMutexLocker locker(&shownMutex);
        if (shownKeys.contains(key))
            return false;
        shownKeys.insert(key);
    }
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [text] { showMessageBox(text); }, Qt::QueuedConnection);
    else
        showMessageBox(text);
    return true;
}

void ZMessageManager::forgetShown(const QString& key)
{
    QMutexLocker locker(&shownMutex);
    shownKeys.remove(key);
}

void ZMessageManager::showStatus(const QString& text)
{
    if (showOnStatusBar_)
        showOnStatusBar_(text);
    else
        zInfo().noquote() << text;
}

// A minimized window counts as not shown. mainWindow_ is a QPointer, so it reads as null once the
// window is destroyed.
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
