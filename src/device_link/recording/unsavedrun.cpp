#include "device_link/recording/unsavedrun.h"

#include "common/zlog.h"
#include "common/zpathlocal.h"
#include "device_link/recording/journalfile.h"
#include "device_link/recording/newfile.h"
#include "device_link/recording/restfile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QSysInfo>

#include <cerrno>
#include <limits>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const QString kKindKey = QStringLiteral("kind");
const QString kTargetKey = QStringLiteral("target");
const QString kFileKey = QStringLiteral("file");
const QString kSizeKey = QStringLiteral("size");
const QString kCountKey = QStringLiteral("count");
const QString kStagedKey = QStringLiteral("staged");
const QString kNotesKey = QStringLiteral("notes");
const QString kRestKey = QStringLiteral("rest");
const QString kHeldRowsKey = QStringLiteral("heldRows");
const QString kHeldBytesKey = QStringLiteral("heldBytes");
const QString kDeviceKey = QStringLiteral("device");
const QString kInodeKey = QStringLiteral("inode");
const QString kModifiedKey = QStringLiteral("modified");
const QLatin1String kHiddenPrefix(".removed_");
// The journals of a recording (an earlier version's had the index too),
// and those of an export.
const QLatin1String kDataJournalName("data");
const QLatin1String kIndexJournalName("index");
const QLatin1String kSheetJournals("sheet_*.csv");

UnsavedRun::StepHook& stepHook()
{
    static UnsavedRun::StepHook hook;
    return hook;
}

QString kindName(UnsavedRun::Kind kind)
{
    return kind == UnsavedRun::Kind::Recording ? QStringLiteral("recording") : QStringLiteral("export");
}

// "<kind>_<yyyyMMdd_HHmmss>_<n>" and, in the folders made now, "_<target>".
const QRegularExpression& folderPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^(recording|export)_(\\d{8}_\\d{6})_(\\d+)(?:_(.+))?$"));
    return pattern;
}

QJsonObject readJson(const QString& fileName, bool* found = nullptr)
{
    QFile file(fileName);
    if (found)
        *found = false;
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (found)
        *found = error.error == QJsonParseError::NoError && document.isObject();
    return document.object();
}

// Writes the description whole or not at all (the save file is synced
// before it takes the name); an empty text on success.
QString writeJson(const QString& fileName, const QJsonObject& object)
{
    // A link under the name is replaced, never written through.
    if (QFileInfo(fileName).isSymLink())
        QFile::remove(fileName);
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return JournalFile::writeFailureText(fileName, file.errorString(), file.error());
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Indented);
    if (file.write(bytes) != bytes.size() || !JournalFile::sync(file) || !file.commit())
        return JournalFile::writeFailureText(fileName, file.errorString(), file.error());
    JournalFile::syncFolder(QFileInfo(fileName).absolutePath());
    return QString();
}

// When the system last started; invalid when it cannot be told.
QDateTime systemStart()
{
    QFile stat(QStringLiteral("/proc/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return QDateTime();
    const QList<QByteArray> lines = stat.readAll().split('\n');
    for (const QByteArray& line : lines) {
        if (line.startsWith("btime ")) {
            bool ok = false;
            const qint64 seconds = line.mid(6).trimmed().toLongLong(&ok);
            if (ok)
                return QDateTime::fromSecsSinceEpoch(seconds);
        }
    }
    return QDateTime();
}

#ifdef Q_OS_UNIX
constexpr bool kCanTellHeld = true;
#else
constexpr bool kCanTellHeld = false;
#endif

// Whether a living process holds the lock file (its lock of the system).
bool isHeld(const QString& fileName)
{
#ifdef Q_OS_UNIX
    const int handle = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC);
    if (handle < 0)
        return false;
    const bool held = ::flock(handle, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(handle);
    return held;
#else
    Q_UNUSED(fileName)
    return false;
#endif
}

// Whether the process pid of this computer lives.
bool isAlive(qint64 pid)
{
#ifdef Q_OS_UNIX
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
#else
    Q_UNUSED(pid)
    return true;
#endif
}

// Time another instance takes at most to let go of a run's lock it is done
// with.
constexpr int kLetGoMs = 2000;

// Why a lock file nobody holds is stale, or an empty text when it is not:
// it cannot be read (empty, cut, not a lock file), or it was written before
// the system last started (by a process of another computer too).
QString staleness(const QString& fileName)
{
    QFile file(fileName);
    if (!file.exists() || isHeld(fileName))
        return QString();
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unreadable");
    const QList<QByteArray> lines = file.read(4096).split('\n');
    bool ok = false;
    const qint64 pid = lines.value(0).trimmed().toLongLong(&ok);
    if (!ok || pid <= 0)
        return QStringLiteral("unreadable");
    const QDateTime start = systemStart();
    if (start.isValid() && QFileInfo(fileName).lastModified() < start)
        return QStringLiteral("written before the system started");
    return QString();
}

// The ending of the files of kind.
QString endingOf(UnsavedRun::Kind kind)
{
    return kind == UnsavedRun::Kind::Recording ? QStringLiteral(".dat") : QStringLiteral(".xlsx");
}

// The folder the files of kind are saved into, the one place a save puts
// them.
QString folderOf(UnsavedRun::Kind kind)
{
    return kind == UnsavedRun::Kind::Recording ? ZPathLocal::kRecording : ZPathLocal::kExportData;
}

// Names a save tries for a file, at most: the name, then numbered up to
// "_<kNamesTried>".
constexpr int kNamesTried = 1000;

// The longest name a save of a file named path may give: the file's
// numbered, and the rest file's beside that, numbered too.
QString longestNameOf(const QString& path)
{
    return NewFile::numberedName(RestFile::nameBeside(NewFile::numberedName(path, kNamesTried)), kNamesTried);
}

// The lock file of the run whose folder is path: inside it; of a run
// reached through a link, beside the link (hidden), so that what the link
// leads to keeps what it holds, the lock file a killed process left there
// included. Every instance finds a run's lock file by the same rule.
QString lockFileOf(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink())
        return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".lock");
    return path + QLatin1Char('/') + QLatin1String(UnsavedRun::kLockName);
}

