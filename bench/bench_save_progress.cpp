// How the save panel's percentage follows a long save: the progress a save
// tells (what the panel shows) against the time, for
//   recovery  the next start's save of a recording and an Excel export
//             that a process left unsaved (both runs, one after the other,
//             as the panel shows them: one save);
//   recording the save of a recording when the user switches it off;
//   export    the save of an Excel export when the user switches it off.
// The runs are node frame 2 of 40 nodes at 200 Hz: 640-byte chunks, and
// rows of 212 numbers.
// Prints for each when the progress first told 100 % and when the save was
// done (the goal: 100 % only at the end), and what it told at a quarter,
// half and three quarters of the time.
// Arguments: [minutes of the recovery and the recording (10)] [minutes of
// the export (5)].
#include "benchstats.h"
#include "benchuwbframes.h"
#include "ModelView/View/currentmodelmanager.h"
#include "common/zpathlocal.h"
#include "device_link/export/exportjournal.h"
#include "device_link/recording/recordingcharger.h"
#include "device_link/recording/saveprogress.h"
#include "device_link/recording/unsavedrunrecovery.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

using BenchStats::Clock;
using BenchStats::msSince;

const QString kProtocol = QString::fromLatin1(kBenchProtocol);

// An export of frames rows, left in its journal.
bool fillExport(ExportJournal& journal, qint64 frames)
{
    QStringList titles;
    for (int c = 0; c < kBenchColumns; ++c)
        titles << QStringLiteral("value %1").arg(c);
    if (!journal.start(kProtocol + QStringLiteral("_bench.xlsx")) || journal.addSheet(kProtocol, titles).isEmpty())
        return false;
    for (qint64 n = 0; n < frames; ++n) {
        if (!journal.writeRow(kProtocol, benchNodeFrame2Row(quint32(n), kBenchColumns)))
            return false;
    }
    return true;
}

// Runs save, noting every progress it tells; prints when it told 100 %
// and when it was done.
void measure(const char* what, const std::function<bool(const JournalFile::Progress&)>& save)
{
    std::vector<std::pair<double, double>> told; // ms, percent
    const Clock::time_point start = Clock::now();
    const bool saved = save([&told, start](qint64 done, qint64 total) {
        if (total > 0)
            told.emplace_back(msSince(start), 100.0 * double(done) / double(total));
    });
    const double doneMs = msSince(start);
    double fullMs = -1;
    for (const auto& at : told) {
        if (at.second >= 100.0) {
            fullMs = at.first;
            break;
        }
    }
    const auto shownAt = [&told](double ms) {
        double percent = 0;
        for (const auto& at : told) {
            if (at.first <= ms)
                percent = at.second;
        }
        return percent;
    };
    std::printf("%-9s %s: 100 %% told at %.1f s, done at %.1f s; at 1/4, 1/2, 3/4 of the time: %.0f %%, %.0f %%, %.0f %%\n",
                what, saved ? "saved" : "NOT saved", fullMs / 1000, doneMs / 1000, shownAt(doneMs / 4),
                shownAt(doneMs / 2), shownAt(doneMs * 3 / 4));
    // when each percentage was first told, as a share of the time
    std::printf("%-9s first told at (share of the time):", what);
    std::size_t next = 0;
    for (int percent : {10, 20, 30, 36, 40, 50, 60, 70, 72, 80, 90, 94, 97, 99}) {
        while (next < told.size() && told[next].second < percent)
            ++next;
        if (next < told.size())
            std::printf(" %d%% %.2f", percent, told[next].first / doneMs);
    }
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/data")));
    qputenv("TMPDIR", QFile::encodeName(home.path() + QStringLiteral("/tmp")));
    QDir().mkpath(home.path() + QStringLiteral("/tmp"));
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Zarvolin"));
    QCoreApplication::setApplicationName(QStringLiteral("ZarvolinDesk"));
    ZPathLocal::init();
    setCurrentProtocolNameProvider([] { return kProtocol; });
    const double recoveryMinutes = argc > 1 ? QByteArray(argv[1]).toDouble() : 10.0;
    const double exportMinutes = argc > 2 ? QByteArray(argv[2]).toDouble() : 5.0;

    {
        const qint64 frames = qint64(recoveryMinutes * 60 * kBenchFramesPerSecond);
        std::fprintf(stderr, "leaving a recording and an export of %.1f minutes\n", recoveryMinutes);
        RecordingCharger recorder;
        ExportJournal journal;
        if (!recorder.startRecording() || !fillExport(journal, frames))
            return 1;
        for (qint64 n = 0; n < frames; ++n)
            recorder.appendData(benchNodeFrame2(quint32(n), kBenchNodes));
        recorder.keepUnsavedRecording();
        journal.keep();
        measure("recovery", [](const JournalFile::Progress& progress) {
            return UnsavedRunRecovery::recoverAll(progress).size() == 2;
        });
    }
    {
        const qint64 frames = qint64(recoveryMinutes * 60 * kBenchFramesPerSecond);
        std::fprintf(stderr, "recording %.1f minutes\n", recoveryMinutes);
        RecordingCharger recorder;
        recorder.setOpensFolderAfterSaving(false);
        if (!recorder.startRecording())
            return 1;
        for (qint64 n = 0; n < frames; ++n)
            recorder.appendData(benchNodeFrame2(quint32(n), kBenchNodes));
        measure("recording", [&recorder](const JournalFile::Progress& progress) {
            return recorder.finishRecording(progress);
        });
    }
    {
        const qint64 frames = qint64(exportMinutes * 60 * kBenchFramesPerSecond);
        std::fprintf(stderr, "exporting %.1f minutes\n", exportMinutes);
        ExportJournal journal;
        if (!fillExport(journal, frames))
            return 1;
        measure("export", [&journal](const JournalFile::Progress& progress) {
            // as the export's end saves it: the workbook, then the rows' folder goes
            SaveProgress steps(progress, {0.97, 0.03});
            QString kept;
            const bool saved
                = journal.save(ZPathLocal::kExportData + QStringLiteral("/export.xlsx"), &kept, steps.of(0));
            if (saved)
                journal.remove();
            steps.finish();
            return saved;
        });
    }
    return 0;
}
