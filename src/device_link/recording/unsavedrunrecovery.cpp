#include "device_link/recording/unsavedrunrecovery.h"

#include "common/zlog.h"
#include "device_link/export/exportjournal.h"
#include "device_link/recording/recordingcharger.h"
#include "device_link/recording/unsavedrun.h"

#include <QDir>

#include <limits>

namespace {

int toCount(qint64 count)
{
    return int(qBound<qint64>(0, count, std::numeric_limits<int>::max()));
}

} // namespace

QStringList UnsavedRunRecovery::recoverAll(const JournalFile::Progress& progress)
{
    QStringList told;
    for (const auto& run : UnsavedRun::abandoned()) {
        const bool recording = run->kind() == UnsavedRun::Kind::Recording;
        QString saved;
        QString error;
        qint64 count = 0;
        const bool ok = recording ? RecordingCharger::saveAbandoned(*run, &saved, &count, &error, progress)
                                  : ExportJournal::saveAbandoned(*run, &saved, &count, &error, progress);
        const QString folder = run->path();
        if (!ok) {
            run->release();
            zCritical().noquote() << "an interrupted" << (recording ? "recording" : "data export")
                                  << "could not be saved:" << error << "- it stays in" << folder;
            told << (recording ? tr("An interrupted recording could not be saved now: %1. It stays in %2; the next "
                                    "start tries again.")
                               : tr("An interrupted data export could not be saved now: %1. It stays in %2; the "
                                    "next start tries again."))
                        .arg(error, QDir::toNativeSeparators(folder));
            continue;
        }
        run->remove();
        if (saved.isEmpty()) {
            zInfo().noquote() << "an interrupted run in" << folder << "held no data";
            continue;
        }
        const int shown = toCount(count);
        zWarning().noquote() << "an interrupted" << (recording ? "recording" : "data export") << "was saved as"
                             << saved << "with" << count << (recording ? "chunks" : "rows");
        told << (recording ? tr("A recording that was interrupted (the program ended without saving it) was saved "
                                "as %1 with %n chunk(s) of data.",
                                nullptr, shown)
                           : tr("A data export that was interrupted (the program ended without saving it) was saved "
                                "as %1 with %n row(s).",
                                nullptr, shown))
                    .arg(QDir::toNativeSeparators(saved));
    }
    return told;
}