// Removes the folder of a run; of one reached through a link (a run moved
// to another disk and linked in, a link under the hidden name) the link
// alone: what it leads to lies outside the runs' folder.
bool removeRunFolder(const QString& path)
{
    if (QFileInfo(path).isSymLink())
        return QFile::remove(path);
    return QDir(path).removeRecursively();
}

// The name of the file made when the folder name carries none.
QString fallbackTarget(UnsavedRun::Kind kind, const QString& start)
{
    return QStringLiteral("recovered_%1%2")
        .arg(start.isEmpty() ? QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")) : start,
             endingOf(kind));
}

} // namespace

void UnsavedRun::setStepHook(StepHook hook)
{
    stepHook() = std::move(hook);
}

void UnsavedRun::reach(Step step)
{
    if (stepHook())
        stepHook()(step);
}

UnsavedRun::UnsavedRun() = default;

UnsavedRun::~UnsavedRun()
{
    if (lock_)
        lock_->unlock();
}

QString UnsavedRun::folder()
{
    if (!ZPathLocal::kUnsavedData.isEmpty())
        return ZPathLocal::kUnsavedData;
    return QDir::tempPath() + QStringLiteral("/unsaved_data");
}

QString UnsavedRun::filePath(const QString& name) const
{
    return path_ + QLatin1Char('/') + name;
}

QString UnsavedRun::savedName(Kind kind, const QString& name)
{
    const QString ending = endingOf(kind);
    QString base = QFileInfo(name).fileName();
    if (base.endsWith(ending))
        base.chop(ending.size());
    if (base.isEmpty() || base.startsWith(QLatin1Char('.')) || base.contains(QChar(0)))
        return QString();
    // Nor is a name the file system refuses as too long, as the save may
    // give it.
    if (!NewFile::nameFits(longestNameOf(folderOf(kind) + QLatin1Char('/') + base + ending)))
        return QString();
    return base + ending;
}

QString UnsavedRun::targetPath() const
{
    return folderOf(kind_) + QLatin1Char('/') + targetName_;
}

QDateTime UnsavedRun::startTime() const
{
    const QRegularExpressionMatch match = folderPattern().match(QFileInfo(path_).fileName());
    if (!match.hasMatch())
        return QDateTime();
    return QDateTime::fromString(match.captured(2), QStringLiteral("yyyyMMdd_HHmmss"));
}

