#include "device_link/recording/unsavedrunrecovery.h"

#include "common/zlog.h"
#include "device_link/export/exportjournal.h"
#include "device_link/recording/recordingcharger.h"
#include "device_link/recording/unsavedrun.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <limits>

namespace {

int toCount(qint64 count)
{
    return int(qBound<qint64>(0, count, std::numeric_limits<int>::max()));
}

// What was told about runs left where they are: "<folder>\n<text>" each.
class ToldOnce
{
public:
    ToldOnce()
    {
        QSettings settings;
        told_ = settings.value(QLatin1String(UnsavedRunRecovery::kToldKey)).toStringList();
    }

    // Whether text about folder is new (and now remembered as told).
    bool isNew(const QString& folder, const QString& text)
    {
        const QString entry = folder + QLatin1Char('\n') + text;
        if (told_.contains(entry))
            return false;
        told_ << entry;
        return true;
    }

    // Keeps what is told of folders that are still there.
    void store()
    {
        QStringList kept;
        for (const QString& entry : qAsConst(told_)) {
            if (QFileInfo::exists(entry.section(QLatin1Char('\n'), 0, 0)))
                kept << entry;
        }
        QSettings settings;
        if (kept.isEmpty())
            settings.remove(QLatin1String(UnsavedRunRecovery::kToldKey));
        else
            settings.setValue(QLatin1String(UnsavedRunRecovery::kToldKey), kept);
    }

private:
    QStringList told_;
};

} // namespace

QStringList UnsavedRunRecovery::recoverAll(const JournalFile::Progress& progress)
{
    QStringList told;
    ToldOnce once;
    std::vector<UnsavedRun::LeftAlone> leftAlone;
    for (const auto& run : UnsavedRun::abandoned(&leftAlone)) {
        const bool recording = run->kind() == UnsavedRun::Kind::Recording;
        const QString folder = run->path();
        QString saved;
        qint64 count = 0;
        QStringList notes;
        if (run->isSaved(&saved, &count)) {
            // Saved, but stopped before its folder went.
            zInfo().noquote() << "the run in" << folder << "was saved as" << saved << "already; its folder goes";
        } else {
            run->unmark();
            QString error;
            const bool ok = recording
                ? RecordingCharger::saveAbandoned(*run, &saved, &count, &error, &notes, progress)
                : ExportJournal::saveAbandoned(*run, &saved, &count, &error, &notes, progress);
            if (!ok) {
                run->release();
                zCritical().noquote() << "an interrupted" << (recording ? "recording" : "data export")
                                      << "could not be saved:" << error << "- it stays in" << folder;
                const QString text = (recording ? tr("An interrupted recording could not be saved now: %1. It stays "
                                                     "in %2; the next start tries again.")
                                                  : tr("An interrupted data export could not be saved now: %1. It "
                                                       "stays in %2; the next start tries again."))
                                         .arg(error, QDir::toNativeSeparators(folder));
                if (once.isNew(folder, text))
                    told << text;
                continue;
            }
        }
        run->remove();
        if (saved.isEmpty()) {
            if (!notes.isEmpty())
                told << notes.join(QLatin1Char(' '));
            zInfo().noquote() << "an interrupted run in" << folder << "held no data";
            continue;
        }
        const int shown = toCount(count);
        zWarning().noquote() << "an interrupted" << (recording ? "recording" : "data export") << "was saved as"
                             << saved << "with" << count << (recording ? "chunks" : "rows");
        QString text = (recording ? tr("A recording that was interrupted (the program ended without saving it) was "
                                       "saved as %1 with %n chunk(s) of data.",
                                       nullptr, shown)
                                  : tr("A data export that was interrupted (the program ended without saving it) "
                                       "was saved as %1 with %n row(s).",
                                       nullptr, shown))
                           .arg(QDir::toNativeSeparators(saved));
        if (!notes.isEmpty())
            text += QLatin1Char(' ') + notes.join(QLatin1Char(' '));
        told << text;
    }
    for (const UnsavedRun::LeftAlone& left : leftAlone) {
        zWarning().noquote() << "the unsaved run in" << left.folder << "is left where it is:" << left.reason;
        const QString text = tr("An interrupted recording or data export in %1 is left where it is: %2.")
                                 .arg(QDir::toNativeSeparators(left.folder), left.reason);
        if (once.isNew(left.folder, text))
            told << text;
    }
    once.store();
    return told;
}
