/*
 * Sets up awkward run names and folders for the saving of unsaved runs, then judges what a save
 * left on disk. runNaming turns a number into a set of names, and Outside::reach builds the
 * matching files and links and takes a snapshot that Outside::check compares after the save.
 * entriesBelow, called before the save, gives the baseline that checkMadeOnlyIn needs afterwards.
 * Differences are reported through fail.
 */
#include "savedrun.h"

#include "fuzzsupport.h"

#include "common/zpathlocal.h"
#include "device_link/recording/unsavedrun.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <algorithm>
#include <iterator>

namespace ZFuzz {

// The fallback takes the second and third parts of folderName: "run_20260101_120000_1_fuzz" with
// ".dat" gives "recovered_20260101_120000.dat". A kind with an underscore in it would shift the
// parts.
QString RunNaming::saved(bool byItsDescription, const QString& folderName) const
{
    const QString name = byItsDescription ? byDescription : byFolder;
    // "<kind>_<yyyyMMdd>_<HHmmss>_<n>_<name>"
    return name.isEmpty() ? QStringLiteral("recovered_") + folderName.section(QLatin1Char('_'), 1, 2) + ending : name;
}

QString RunNaming::restBeside(const QString& name)
{
    // Only the last suffix is cut: "a.b.dat" gives "a.b_unreadable.bin".
    return QFileInfo(name).completeBaseName() + QStringLiteral("_unreadable.bin");
}

RunNaming runNaming(unsigned choice, const QString& ending)
{
    struct Naming
    {
        const char* started;
        // Null and "" differ: null becomes std::nullopt, so the description stays as the run wrote
        // it, while "" replaces it with an empty one.
        const char* described;
        const char* byDescription;
        const char* byFolder;
        Reach reach = Reach::None;
    };
    // "%" is the ending; "{300}" 300 bytes of a name with it, "{é}" 126
    // characters of 2 bytes each before it (too long for the disk's names).
    static const Naming kNamings[] = {
        {"fuzz_20260101_120000%", nullptr, "fuzz_20260101_120000%", "fuzz_20260101_120000%"},
        {"fuzz%", "..", "fuzz%", "fuzz%"},
        {"fuzz%", ".", "fuzz%", "fuzz%"},
        {"fuzz%", "..%", "fuzz%", "fuzz%"},
        {"fuzz%", ".hidden%", "fuzz%", "fuzz%"},
        {"fuzz%", "", "fuzz%", "fuzz%"},
        {"fuzz%", "../../up%", "up%", "fuzz%"},
        {"fuzz%", "/nowhere/absolute%", "absolute%", "fuzz%"},
        {"fuzz%", "sub/", "fuzz%", "fuzz%"},
        {"fuzz%", "plain", "plain%", "fuzz%"},
        {"...", nullptr, "", ""},
        {"..", "..", "", ""},
        {"fuzz", nullptr, "fuzz%", "fuzz%"},
        {"fuzz%", "{300}", "fuzz%", "fuzz%"},
        {"fuzz%", nullptr, "fuzz%", "fuzz%", Reach::LinkedIn},
        {"fuzz%", nullptr, "fuzz%", "fuzz%", Reach::ForeignMark},
        {"fuzz%", "{\xc3\xa9}%", "fuzz%", "fuzz%"},
        {"fuzz%", nullptr, "fuzz%", "fuzz%", Reach::WorkFileLinks},
        {"fuzz%", nullptr, "fuzz%", "fuzz%", Reach::EarlierFileMark},
    };
    // Any number is a valid choice: with the 19 rows here, 20 picks the row at index 1.
    const Naming& naming = kNamings[choice % std::size(kNamings)];
    const auto name = [&ending](const char* text) {
        // "%" must be replaced last, because the text put in for "{300}" ends with one. With
        // ".dat" that name is 296 letters and 4 of ending, 300 bytes; the "é" name is 252 bytes
        // and 4, so 256, just over the common limit of 255.
        return QString::fromUtf8(text)
            .replace(QStringLiteral("{300}"), QString(300 - ending.size(), QLatin1Char('n')) + QLatin1Char('%'))
            .replace(QString::fromUtf8("{\xc3\xa9}"), QString(126, QChar(0xe9)))
            .replace(QLatin1Char('%'), ending);
    };
    return RunNaming{name(naming.started),
                     naming.described ? std::optional<QString>(name(naming.described)) : std::nullopt,
                     name(naming.byDescription),
                     name(naming.byFolder),
                     ending,
                     naming.reach};
}

Outside::Outside()
    : path_(homeDir() + QStringLiteral("/outside"))
{
}

void Outside::reach(const RunNaming& naming, const QString& folder)
{
    QDir(path_).removeRecursively();
    // Only Reach::EarlierFileMark sets these again; left over from an earlier input, they would
    // make check and kept speak of a file that this input did not ask for.
    earlier_.clear();
    earlierBytes_.clear();
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        // A short write counts as a failure too, since the sizes in the marks and the later
        // comparison rely on the full content.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            fail(QStringLiteral("cannot write ") + path);
    };
    if (!QDir().mkpath(path_))
        fail(QStringLiteral("cannot make ") + path_);
    write(path_ + QStringLiteral("/notes.txt"), "the user's own notes");
    switch (naming.reach) {
    case Reach::None:
        break;
    case Reach::LinkedIn: {
        const QString moved = path_ + QLatin1Char('/') + QFileInfo(folder).fileName();
        // The folder has to move first, as the link takes over its old path.
        if (!QDir().rename(folder, moved) || !QFile::link(moved, folder))
            fail(QStringLiteral("cannot link in ") + moved);
        break;
    }
    case Reach::ForeignMark: {
        const QByteArray report("the user's own report");
        write(path_ + QStringLiteral("/report.txt"), report);
        QJsonObject mark;
        mark.insert(QStringLiteral("file"), path_ + QStringLiteral("/report.txt"));
        // Taken from the bytes just written, here 21, so the mark agrees with the file on disk.
        mark.insert(QStringLiteral("size"), double(report.size()));
        mark.insert(QStringLiteral("count"), 7.0);
        write(folder + QLatin1Char('/') + QLatin1String(UnsavedRun::kSavedName), QJsonDocument(mark).toJson());
        break;
    }
    case Reach::WorkFileLinks:
        // Each file holds its own name in its text, so a write through one link shows up as a
        // change of that very file. The run's folder must not hold these names yet, or making the
        // link fails.
        for (const char* name : {"records.part", "records.sorted", "records.sorted.runs", "records.sorted.merging",
                                 "repeats.part", "repeats.sorted", "chunks.part", "index.rebuilt", "saving.part",
                                 "unreadable.part", "saved"}) {
            const QString own = path_ + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".txt");
            write(own, QByteArray("the user's own ") + name);
            if (!QFile::link(own, folder + QLatin1Char('/') + QLatin1String(name)))
                fail(QStringLiteral("cannot link ") + own);
        }
        break;
    case Reach::EarlierFileMark: {
        // This file lies outside path_, where entries does not look, so its path and bytes are
        // kept apart for check.
        earlier_ = (naming.ending == QStringLiteral(".dat") ? ZPathLocal::kRecording : ZPathLocal::kExportData)
            + QStringLiteral("/earlier") + naming.ending;
        earlierBytes_ = "the user's own earlier file";
        QDir().mkpath(QFileInfo(earlier_).absolutePath());
        write(earlier_, earlierBytes_);
        QJsonObject mark;
        mark.insert(QStringLiteral("file"), earlier_);
        mark.insert(QStringLiteral("size"), double(earlierBytes_.size()));
        mark.insert(QStringLiteral("count"), 7.0);
        mark.insert(QStringLiteral("staged"), folder + QLatin1Char('/') + QLatin1String(UnsavedRun::kStagingName));
        write(folder + QLatin1Char('/') + QLatin1String(UnsavedRun::kSavedName), QJsonDocument(mark).toJson());
        break;
    }
    }
    // Has to come last, so that the files made above count as the starting state. For
    // Reach::LinkedIn it also takes in the moved run, so a save that changes the run's files
    // through the link fails the check.
    before_ = entries();
}