bool UnsavedRun::lock(const QString& path, QString* reason)
{
    reason->clear();
    const QString fileName = lockFileOf(path);
    const QString stale = staleness(fileName);
    if (!stale.isEmpty()) {
        zInfo().noquote() << "the lock file" << fileName << "is stale (" + stale + ") and is taken over";
        QFile::remove(fileName);
    }
    lock_ = std::make_unique<QLockFile>(fileName);
    // Only a lock of a process that has gone is taken over, however long a
    // run of a living one lasts.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0))
        return true;
    qint64 pid = 0;
    QString host;
    QString application;
    const QLockFile::LockError error = lock_->error();
    const bool hasInfo = lock_->getLockInfo(&pid, &host, &application);
    lock_.reset();
    // Another instance saved the run and removed its folder meanwhile.
    if (!QFileInfo(path).isDir())
        return false;
    if (error == QLockFile::LockFailedError) {
        const bool local = !hasInfo || host.isEmpty() || host == QSysInfo::machineHostName();
        // A living process of this computer works on it: nothing to tell.
        if (local && (isHeld(fileName) || !kCanTellHeld))
            return false;
        if (!local) {
            *reason = tr("it is in use by %1 (process %2) on the computer %3").arg(application).arg(pid).arg(host);
            return false;
        }
        // Another instance of this computer let go of it just now (once it
        // saved the run it removes it): afterwards the run is gone or free.
        lock_ = std::make_unique<QLockFile>(fileName);
        lock_->setStaleLockTime(0);
        if (lock_->tryLock(kLetGoMs))
            return true;
        lock_.reset();
        if (!QFileInfo(path).isDir() || isHeld(fileName))
            return false;
        if (hasInfo && isAlive(pid)) {
            *reason = tr("it is in use by another instance of the program (process %1)").arg(pid);
            return false;
        }
    }
    const QString problem = ZPathLocal::folderProblem(path);
    *reason = problem.isEmpty() ? tr("its lock file %1 cannot be made or taken over")
                                      .arg(QDir::toNativeSeparators(fileName))
                                : problem;
    return false;
}

bool UnsavedRun::create(Kind kind, const QString& targetName)
{
    release();
    errorString_.clear();
    const QString root = folder();
    if (!QDir().mkpath(root)) {
        errorString_ = JournalFile::writeFailureText(root + QStringLiteral("/x"), tr("the folder cannot be made"));
        return false;
    }
    const QString stem = QStringLiteral("%1/%2_%3").arg(root, kindName(kind),
                                                          QDateTime::currentDateTime().toString(
                                                              QStringLiteral("yyyyMMdd_HHmmss")));
    QString path;
    for (int n = 1; n < 10000; ++n) {
        const QString candidate = QStringLiteral("%1_%2_%3").arg(stem).arg(n).arg(targetName);
        if (!QFileInfo::exists(candidate) && QDir().mkdir(candidate)) {
            path = candidate;
            break;
        }
    }
    if (path.isEmpty()) {
        errorString_ = JournalFile::writeFailureText(stem, tr("the folder cannot be made"));
        return false;
    }
    QString reason;
    if (!lock(path, &reason)) {
        errorString_ = JournalFile::writeFailureText(lockFileOf(path), tr("the lock file cannot be made"));
        QDir(path).removeRecursively();
        return false;
    }
    QJsonObject description;
    description.insert(kKindKey, kindName(kind));
    description.insert(kTargetKey, targetName);
    const QString error = writeJson(path + QLatin1Char('/') + QLatin1String(kDescriptionName), description);
    if (!error.isEmpty()) {
        errorString_ = error;
        lock_->unlock();
        lock_.reset();
        QDir(path).removeRecursively();
        return false;
    }
    kind_ = kind;
    path_ = path;
    targetName_ = targetName;
    hasDescription_ = true;
    return true;
}

bool UnsavedRun::setList(const QString& key, const QStringList& values)
{
    if (path_.isEmpty())
        return false;
    const QString fileName = filePath(QLatin1String(kDescriptionName));
    QJsonObject description = readJson(fileName);
    description.insert(kKindKey, kindName(kind_));
    description.insert(kTargetKey, targetName_);
    description.insert(key, QJsonArray::fromStringList(values));
    errorString_ = writeJson(fileName, description);
    return errorString_.isEmpty();
}

bool UnsavedRun::holds(const QString& key) const
{
    return description().contains(key);
}

QStringList UnsavedRun::list(const QString& key) const
{
    QStringList values;
    const QJsonArray array = description().value(key).toArray();
    for (const QJsonValue& value : array)
        values << value.toString();
    return values;
}

UnsavedRun::FileKinds UnsavedRun::fileKinds() const
{
    // An entry that cannot be read counts too: it keeps the run.
    const QDir dir(path_);
    FileKinds kinds;
    kinds.recording = !JournalFile::isMissing(dir.filePath(kDataJournalName))
        || !JournalFile::isMissing(dir.filePath(kIndexJournalName));
    kinds.exported = !dir.entryList({kSheetJournals}, QDir::AllEntries | QDir::System | QDir::Hidden
                                                          | QDir::NoDotAndDotDot)
                          .isEmpty();
    return kinds;
}

