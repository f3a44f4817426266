#pragma once

#include "device_link/recording/journalfile.h"

#include <QCoreApplication>
#include <QStringList>

// Saves the recordings and exports that a crash or a kill of an earlier
// process left unsaved (UnsavedRun::abandoned) into their folders. It touches
// no widget, so it may run in a worker thread; what the user is to be told
// comes back as texts: one for each run saved, and one for each run left
// where it is, with the reason. A run left where it is is named once: the
// same text for the same folder is not told again at the next start
// (remembered in the settings, "UnsavedRuns/Told").
//
// Nothing is removed that was not saved: a run is removed only once it is
// marked saved and its file is in its place; a run that could not be saved,
// whose folder cannot be locked, or that holds the journals of a recording
// and of an export, stays.
class UnsavedRunRecovery
{
    Q_DECLARE_TR_FUNCTIONS(WidgetDataPlayerBar)
public:
    // Saves every abandoned run, oldest first. progress tells how far the
    // whole recovery has come; it reaches its total once all is done.
    static QStringList recoverAll(const JournalFile::Progress& progress = {});

    static constexpr const char* kToldKey = "UnsavedRuns/Told";
};