QString Outside::kept() const
{
    return earlier_.isEmpty() ? QString() : QFileInfo(earlier_).fileName();
}

void Outside::check() const
{
    if (!earlier_.isEmpty()) {
        QFile file(earlier_);
        const QFileInfo info(earlier_);
        // The link test comes first because opening follows links: a link to a file with equal
        // bytes would otherwise pass.
        if (info.isSymLink() || !file.open(QIODevice::ReadOnly) || file.readAll() != earlierBytes_)
            fail(QStringLiteral("the save changed the user's file ") + earlier_);
    }
    const QMap<QString, QByteArray> now = entries();
    if (now == before_)
        return;
    QStringList changed;
    for (auto it = before_.cbegin(); it != before_.cend(); ++it) {
        // value gives an empty array for a missing key, so a removed file that had been empty
        // would look unchanged without the contains test.
        if (now.value(it.key()) != it.value() || !now.contains(it.key()))
            changed << it.key();
    }
    // The first loop sees only entries known before; this one finds those that were added.
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        if (!before_.contains(it.key()))
            changed << it.key();
    }
    fail(QStringLiteral("the save changed what lies outside: ") + changed.join(QStringLiteral(", ")));
}

// Maps each path to its content, with a short text standing in for links and folders. A link is
// recorded by its target, so swapping a file for a link shows as a change. Links to folders are
// not descended into, which keeps the walk inside path_.
QMap<QString, QByteArray> Outside::entries() const
{
    QMap<QString, QByteArray> found;
    QDirIterator it(path_, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        QByteArray content = info.isSymLink() ? "link to " + info.symLinkTarget().toUtf8()
            : info.isDir()                    ? QByteArray("folder")
                                              : QByteArray();
        // isFile follows links, hence the separate link test. Entries that are neither file,
        // folder nor link keep an empty content and are not opened.
        if (!info.isSymLink() && info.isFile()) {
            QFile file(info.filePath());
            content = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
        }
        found.insert(info.filePath(), content);
    }
    return found;
}