QJsonObject UnsavedRun::description() const
{
    if (foreignDescription_)
        return QJsonObject();
    return readJson(filePath(QLatin1String(kDescriptionName)));
}

bool UnsavedRun::readDescription(const FileKinds& files)
{
    bool found = false;
    const QJsonObject description = readJson(filePath(QLatin1String(kDescriptionName)), &found);
    if (!found)
        return false;
    const QString kind = description.value(kKindKey).toString();
    Kind described = Kind::Recording;
    if (kind == kindName(Kind::Recording))
        described = Kind::Recording;
    else if (kind == kindName(Kind::Export))
        described = Kind::Export;
    else
        return false;
    // A name that gives no file of its own: the folder's name tells it.
    targetName_ = savedName(described, description.value(kTargetKey).toString());
    if (targetName_.isEmpty())
        return false;
    // A description of the other kind than the files (another run's, or
    // damaged) tells nothing of this run: neither its name nor its values.
    if ((described == Kind::Recording && files.exported) || (described == Kind::Export && files.recording)) {
        foreignDescription_ = true;
        zWarning().noquote() << "the description of the run in" << path_ << "names it a" << kind
                             << "while its files are of the other kind; the files are read as what they are";
        notes_ << (described == Kind::Export
                       ? tr("The description in its folder named it a data export, but its files are those of a "
                            "recording and were read as such.")
                       : tr("The description in its folder named it a recording, but its files are those of a "
                            "data export and were read as such."));
        return false;
    }
    kind_ = described;
    hasDescription_ = true;
    return true;
}

bool UnsavedRun::inferDescription(const FileKinds& files)
{
    // The kind by the run's files, else by the folder's name.
    const QDir dir(path_);
    const QRegularExpressionMatch match = folderPattern().match(dir.dirName());
    if (files.recording)
        kind_ = Kind::Recording;
    else if (files.exported)
        kind_ = Kind::Export;
    else if (match.hasMatch())
        kind_ = match.captured(1) == kindName(Kind::Recording) ? Kind::Recording : Kind::Export;
    else
        return false;
    // The folder's name tells the file to be made where it names that kind.
    const QString named
        = match.hasMatch() && match.captured(1) == kindName(kind_) ? savedName(kind_, match.captured(4)) : QString();
    targetName_ = named.isEmpty() ? fallbackTarget(kind_, match.captured(2)) : named;
    hasDescription_ = false;
    return true;
}

// A file of a save on its way to its name.
struct UnsavedRun::Placing
{
    QString staged;      // whole, in the run folder
    qint64 size = 0;
    QString source;      // what takes the name: staged, or its copy on the name's disk
    QString copy;
    QString name;        // the name tried, or taken
    NewFile::Identity identity; // of the file that takes the name (none yet of a copy made there)
    bool placed = false; // by this save
    bool linked = false; // source keeps its name too
    bool found = false;  // a file with its bytes held the name already
    bool copied = false; // copied to the name (its file system has no links)
};

namespace {

// Whether the file (not a link) at name holds the size bytes of staged.
bool holdsSameBytes(const QString& name, const QString& staged, qint64 size)
{
    const QFileInfo info(name);
    if (info.isSymLink() || !info.isFile() || info.size() != size)
        return false;
    QFile a(name);
    QFile b(staged);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly))
        return false;
    while (!a.atEnd()) {
        const QByteArray block = a.read(JournalFile::kCopyBlockSize);
        if (block.isEmpty() || block != b.read(block.size()))
            return false;
    }
    return b.atEnd();
}

QJsonObject markOf(const QString& file, qint64 size, const QString& staged, const NewFile::Identity& identity)
{
    QJsonObject mark;
    if (!file.isEmpty())
        mark.insert(kFileKey, QFileInfo(file).absoluteFilePath());
    mark.insert(kSizeKey, double(size));
    if (!staged.isEmpty())
        mark.insert(kStagedKey, QFileInfo(staged).absoluteFilePath());
    if (!identity.isEmpty()) {
        mark.insert(kDeviceKey, identity.device);
        mark.insert(kInodeKey, identity.inode);
        mark.insert(kModifiedKey, identity.modified);
    }
    return mark;
}

NewFile::Identity markedIdentity(const QJsonObject& mark)
{
    return NewFile::Identity{mark.value(kDeviceKey).toString(), mark.value(kInodeKey).toString(),
                             mark.value(kModifiedKey).toString()};
}

