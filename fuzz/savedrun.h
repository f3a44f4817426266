#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// What the fuzz targets of the saving of unsaved runs share: the names a
// run is given, and what its save may make.
namespace ZFuzz {

// A name a run is started with and one its description may give instead
// (kept as the run wrote it where described is none), and the names of
// the file it is saved as: by its description, and by its folder's name
// where the description is lost or not the run's (empty:
// "recovered_<start>" with the ending).
struct RunNaming
{
    QString started;
    std::optional<QString> described;
    QString byDescription;
    QString byFolder;
    QString ending;

    // The name of the saved file, by the description where that is the
    // run's, else by the name of the run's folder folderName.
    QString saved(bool byItsDescription, const QString& folderName) const;
    // The rest file beside the file saved as name.
    static QString restBeside(const QString& name);
};

// The choice-th of the namings (counted round) of a kind whose files end
// with ending (".dat", ".xlsx"); the first is the name as the program
// gives it.
RunNaming runNaming(unsigned choice, const QString& ending);

// Every entry below root, hidden ones too, but the program's own work:
// the settings file and the folder of the unsaved runs, and what that
// holds.
QSet<QString> entriesBelow(const QString& root);

// Fails unless every entry now below root (entriesBelow) that is not in
// before is folder itself or a file right inside it whose name is not
// hidden and ends with one of endings.
void checkMadeOnlyIn(const QString& root, const QSet<QString>& before, const QString& folder,
                     const QStringList& endings);

} // namespace ZFuzz
