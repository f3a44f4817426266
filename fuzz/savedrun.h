#pragma once

#include <QByteArray>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// What the fuzz targets of the saving of unsaved runs share: the names a
// run is given, what its folder may reach outside the folders of the runs
// and of the saved files, and what its save may make.
namespace ZFuzz {

// What a run's folder reaches outside: nothing; the folder itself, moved
// there and linked in (as a user who moved a large run to another disk
// leaves it); a mark of a save (damage, or a folder copied from elsewhere)
// that names a file there, of that file's size; links under the names of
// the work files of a save, each to a file of its own there; or a mark
// that names a file of the user's right inside the folder of the saved
// files (as a save's own marks do, the name it stages with it), of that
// file's size.
enum class Reach { None, LinkedIn, ForeignMark, WorkFileLinks, EarlierFileMark };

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
    Reach reach = Reach::None;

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

// A folder outside the runs' and the saved files' folders, holding a
// user's file, that a run's folder reaches as RunNaming::reach tells.
class Outside
{
public:
    Outside();

    // Makes the folder anew (what an earlier input left there goes), and
    // the run in folder (ready to be saved) reach it as naming tells;
    // folder then names the run as before (through a link).
    void reach(const RunNaming& naming, const QString& folder);
    // Fails unless every entry outside is as reach left it: nothing there
    // removed, emptied, renamed or changed by the save; nor the user's file
    // in the folder of the saved files.
    void check() const;
    // The name of the user's file reach put in the folder of the saved
    // files (none: empty), which the save leaves there.
    QString kept() const;

private:
    QMap<QString, QByteArray> entries() const;

    QString path_;
    QMap<QString, QByteArray> before_;
    QString earlier_; // the user's file in the folder of the saved files
    QByteArray earlierBytes_;
};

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