// What became of a file a save marked.
enum class Found {
    Whole,     // in its place as marked
    Cut,       // in its place, put there by the save, but not whole
    Unproven,  // a file holds the name, but nothing shows that the save put it there
    Another,   // another file than the save's holds the name
    NotPlaced  // not there
};

// Whether file names an entry right inside folder.
bool isRightInside(const QString& file, const QString& folder)
{
    if (!QDir::isAbsolutePath(file))
        return false;
    const QFileInfo cleaned(QDir::cleanPath(file));
    return !cleaned.fileName().isEmpty() && cleaned.absolutePath() == QFileInfo(folder).absoluteFilePath();
}

Found findMarked(const QJsonObject& mark)
{
    const QString file = mark.value(kFileKey).toString();
    const NewFile::Identity found = NewFile::identityOf(file);
    if (file.isEmpty() || found.isEmpty())
        return NewFile::isTaken(file) ? Found::Another : Found::NotPlaced;
    // The file is the save's where it is the one the mark names by its
    // identity (the one staged, or the copy made of it, before it took the
    // name), else while the file it was linked from is still there beside
    // it (of a mark of an earlier version, which tells no identity).
    const NewFile::Identity marked = markedIdentity(mark);
    const QString staged = mark.value(kStagedKey).toString();
    const qint64 size = qint64(mark.value(kSizeKey).toDouble(-1));
    const qint64 held = QFileInfo(file).size();
    if (!marked.isEmpty()) {
        if (!marked.isSameFile(found))
            return Found::Another;
        if (held == size && marked == found)
            return Found::Whole;
        // Cut short since, it is set aside; changed otherwise (written
        // again), it is no longer what the save made, and stays as it is.
        return held < size ? Found::Cut : Found::Another;
    }
    if (staged.isEmpty() || NewFile::identityOf(staged) != found) {
        // Nothing but its name and size tells this file the save's: another
        // file of that size may hold the name. (A save again takes it only
        // where it holds the very bytes that save makes.)
        return NewFile::isTaken(staged) ? Found::Another : Found::Unproven;
    }
    return held == size ? Found::Whole : Found::Cut;
}

} // namespace

bool UnsavedRun::writeMark(const Placing& file, const Placing& rest, const Publication& publication, QString* error)
{
    // A file found there or copied there is not linked from what was
    // staged: the name is this save's by the mark alone.
    const auto linkedFrom = [](const Placing& placing) {
        return placing.found || placing.copied ? QString() : placing.source;
    };
    QJsonObject mark = markOf(file.name, file.size, linkedFrom(file), file.identity);
    mark.insert(kCountKey, double(publication.count));
    if (!publication.notes.isEmpty())
        mark.insert(kNotesKey, QJsonArray::fromStringList(publication.notes));
    if (publication.heldRows > 0) {
        mark.insert(kHeldRowsKey, double(publication.heldRows));
        mark.insert(kHeldBytesKey, double(publication.heldBytes));
    }
    if (!rest.staged.isEmpty())
        mark.insert(kRestKey, markOf(rest.name, rest.size, linkedFrom(rest), rest.identity));
    *error = writeJson(filePath(QLatin1String(kSavedName)), mark);
    return error->isEmpty();
}

