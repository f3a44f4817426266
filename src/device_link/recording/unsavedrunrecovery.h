#pragma once

#include "device_link/recording/journalfile.h"

#include <QCoreApplication>
#include <QStringList>

// Saves the recordings and exports that a crash or a kill of an earlier
// process left unsaved (UnsavedRun::abandoned) into their folders. It touches
// no widget, so it may run in a worker thread; what the user is to be told
// comes back as texts, one for each run saved or left where it is.
class UnsavedRunRecovery
{
    Q_DECLARE_TR_FUNCTIONS(WidgetDataPlayerBar)
public:
    // Saves every abandoned run, oldest first. progress tells how far the
    // save of the current run has come.
    static QStringList recoverAll(const JournalFile::Progress& progress = {});
};
