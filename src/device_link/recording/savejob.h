#pragma once

#include "device_link/recording/journalfile.h"

#include <QString>

// A finished recording or export (or what an earlier process left unsaved)
// on its way to disk. save runs in a worker thread; everything else runs in
// the GUI thread, never while save runs.
class SaveJob
{
public:
    virtual ~SaveJob() = default;

    // What is saved, for the progress shown ("the recording <file>").
    virtual QString description() const = 0;
    // Saves; progress tells how far it has come. False when it failed: the
    // data is kept until the user answers the question.
    virtual bool save(const JournalFile::Progress& progress) = 0;
    // After a save that succeeded: tells the user what they are to know.
    virtual void saved() = 0;

    // After a save that failed: the title and the text of the question
    // Retry, Keep for the Next Start or Discard.
    virtual QString questionTitle() const = 0;
    virtual QString question() const = 0;
    // Leaves the data for the next start and tells the user where it is.
    virtual void keep() = 0;
    virtual void discard() = 0;
};