bool UnsavedRun::place(Placing* placing, const QString& first, const std::function<bool()>& mark, QString* error,
                       const JournalFile::Progress& progress)
{
    placing->source = placing->staged;
    int n = 1;
    for (int attempt = 0; attempt < kNamesTried; ++attempt) {
        placing->name = NewFile::numberedName(first, n);
        if (NewFile::isTaken(placing->name)) {
            // What an interrupted save of this run put there stays as it is.
            if (earlierFiles_.contains(QFileInfo(placing->name).absoluteFilePath())
                && holdsSameBytes(placing->name, placing->staged, placing->size)) {
                zInfo().noquote() << placing->name << "holds what is saved already";
                placing->found = true;
                placing->identity = NewFile::identityOf(placing->name);
                return mark();
            }
            ++n;
            continue;
        }
        // The name is marked as taken by this very file (a link or a rename
        // keeps it the same file).
        placing->identity = NewFile::identityOf(placing->source);
        if (!mark())
            return false;
        reach(Step::Marked);
        QString systemError;
        NewFile::Placed placed = NewFile::place(placing->source, placing->name, &placing->linked, &systemError);
        if (placed == NewFile::Placed::NoLinks) {
            // Copied to the name, made new; marked so before, and by the
            // copy's identity once it is whole.
            placing->copied = true;
            placing->identity = NewFile::Identity();
            if (!mark())
                return false;
            placed = NewFile::copyAs(placing->source, placing->name, &systemError);
            placing->linked = placed == NewFile::Placed::Done;
            if (placed == NewFile::Placed::Done) {
                placing->placed = true;
                placing->identity = NewFile::identityOf(placing->name);
                if (!mark())
                    return false;
            }
        }
        switch (placed) {
        case NewFile::Placed::Done:
            placing->placed = true;
            reach(Step::Placed);
            return true;
        case NewFile::Placed::Taken:
            // Taken while the file was built: the next free name.
            zInfo().noquote() << placing->name << "was taken meanwhile; the next free name is tried";
            continue;
        case NewFile::Placed::OtherDisk:
            if (placing->copy.isEmpty()) {
                placing->copy = NewFile::copyInto(placing->staged, QFileInfo(first).absolutePath(), placing->name,
                                                  error, progress);
                if (placing->copy.isEmpty())
                    return false;
                placing->source = placing->copy;
                continue;
            }
            break;
        case NewFile::Placed::NoLinks:
        case NewFile::Placed::Failed:
            break;
        }
        *error = JournalFile::writeFailureText(placing->name, systemError);
        return false;
    }
    *error = JournalFile::writeFailureText(first, tr("no free name"));
    return false;
}

bool UnsavedRun::publish(Publication* publication, QString* error, const JournalFile::Progress& progress)
{
    error->clear();
    Placing file;
    Placing rest;
    file.staged = publication->staged;
    rest.staged = publication->rest;
    for (Placing* placing : {&file, &rest}) {
        if (placing->staged.isEmpty())
            continue;
        QFile staged(placing->staged);
        if (!staged.open(QIODevice::ReadWrite) || !JournalFile::sync(staged)) {
            *error = JournalFile::writeFailureText(placing->staged, staged.errorString(), staged.error());
            return false;
        }
        placing->size = staged.size();
    }
    reach(Step::CopyMade);
    const auto failed = [this, &file, &rest]() {
        for (Placing* placing : {&rest, &file}) {
            if (placing->placed)
                NewFile::unplace(placing->source, placing->name, placing->linked);
            if (!placing->copy.isEmpty())
                QFile::remove(placing->copy);
        }
        unmark();
        return false;
    };
    const auto mark = [&]() { return writeMark(file, rest, *publication, error); };
    if (!place(&file, publication->target, mark, error, progress))
        return failed();
    if (!rest.staged.isEmpty() && !place(&rest, RestFile::nameBeside(file.name), mark, error, {}))
        return failed();
    // Only names on the disk are saved files: else the save fails, and the
    // run stays whole.
    const QString folder = QFileInfo(file.name).absolutePath();
    if (!JournalFile::syncFolder(folder)) {
        *error = NewFile::folderSyncFailureText(folder);
        zCritical().noquote() << "the save as" << file.name << "is taken back:" << *error;
        return failed();
    }
    for (Placing* placing : {&file, &rest}) {
        if (placing->linked)
            QFile::remove(placing->source);
        if (!placing->copy.isEmpty())
            QFile::remove(placing->staged);
    }
    publication->target = file.name;
    publication->restFile = rest.name;
    reach(Step::Published);
    return true;
}