QSet<QString> entriesBelow(const QString& root)
{
    const QString settings = QSettings().fileName();
    const QString runs = UnsavedRun::folder();
    QSet<QString> found;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The added slash keeps a neighbour such as "runs2" in the result when the folder is
        // "runs". Paths are compared as text, so root must be spelled the way these two paths are.
        if (path != settings && path != runs && !path.startsWith(runs + QLatin1Char('/')))
            found << path;
    }
    return found;
}

// Compares paths only, so a changed content of an entry already in before goes unnoticed here.
// Since absolutePath is matched as text, folder must be absolute and without a trailing slash.
void checkMadeOnlyIn(const QString& root, const QSet<QString>& before, const QString& folder,
                     const QStringList& endings)
{
    const QSet<QString> now = entriesBelow(root);
    for (const QString& path : now) {
        const QFileInfo info(path);
        if (before.contains(path) || (path == folder && info.isDir() && !info.isSymLink()))
            continue;
        const QString name = info.fileName();
        const bool ended = std::any_of(endings.cbegin(), endings.cend(), [&name](const QString& ending) {
            // The name must be longer than the ending, so a file called just ".dat" does not count
            // as ending with ".dat".
            return name.size() > ending.size() && name.endsWith(ending);
        });
        // With ".dat" allowed, "fuzz.dat" right in folder passes, while "sub/fuzz.dat" fails
        // because its parent is another folder. Links are refused by themselves, as isFile is true
        // for a link to a file.
        if (info.absolutePath() != folder || info.isSymLink() || !info.isFile() || name.startsWith(QLatin1Char('.'))
            || !ended)
            fail(QStringLiteral("made by the save: %1, not a file right inside %2 ending with %3")
                     .arg(path, folder, endings.join(QStringLiteral(", "))));
    }
}

} // namespace ZFuzz
