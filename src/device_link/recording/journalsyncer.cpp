/*
 * Runs one background thread for the whole process that brings registered journals to the disk.
 * The public functions forward to a single shared registry, whose mutex guards the list of entries
 * and the counters and flags of the passes. Writers only set an entry's atomic flag; a pass
 * collects the flagged entries under the mutex and does the slow disk work after letting it go. An
 * entry must be removed before its handle is closed, because a pass duplicates the handles of the
 * entries it finds listed.
 */
#include "device_link/recording/journalsyncer.h"

#include "device_link/recording/journalfile.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#ifdef Q_OS_UNIX
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <io.h>
#endif

namespace {

int duplicate(int handle)
{
#ifdef Q_OS_UNIX
    return ::dup(handle);
#elif defined(Q_OS_WIN)
    return ::_dup(handle);
#else
    Q_UNUSED(handle)
    return -1;
#endif
}

void closeHandle(int handle)
{
#ifdef Q_OS_UNIX
    ::close(handle);
#elif defined(Q_OS_WIN)
    ::_close(handle);
#else
    Q_UNUSED(handle)
#endif
}

class Syncer
{
public:
    ~Syncer()
    {
        {
            // Set under the lock, so that the thread cannot miss it between testing its condition
            // and going to sleep.
            std::lock_guard<std::mutex> lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        // The thread exists only once a journal was added; a std::thread destroyed while joinable
        // would end the process.
        if (thread_.joinable())
            thread_.join();
    }

    std::shared_ptr<JournalSyncer::Entry> add(int handle, const QString& folder)
    {
        auto entry = std::make_shared<JournalSyncer::Entry>();
        entry->handle = handle;
        entry->folder = folder;
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.push_back(entry);
        // The thread starts with the first journal; run() then waits for the mutex until this call
        // returns.
        if (!thread_.joinable())
            thread_ = std::thread([this] { run(); });
        wake_.notify_all();
        return entry;
    }

    void remove(const std::shared_ptr<JournalSyncer::Entry>& entry)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (*it == entry) {
                entries_.erase(it);
                return;
            }
        }
    }

    void syncNow()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // Without a thread the pass runs here. pass() takes the mutex itself, so it must be let go
        // first.
        if (!thread_.joinable()) {
            lock.unlock();
            pass();
            return;
        }
        // A pass that begins after this call.
        const quint64 wanted = passes_ + (inPass_ ? 2 : 1);
        // With passes_ at 5, an idle thread has to reach 6; during a pass it has to reach 7, since
        // the running one may already have gone by a journal changed since.
        now_ = true;
        wake_.notify_all();
        done_.wait(lock, [&] { return passes_ >= wanted || quit_; });
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!quit_) {
            wake_.wait_for(lock, std::chrono::milliseconds(JournalSyncer::kIntervalMs),
                           [this] { return quit_ || now_; });
            if (quit_)
                break;
            // Cleared before the pass, so that a request made while it runs starts another one
            // without the interval's wait.
            now_ = false;
            inPass_ = true;
            lock.unlock();
            pass();
            lock.lock();
            inPass_ = false;
            ++passes_;
            done_.notify_all();
        }
        // Waiters in syncNow() are let go on shutdown too.
        ++passes_;
        done_.notify_all();
    }

    // Takes duplicates of the changed journals' handles under the lock and
    // syncs them outside it: a slow disk never holds up a journal's close.
    void pass()
    {
        std::vector<std::pair<int, QString>> work;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (const auto& entry : entries_) {
                // True only the first time for an entry, so its folder is synced once, even if
                // nothing was written yet.
                const bool folder = !entry->folderSynced.exchange(true);
                // The mark is cleared before the sync: a write that comes during it sets the mark
                // again, and the next pass takes it up.
                if (!entry->changed.exchange(false) && !folder)
                    continue;
                const int handle = duplicate(entry->handle);
                if (handle >= 0)
                    work.emplace_back(handle, folder ? entry->folder : QString());
            }
        }
        for (const auto& [handle, folder] : work) {
            JournalFile::syncHandle(handle);
            closeHandle(handle);
            if (!folder.isEmpty())
                JournalFile::syncFolder(folder);
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::vector<std::shared_ptr<JournalSyncer::Entry>> entries_;
    std::thread thread_;
    quint64 passes_ = 0;
    bool now_ = false;
    bool inPass_ = false;
    bool quit_ = false;
};

Syncer& syncer()
{
    // Made at the first use; its destructor at the process's exit joins the thread.
    static Syncer instance;
    return instance;
}

} // namespace

std::shared_ptr<JournalSyncer::Entry> JournalSyncer::add(int handle, const QString& folder)
{
    return syncer().add(handle, folder);
}

void JournalSyncer::remove(const std::shared_ptr<Entry>& entry)
{
    if (entry)
        syncer().remove(entry);
}

void JournalSyncer::syncNow()
{
    syncer().syncNow();
}
