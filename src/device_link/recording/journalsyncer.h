#pragma once

#include <QString>

#include <atomic>
#include <memory>

// Brings what the open journals of running recordings and exports hold to
// the disk about once a second (kIntervalMs), in a thread of its own: the
// journals are written from the GUI and the frame-processing threads, which
// must never wait for a disk. A power loss then costs at most about the last
// two seconds of a run, not whatever the system had not yet written back.
//
// A journal registers its open file (add) and unregisters it before the
// file is closed (remove); every write marks it changed (Entry::changed).
// The sync works on a duplicate of the file's descriptor taken under the
// registry's lock, so that a journal closed meanwhile is never touched.
class JournalSyncer
{
public:
    static constexpr int kIntervalMs = 1000;

    struct Entry
    {
        int handle = -1;
        QString folder;                   // synced once, after the file was made
        std::atomic<bool> changed{false};
        std::atomic<bool> folderSynced{false};
    };

    // Registers the open file handle (of a file in folder); the entry to
    // mark as changed after each write.
    static std::shared_ptr<Entry> add(int handle, const QString& folder);
    // Unregisters it; afterwards the handle may be closed.
    static void remove(const std::shared_ptr<Entry>& entry);
    // Syncs every changed journal now and waits until it is done.
    static void syncNow();
};
