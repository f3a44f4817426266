#include "device_link/recording/unsavedrunrecovery.h"

#include "common/zlog.h"
#include "device_link/export/exportjournal.h"
#include "device_link/recording/recordingcharger.h"
#include "device_link/recording/restfile.h"
#include "device_link/recording/saveprogress.h"
#include "device_link/recording/unsavedrun.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>


namespace {

// A run's share of a recovery: its bytes, a byte of an export's rows
// counting as much as kExportByte of a recording (bench_save_progress: a
// workbook takes that much longer to make), besides a little for its
// folder; and the shares of its save and of the removal of its folder.
constexpr double kExportByte = 22;
constexpr double kFolderBytes = 65536;
constexpr double kSaveShare = 0.97;
constexpr double kRemoveShare = 0.03;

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
    const std::vector<std::unique_ptr<UnsavedRun>> runs = UnsavedRun::abandoned(&leftAlone);
    // Each run's share of the whole: its bytes, and a little for its folder.
    std::vector<double> shares;
    for (const auto& run : runs) {
        qint64 bytes = 0;
        const QFileInfoList files = QDir(run->path()).entryInfoList(QDir::Files | QDir::Hidden);
        for (const QFileInfo& file : files)
            bytes += file.size();
        shares.push_back(double(bytes) * (run->kind() == UnsavedRun::Kind::Export ? kExportByte : 1.0)
                         + kFolderBytes);
    }
    SaveProgress all(progress, shares);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const std::unique_ptr<UnsavedRun>& run = runs[i];
        SaveProgress steps(all.of(int(i)), {kSaveShare, kRemoveShare});
        const bool recording = run->kind() == UnsavedRun::Kind::Recording;
        const QString folder = run->path();
        QString saved;
        qint64 count = 0;
        // What the run's folder itself tells (a description of the other kind).
        QStringList notes = run->notes();
        QString error;
        // A save that an earlier process finished but for the removal of the
        // run's folder is told now (that process may have had no time to);
        // a file of it that is no longer whole is set aside, and the run
        // saved again.
        UnsavedRun::SavedFiles earlier;
        const UnsavedRun::EarlierSave state = run->earlierSave(&earlier, &notes, &error);
        bool ok = state != UnsavedRun::EarlierSave::Failed;
        if (state == UnsavedRun::EarlierSave::None) {
            run->unmark();
            ok = recording ? RecordingCharger::saveAbandoned(*run, &saved, &count, &error, &notes, steps.of(0))
                           : ExportJournal::saveAbandoned(*run, &saved, &count, &error, &notes, steps.of(0));
        }
        if (!ok) {
            run->release();
            zCritical().noquote() << "an interrupted" << (recording ? "recording" : "data export")
                                  << "could not be saved:" << error << "- it stays in" << folder;
            QString text = (recording ? tr("An interrupted recording could not be saved now: %1. It stays "
                                           "in %2; the next start tries again.")
                                      : tr("An interrupted data export could not be saved now: %1. It "
                                           "stays in %2; the next start tries again."))
                               .arg(error, QDir::toNativeSeparators(folder));
            if (!notes.isEmpty())
                text += QLatin1Char(' ') + notes.join(QLatin1Char(' '));
            if (once.isNew(folder, text))
                told << text;
            continue;
        }
        if (state == UnsavedRun::EarlierSave::Saved) {
            zInfo().noquote() << "the run in" << folder << "was saved as" << earlier.file << "already; its folder goes";
            run->remove();
            steps.finish();
            QStringList text;
            if (earlier.count > 0)
                text << (recording ? tr("A recording was saved as %1 with %2 chunk(s) of data just before the "
                                        "program ended.",
                                        nullptr, JournalFile::pluralOf(earlier.count))
                                   : tr("A data export was saved as %1 with %2 row(s) just before the program ended.",
                                        nullptr, JournalFile::pluralOf(earlier.count)))
                            .arg(QDir::toNativeSeparators(earlier.file), JournalFile::countText(earlier.count));
            text << notes << earlier.notes;
            // Of a save of unreadable bytes (and held rows) alone, the file
            // is the rest file.
            ExportJournal::Rest rest{earlier.restFile, earlier.restSize};
            if (earlier.count == 0)
                rest = {earlier.file, earlier.size};
            if (!recording)
                text << ExportJournal::restNotes(rest, {earlier.heldRows, earlier.heldBytes});
            else if (!rest.file.isEmpty())
                text << RestFile::note(run->kind(), rest.bytes, rest.file);
            told << text.join(QLatin1Char(' '));
            continue;
        }
        run->remove();
        steps.finish();
        if (saved.isEmpty()) {
            if (!notes.isEmpty())
                told << notes.join(QLatin1Char(' '));
            zInfo().noquote() << "an interrupted run in" << folder << "held no data";
            continue;
        }
        const int shown = JournalFile::pluralOf(count);
        zWarning().noquote() << "an interrupted" << (recording ? "recording" : "data export") << "was saved as"
                             << saved << "with" << count << (recording ? "chunks" : "rows");
        QString text = (recording ? tr("A recording that was interrupted (the program ended without saving it) was "
                                       "saved as %1 with %2 chunk(s) of data.",
                                       nullptr, shown)
                                  : tr("A data export that was interrupted (the program ended without saving it) "
                                       "was saved as %1 with %2 row(s).",
                                       nullptr, shown))
                           .arg(QDir::toNativeSeparators(saved), JournalFile::countText(count));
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
    all.finish();
    return told;
}
