#include "savedrun.h"

#include "fuzzsupport.h"

#include "device_link/recording/unsavedrun.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>
#include <iterator>

namespace ZFuzz {

QString RunNaming::saved(bool byItsDescription, const QString& folderName) const
{
    const QString name = byItsDescription ? byDescription : byFolder;
    // "<kind>_<yyyyMMdd>_<HHmmss>_<n>_<name>"
    return name.isEmpty() ? QStringLiteral("recovered_") + folderName.section(QLatin1Char('_'), 1, 2) + ending : name;
}

QString RunNaming::restBeside(const QString& name)
{
    return QFileInfo(name).completeBaseName() + QStringLiteral("_unreadable.bin");
}

RunNaming runNaming(unsigned choice, const QString& ending)
{
    struct Naming
    {
        const char* started;
        const char* described;
        const char* byDescription;
        const char* byFolder;
    };
    // "%" is the ending.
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
    };
    const Naming& naming = kNamings[choice % std::size(kNamings)];
    const auto name = [&ending](const char* text) { return QString::fromUtf8(text).replace(QLatin1Char('%'), ending); };
    return RunNaming{name(naming.started),
                     naming.described ? std::optional<QString>(name(naming.described)) : std::nullopt,
                     name(naming.byDescription), name(naming.byFolder), ending};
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
        if (path != settings && path != runs && !path.startsWith(runs + QLatin1Char('/')))
            found << path;
    }
    return found;
}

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
            return name.size() > ending.size() && name.endsWith(ending);
        });
        if (info.absolutePath() != folder || info.isSymLink() || !info.isFile() || name.startsWith(QLatin1Char('.'))
            || !ended)
            fail(QStringLiteral("made by the save: %1, not a file right inside %2 ending with %3")
                     .arg(path, folder, endings.join(QStringLiteral(", "))));
    }
}

} // namespace ZFuzz