UnsavedRun::EarlierSave UnsavedRun::earlierSave(SavedFiles* saved, QStringList* notes, QString* error)
{
    *saved = SavedFiles();
    earlierFiles_.clear();
    // A save writes its mark as a file of the run's folder: a link under
    // its name is none (unmark() removes the link).
    const QString markFile = filePath(QLatin1String(kSavedName));
    if (QFileInfo(markFile).isSymLink()) {
        zWarning().noquote() << "the mark of the run in" << path_ << "is a link; the run is saved again";
        return EarlierSave::None;
    }
    bool found = false;
    const QJsonObject mark = readJson(markFile, &found);
    if (!found)
        return EarlierSave::None;
    const QJsonObject restMark = mark.value(kRestKey).toObject();
    // A save puts its files right inside the kind's folder and nowhere
    // else: a mark naming another place is damage (or of a folder copied
    // from elsewhere), and nothing it names is this run's save. (A file not
    // named yet is not placed yet.)
    const QString folder = folderOf(kind_);
    for (const QJsonObject& marked : {mark, restMark}) {
        const QString file = marked.value(kFileKey).toString();
        if (!file.isEmpty() && !isRightInside(file, folder)) {
            zWarning().noquote() << "the mark of the run in" << path_ << "names" << file << "outside" << folder
                                 << "where no save goes; the run is saved again";
            return EarlierSave::None;
        }
    }
    bool whole = true;
    for (const bool isRest : {false, true}) {
        const QJsonObject& marked = isRest ? restMark : mark;
        if (marked.isEmpty())
            continue;
        switch (findMarked(marked)) {
        case Found::Whole:
            earlierFiles_ << QFileInfo(marked.value(kFileKey).toString()).absoluteFilePath();
            break;
        case Found::Unproven:
            zWarning().noquote() << "the mark of the run in" << path_ << "names" << marked.value(kFileKey).toString()
                                 << "by its name and size alone; the run is saved again";
            // Taken as this save's only where it holds what the save makes.
            earlierFiles_ << QFileInfo(marked.value(kFileKey).toString()).absoluteFilePath();
            whole = false;
            break;
        case Found::Another:
            zWarning().noquote() << "the mark of the run in" << path_ << "names" << marked.value(kFileKey).toString()
                                 << "which is not the file its save made; that stays as it is, the run is saved again";
            whole = false;
            break;
        case Found::NotPlaced:
            whole = false;
            break;
        case Found::Cut:
            whole = false;
            if (!setAside(marked.value(kFileKey).toString(), qint64(marked.value(kSizeKey).toDouble()),
                          isRest, notes, error))
                return EarlierSave::Failed;
            break;
        }
    }
    if (!whole)
        return EarlierSave::None;
    saved->file = mark.value(kFileKey).toString();
    saved->size = qint64(mark.value(kSizeKey).toDouble());
    saved->count = qint64(mark.value(kCountKey).toDouble());
    saved->restFile = restMark.value(kFileKey).toString();
    saved->restSize = qint64(restMark.value(kSizeKey).toDouble());
    saved->heldRows = qint64(mark.value(kHeldRowsKey).toDouble());
    saved->heldBytes = qint64(mark.value(kHeldBytesKey).toDouble());
    for (const QJsonValue& note : mark.value(kNotesKey).toArray())
        saved->notes << note.toString();
    return EarlierSave::Saved;
}

bool UnsavedRun::setAside(const QString& file, qint64 size, bool isRest, QStringList* notes, QString* error)
{
    const QFileInfo info(file);
    // What it holds as it is found, told after it has moved.
    const qint64 held = info.size();
    const QString suffix = info.suffix();
    // A name the file system takes, numbered as far as the names tried go.
    const QString aside
        = NewFile::fittedName(info.absolutePath(), info.completeBaseName(),
                              QStringLiteral("_incomplete") + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix),
                              QStringLiteral("_%1").arg(kNamesTried).size());
    const auto cannot = [error, &file](const QString& why) {
        *error = tr("%1 does not match its save and cannot be set aside (%2)").arg(QDir::toNativeSeparators(file), why);
        return false;
    };
    for (int n = 1; n <= kNamesTried; ++n) {
        const QString name = NewFile::numberedName(aside, n);
        if (NewFile::isTaken(name))
            continue;
        bool linked = false;
        QString systemError;
        NewFile::Placed placed = NewFile::place(file, name, &linked, &systemError);
        if (placed == NewFile::Placed::NoLinks) {
            placed = NewFile::copyAs(file, name, &systemError);
            linked = placed == NewFile::Placed::Done;
        }
        if (placed == NewFile::Placed::Taken)
            continue;
        if (placed != NewFile::Placed::Done)
            return cannot(systemError.isEmpty() ? tr("it lies on another disk") : systemError);
        if (linked && !QFile::remove(file)) {
            QFile::remove(name);
            return cannot(tr("it cannot be renamed"));
        }
        JournalFile::syncFolder(info.absolutePath());
        zWarning().noquote() << file << "holds" << held << "bytes, its save" << size << "; it is set aside as" << name;
        const int bytes = JournalFile::pluralOf(held);
        *notes << (isRest ? tr("The file of its unreadable bytes was not whole (%1 byte(s)) and was set aside as %2.",
                               nullptr, bytes)
                          : tr("The file it had been saved as was not whole (%1 byte(s)) and was set aside as %2.",
                               nullptr, bytes))
                      .arg(JournalFile::countText(held), QDir::toNativeSeparators(name));
        return true;
    }
    return cannot(tr("no free name"));
}

void UnsavedRun::unmark()
{
    // The mark first: a mark never names what is no longer staged.
    QFile::remove(filePath(QLatin1String(kSavedName)));
    QFile::remove(stagingPath());
    QFile::remove(filePath(QLatin1String(kRestStagingName)));
}

