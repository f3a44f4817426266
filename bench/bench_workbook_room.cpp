// What making a workbook from an export's journal takes on the disks: the
// library's scratch files of the sheets in the temporary folder and the
// workbook being built in the run folder, each at its largest while the
// workbook is made, against the bytes of the journal (its CSV files). The
// scratch files are unlinked at once, so they are measured through the
// process's open files (/proc/self/fd), polled while the workbook is made.
// Rows: a UWB node frame's (40 nodes: id, distance, signal levels, a text
// column) and a narrow one of small integers, 20,000 and 100,000 rows; and a
// short one of a number, a half and a text, 6,000 rows (128 KB).
// Goal: the room an export reserves for its save (ExportJournal::roomNeeded)
// covers, on each disk, the most the save took there, and the save succeeds.
// Exits with 1 when it does not.
#include "common/zpathlocal.h"
#include "device_link/export/exportjournal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bytes of the open files of this process whose path begins with prefix.
qint64 openBytes(const QByteArray& prefix)
{
    qint64 bytes = 0;
    const QStringList fds = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    for (const QString& fd : fds) {
        const QByteArray link = QFile::encodeName(QStringLiteral("/proc/self/fd/") + fd);
        char target[4096];
        const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
        if (n <= 0)
            continue;
        if (!QByteArray(target, int(n)).startsWith(prefix))
            continue;
        struct stat info;
        if (::stat(link.constData(), &info) == 0)
            bytes += info.st_blocks * 512;
    }
    return bytes;
}

qint64 folderBytes(const QString& folder)
{
    qint64 bytes = 0;
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden))
        bytes += info.size();
    return bytes;
}

QList<QVariant> nodeRow(int n)
{
    QList<QVariant> row{n, QStringLiteral("T%1").arg(n % 8)};
    for (int node = 0; node < 40; ++node) {
        row << node << 1234.567 + n * 0.001 + node << -78.5 - (n + node) % 20 * 0.5 << -80.0 - (n % 7);
    }
    return row;
}

QList<QVariant> textRow(int n)
{
    return {n, n / 2.0, QStringLiteral("frame %1").arg(n)};
}

QList<QVariant> narrowRow(int n)
{
    return {n % 10, (n / 10) % 10, n % 3};
}

bool measure(const char* name, int rows, QList<QVariant> (*make)(int))
{
    QTemporaryDir home;
    ZPathLocal::kTemp = home.path() + QStringLiteral("/tmp");
    ZPathLocal::kUnsavedData = home.path() + QStringLiteral("/unsaved_data");
    ZPathLocal::kExportData = home.path() + QStringLiteral("/export_data");
    QDir().mkpath(ZPathLocal::kTemp);
    QDir().mkpath(ZPathLocal::kExportData);

    ExportJournal journal;
    journal.start(QStringLiteral("bench.xlsx"));
    QStringList titles;
    for (int i = 0; i < make(0).size(); ++i)
        titles << QStringLiteral("column %1").arg(i);
    const QString sheet = journal.addSheet(QStringLiteral("Sheet"), titles);
    for (int n = 0; n < rows; ++n)
        journal.writeRow(sheet, make(n));
    const ExportJournal::Extent extent = journal.extent();
    const qint64 journalBytes = extent.bytes;

    std::atomic<bool> done{false};
    std::atomic<qint64> peakTemporary{0};
    std::atomic<qint64> peakWorkbook{0};
    const QByteArray temporary = QFile::encodeName(ZPathLocal::kTemp);
    const QString runFolder = journal.folder();
    std::thread poll([&] {
        while (!done) {
            peakTemporary = qMax<qint64>(peakTemporary, openBytes(temporary));
            peakWorkbook = qMax<qint64>(peakWorkbook, folderBytes(runFolder) - journalBytes);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    QString kept;
    const bool saved = journal.save(ZPathLocal::kExportData + QStringLiteral("/bench.xlsx"), &kept);
    done = true;
    poll.join();
    const qint64 workbook = QFileInfo(ZPathLocal::kExportData + QStringLiteral("/bench.xlsx")).size();
    journal.remove();
    const ExportJournal::Room estimate = ExportJournal::roomNeeded(extent);
    std::printf("%-6s %7d rows: journal %9lld B | temporary peak %10lld B (%.2f x) estimate %10lld B | workbook %9lld B "
                "(%.2f x) estimate %9lld B | %s\n",
                name, rows, journalBytes, qint64(peakTemporary), double(peakTemporary) / journalBytes,
                estimate.temporary, workbook, double(workbook) / journalBytes, estimate.workbook,
                saved ? "saved" : "NOT SAVED");
    const bool covered = estimate.temporary >= peakTemporary && estimate.workbook >= qMax<qint64>(peakWorkbook, workbook);
    if (!covered)
        std::printf("       the estimate falls short of what the save took\n");
    return saved && covered;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bool met = measure("text", 6000, textRow);
    for (int rows : {20000, 100000}) {
        met = measure("node", rows, nodeRow) && met;
        met = measure("narrow", rows, narrowRow) && met;
    }
    std::printf("goal (the room reserved covers what each save took on each disk) %s\n", met ? "met" : "NOT met");
    return met ? 0 : 1;
}
