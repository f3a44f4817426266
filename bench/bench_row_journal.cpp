// How long reading an Excel export's row journal takes, and how much memory
// it holds, for 16 MiB journals of
//   rows        whole rows of node frame 2 (212 numbers each), checked;
//   numbers     one line without a line end: numbers and commas;
//   text        one line without a line end: a quote, then letters;
//   noise       random bytes without a line end;
//   zeros       zeros (a power loss);
// each read the way a save reads it: checked journals (CheckedRowReader),
// and those of an earlier version (ExportJournal::forEachRow), whose rows
// are the same without their checks ("rows" of "earlier").
// Prints for each the time, the memory it held at its peak above what the
// process held before (each read in a process of its own), and the rows
// and damaged bytes it found.
// Goal: time in proportion to the size and memory of about one read block,
// whatever the journal holds.
// Arguments: [MiB per journal (16)].
#include "benchstats.h"
#include "benchuwbframes.h"
#include "device_link/export/checkedrowreader.h"
#include "device_link/export/exportjournal.h"
#include "device_link/recording/journalfile.h"

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using BenchStats::Clock;
using BenchStats::msSince;

// A value of /proc/self/status in KiB ("VmRSS", "VmHWM").
long statusKiB(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ':';
    while (std::getline(status, line)) {
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::stol(line.substr(prefix.size()));
    }
    return -1;
}

// Starts the peak of the process's memory anew at what it holds now.
void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

QByteArray journalOf(const QString& what, bool checked, qint64 size)
{
    QByteArray bytes;
    bytes.reserve(int(size));
    if (what == QLatin1String("rows")) {
        QList<QVariant> titles;
        for (int c = 0; c < kBenchColumns; ++c)
            titles << QStringLiteral("value %1").arg(c);
        const auto line = [checked](qint64 n, const QList<QVariant>& values) {
            return checked ? ExportJournal::encodeCheckedRow(0x1f2e3d4c, n, values) : ExportJournal::encodeRow(values);
        };
        bytes += line(0, titles);
        for (quint32 n = 0; bytes.size() < size; ++n)
            bytes += line(n + 1, benchNodeFrame2Row(n, kBenchColumns));
    } else if (what == QLatin1String("zeros")) {
        bytes = QByteArray(int(size), '\0');
    } else if (what == QLatin1String("numbers")) {
        while (bytes.size() < size)
            bytes += "1,";
    } else if (what == QLatin1String("text")) {
        bytes += '"';
        bytes += QByteArray(int(size) - 1, 'a');
    } else {
        QRandomGenerator random(16);
        bytes.resize(int(size));
        for (char& byte : bytes) {
            byte = char(random.bounded(256));
            if (byte == '\n')
                byte = ' ';
        }
    }
    bytes.truncate(int(size));
    return bytes;
}

// Reads the journal at path and prints its figures (in a process of its
// own, so that no case finds the memory another freed).
int measure(const char* what, bool checked, const QString& path)
{
    JournalFile journal;
    if (!journal.openExisting(path)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return 1;
    }
    resetPeak();
    const long before = statusKiB("VmRSS");
    qint64 rows = 0;
    qint64 damaged = 0;
    const Clock::time_point start = Clock::now();
    bool whole = true;
    if (checked) {
        CheckedRowReader reader(&journal);
        for (CheckedRowReader::Item item = reader.next(); whole && item != CheckedRowReader::Item::End;
             item = reader.next()) {
            rows += item == CheckedRowReader::Item::Row ? 1 : 0;
            damaged += item == CheckedRowReader::Item::Damage ? reader.bytes() : 0;
            whole = item != CheckedRowReader::Item::Failed;
        }
    } else {
        whole = ExportJournal::forEachRow(
            &journal,
            [&rows](const QList<QVariant>&, qint64, qint64) {
                ++rows;
                return true;
            },
            [&damaged](qint64, qint64 bytes) { damaged += bytes; });
    }
    const double ms = msSince(start);
    const long peak = statusKiB("VmHWM");
    std::printf("%-8s %-8s %8.0f ms, %7.1f MB held at the peak, %lld rows, %lld damaged bytes%s\n",
                checked ? "checked" : "earlier", what, ms,
                double(peak - before) / 1024.0, static_cast<long long>(rows), static_cast<long long>(damaged),
                whole ? "" : " (not read to its end)");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--measure") == 0)
        return measure(argv[2], std::strcmp(argv[3], "checked") == 0, QFile::decodeName(argv[4]));
    const qint64 mib = argc > 1 ? qMax(1, std::atoi(argv[1])) : 16;
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    std::printf("%lld MiB journals\n", static_cast<long long>(mib));
    std::fflush(stdout);
    for (const char* layout : {"checked", "earlier"})
    for (const char* what : {"rows", "numbers", "text", "noise", "zeros"}) {
        const bool checked = std::strcmp(layout, "checked") == 0;
        const QString path = folder.filePath(QString::fromLatin1(what));
        {
            QFile file(path);
            const QByteArray bytes = journalOf(QString::fromLatin1(what), checked, mib * 1048576);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                return 1;
            }
        }
        const QByteArray file = QFile::encodeName(path);
        const pid_t child = fork();
        if (child == 0) {
            execl(argv[0], argv[0], "--measure", what, layout, file.constData(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "the reading of %s failed\n", what);
            return 1;
        }
    }
    return 0;
}