void UnsavedRun::remove()
{
    if (path_.isEmpty())
        return;
    if (lock_) {
        lock_->unlock();
        lock_.reset();
    }
    const QFileInfo info(path_);
    if (info.isSymLink()) {
        // A run reached through a link: the link goes (at once, as a whole),
        // and then the mark this run's save left in what it leads to; the
        // rest there stays as it was.
        const QString leadsTo = info.canonicalFilePath();
        if (QFile::remove(path_)) {
            JournalFile::syncFolder(info.absolutePath());
            if (!leadsTo.isEmpty())
                QFile::remove(leadsTo + QLatin1Char('/') + QLatin1String(kSavedName));
        } else {
            zWarning().noquote() << "the link to a saved run could not be removed:" << path_;
        }
        path_.clear();
        return;
    }
    // First out of sight of the next start, then away.
    const QString hidden = info.absolutePath() + QLatin1Char('/') + kHiddenPrefix + info.fileName();
    QString removing = path_;
    if (QDir().rename(path_, hidden)) {
        removing = hidden;
        JournalFile::syncFolder(info.absolutePath());
        reach(Step::Hidden);
    }
    if (!removeRunFolder(removing))
        zWarning().noquote() << "the folder of a saved run could not be removed:" << removing;
    path_.clear();
}

void UnsavedRun::release()
{
    if (lock_) {
        lock_->unlock();
        lock_.reset();
    }
    path_.clear();
}

namespace {

// What an interrupted removal left under the hidden name.
QStringList hiddenFolders(const QDir& root)
{
    return root.entryList({kHiddenPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

bool UnsavedRun::holdsWork()
{
    const QDir root(folder());
    return !root.isEmpty(QDir::Dirs | QDir::NoDotAndDotDot) || !hiddenFolders(root).isEmpty();
}

std::vector<std::unique_ptr<UnsavedRun>> UnsavedRun::abandoned(std::vector<LeftAlone>* leftAlone)
{
    std::vector<std::unique_ptr<UnsavedRun>> runs;
    const QDir root(folder());
    for (const QString& name : hiddenFolders(root)) {
        if (!removeRunFolder(root.filePath(name)))
            zWarning().noquote() << "the folder of a saved run could not be removed:" << root.filePath(name);
    }

    const QFileInfoList folders = root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // Each run is read once, however many links lead to it: a link to a
    // folder that is one of the runs' itself, or that another link led to
    // already, is passed over.
    QSet<QString> reached;
    for (const QFileInfo& info : folders) {
        if (!info.isSymLink())
            reached << info.canonicalFilePath();
    }
    for (const QFileInfo& info : folders) {
        if (info.isSymLink()) {
            const QString leadsTo = info.canonicalFilePath();
            if (reached.contains(leadsTo)) {
                zInfo().noquote() << "the link" << info.absoluteFilePath() << "leads to the run in" << leadsTo
                                  << "read there";
                continue;
            }
            reached << leadsTo;
        }
        reach(Step::Found);
        auto run = std::make_unique<UnsavedRun>();
        QString reason;
        if (!run->lock(info.absoluteFilePath(), &reason)) {
            if (!reason.isEmpty() && leftAlone)
                leftAlone->push_back(LeftAlone{info.absoluteFilePath(), reason});
            continue;
        }
        run->path_ = info.absoluteFilePath();
        const FileKinds files = run->fileKinds();
        if (files.recording && files.exported) {
            // Saved as either, the other's files would go unread.
            zWarning().noquote() << "the folder" << run->path_
                                 << "holds the files of a recording and of a data export; left alone";
            if (leftAlone)
                leftAlone->push_back(LeftAlone{run->path_, tr("it holds the files of a recording and those of a "
                                                              "data export")});
            run->release();
            continue;
        }
        // A folder of the runs' own is a run by its name too; one a link
        // leads to (the user's) only by what it holds: else a run's name
        // would make its files the save's work.
        const bool holdsNone = !files.recording && !files.exported;
        if (!run->readDescription(files) && ((info.isSymLink() && holdsNone) || !run->inferDescription(files))) {
            zWarning().noquote() << "the folder" << run->path_ << "is not a recording or a data export; left alone";
            if (leftAlone)
                leftAlone->push_back(LeftAlone{run->path_, tr("it holds no recording or data export")});
            run->release();
            continue;
        }
        runs.push_back(std::move(run));
    }
    return runs;
}
