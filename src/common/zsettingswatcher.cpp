/*
 * Tests regularly whether the settings file can be written and reports changes of the outcome. The
 * timer started in the constructor leads to check(), which compares the result of a sync with
 * told_: a lasting failure is reported once, and so is the recovery. The destructor clears me, so
 * createInstance() can make a new watcher afterwards.
 */
#include "common/zsettingswatcher.h"

#include "common/zlog.h"
#include "common/zmessagemanager.h"

#include <QDir>
#include <QTimerEvent>

ZSettingsWatcher* ZSettingsWatcher::me = nullptr;

ZSettingsWatcher* ZSettingsWatcher::createInstance(QObject* parent)
{
    if (!me)
        me = new ZSettingsWatcher(parent);
    return me;
}

ZSettingsWatcher::ZSettingsWatcher(QObject* parent)
    : QObject(parent)
{
    timerId_ = startTimer(kCheckIntervalMs, Qt::CoarseTimer);
}

ZSettingsWatcher::~ZSettingsWatcher()
{
    if (me == this)
        me = nullptr;
}

bool ZSettingsWatcher::check()
{
    // A new object: its status tells about this write alone (a settings
    // object keeps the first error it met).
    QSettings probe;
    probe.sync();
    const bool written = probe.status() != QSettings::AccessError;
    if (written) {
        if (told_)
            zInfo().noquote() << "settings file" << probe.fileName() << "is written again, with the changes held";
        told_ = false;
        return true;
    }
    if (told_)
        return false;
    // Set before the box is shown: if the hook runs an event loop, the timer can call check()
    // again from inside it, and that call must return early and not open a second box.
    told_ = true;
    zWarning().noquote() << "settings file" << probe.fileName()
                         << "cannot be written: the settings changed in this run are used but not saved until it can be";
    ZMessageManager::showMessageBox(
        tr("The settings cannot be saved: %1 cannot be written (its folder is read-only or the disk is full). "
           "What you change is used until the program closes, and saved as soon as the file can be written.")
            .arg(QDir::toNativeSeparators(probe.fileName())));
    return false;
}

void ZSettingsWatcher::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == timerId_)
        check();
}
