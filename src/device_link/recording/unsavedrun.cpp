#include "device_link/recording/unsavedrun.h"

#include "common/zlog.h"
#include "common/zpathlocal.h"
#include "device_link/recording/journalfile.h"
#include "device_link/recording/newfile.h"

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
#include <QSysInfo>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace {

const QString kKindKey = QStringLiteral("kind");
const QString kTargetKey = QStringLiteral("target");
const QString kFileKey = QStringLiteral("file");
const QString kSizeKey = QStringLiteral("size");
const QString kCountKey = QStringLiteral("count");
const QString kStagedKey = QStringLiteral("staged");
const QLatin1String kHiddenPrefix(".removed_");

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

// The name of the file made when the folder name carries none.
QString fallbackTarget(UnsavedRun::Kind kind, const QString& start)
{
    return QStringLiteral("recovered_%1.%2")
        .arg(start.isEmpty() ? QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")) : start,
             kind == UnsavedRun::Kind::Recording ? QStringLiteral("dat") : QStringLiteral("xlsx"));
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
    const QString fileName = path + QLatin1Char('/') + QLatin1String(kLockName);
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
    if (error == QLockFile::LockFailedError) {
        const bool local = !hasInfo || host.isEmpty() || host == QSysInfo::machineHostName();
        // A living process of this computer works on it: nothing to tell.
        if (local && (isHeld(fileName) || !kCanTellHeld))
            return false;
        if (!local) {
            *reason = tr("it is in use by %1 (process %2) on the computer %3").arg(application).arg(pid).arg(host);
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
        errorString_ = JournalFile::writeFailureText(path + QLatin1Char('/') + QLatin1String(kLockName),
                                                     tr("the lock file cannot be made"));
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

QStringList UnsavedRun::list(const QString& key) const
{
    QStringList values;
    const QJsonArray array = readJson(filePath(QLatin1String(kDescriptionName))).value(key).toArray();
    for (const QJsonValue& value : array)
        values << value.toString();
    return values;
}

bool UnsavedRun::readDescription()
{
    bool found = false;
    const QJsonObject description = readJson(filePath(QLatin1String(kDescriptionName)), &found);
    const QString kind = description.value(kKindKey).toString();
    targetName_ = QFileInfo(description.value(kTargetKey).toString()).fileName();
    if (!found || targetName_.isEmpty())
        return false;
    if (kind == kindName(Kind::Recording))
        kind_ = Kind::Recording;
    else if (kind == kindName(Kind::Export))
        kind_ = Kind::Export;
    else
        return false;
    hasDescription_ = true;
    return true;
}

bool UnsavedRun::inferDescription()
{
    // The kind by the run's files, else by the folder's name.
    const QDir dir(path_);
    const QRegularExpressionMatch match = folderPattern().match(dir.dirName());
    if (QFileInfo::exists(dir.filePath(QStringLiteral("index"))) || QFileInfo::exists(dir.filePath(QStringLiteral("data"))))
        kind_ = Kind::Recording;
    else if (!dir.entryList({QStringLiteral("sheet_*.csv")}, QDir::Files).isEmpty())
        kind_ = Kind::Export;
    else if (match.hasMatch())
        kind_ = match.captured(1) == kindName(Kind::Recording) ? Kind::Recording : Kind::Export;
    else
        return false;
    const QString named = QFileInfo(match.captured(4)).fileName();
    targetName_ = named.isEmpty() ? fallbackTarget(kind_, match.captured(2)) : named;
    hasDescription_ = false;
    return true;
}

bool UnsavedRun::markSaved(const QString& target, qint64 size, qint64 count, QString* error, const QString& staged)
{
    QJsonObject marker;
    marker.insert(kFileKey, QFileInfo(target).absoluteFilePath());
    marker.insert(kSizeKey, double(size));
    marker.insert(kCountKey, double(count));
    if (!staged.isEmpty())
        marker.insert(kStagedKey, QFileInfo(staged).absoluteFilePath());
    *error = writeJson(filePath(QLatin1String(kSavedName)), marker);
    return error->isEmpty();
}

bool UnsavedRun::isSaved(QString* savedFile, qint64* count) const
{
    bool found = false;
    const QJsonObject marker = readJson(filePath(QLatin1String(kSavedName)), &found);
    if (!found)
        return false;
    const QString file = marker.value(kFileKey).toString();
    const QFileInfo info(file);
    if (file.isEmpty() || !info.isFile() || info.size() != qint64(marker.value(kSizeKey).toDouble(-1)))
        return false;
    *savedFile = file;
    *count = qint64(marker.value(kCountKey).toDouble());
    return true;
}

bool UnsavedRun::setAsideMismatch(QString* setAside, qint64* size, QString* error)
{
    setAside->clear();
    *size = 0;
    bool found = false;
    const QJsonObject marker = readJson(filePath(QLatin1String(kSavedName)), &found);
    const QString file = marker.value(kFileKey).toString();
    const QFileInfo info(file);
    // While the file to take the name is still there, the name was not
    // taken by this run: the file under it is another's.
    const QString staged = marker.value(kStagedKey).toString();
    if (!found || file.isEmpty() || !info.isFile() || info.size() == qint64(marker.value(kSizeKey).toDouble(-1))
        || (!staged.isEmpty() && QFileInfo::exists(staged)))
        return true;
    const QString suffix = info.suffix();
    const QString aside = info.absolutePath() + QLatin1Char('/') + info.completeBaseName()
        + QStringLiteral("_incomplete") + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const QString name = NewFile::freeName(aside);
        bool linked = false;
        QString systemError;
        const NewFile::Placed placed = NewFile::place(file, name, &linked, &systemError);
        if (placed == NewFile::Placed::Taken)
            continue;
        if (placed != NewFile::Placed::Done) {
            *error = tr("%1 does not match its save and cannot be set aside (%2)")
                         .arg(QDir::toNativeSeparators(file),
                              systemError.isEmpty() ? tr("it lies on another disk") : systemError);
            return false;
        }
        if (linked && !QFile::remove(file)) {
            QFile::remove(name);
            *error = tr("%1 does not match its save and cannot be set aside (%2)")
                         .arg(QDir::toNativeSeparators(file), tr("it cannot be renamed"));
            return false;
        }
        JournalFile::syncFolder(info.absolutePath());
        zWarning().noquote() << file << "holds" << info.size() << "bytes, its save" << marker.value(kSizeKey).toDouble()
                             << "; it is set aside as" << name;
        *setAside = name;
        *size = info.size();
        return true;
    }
    *error = tr("%1 does not match its save and cannot be set aside (%2)")
                 .arg(QDir::toNativeSeparators(file), tr("no free name"));
    return false;
}

void UnsavedRun::unmark()
{
    QFile::remove(filePath(QLatin1String(kSavedName)));
    QFile::remove(stagingPath());
}

bool UnsavedRun::publish(const QString& staged, QString* target, qint64 count, QString* error,
                         const JournalFile::Progress& progress)
{
    error->clear();
    QFile file(staged);
    if (!file.open(QIODevice::ReadWrite) || !JournalFile::sync(file)) {
        *error = JournalFile::writeFailureText(staged, file.errorString(), file.error());
        return false;
    }
    const qint64 size = file.size();
    file.close();
    reach(Step::CopyMade);
    const QString targetFolder = QFileInfo(*target).absolutePath();
    const auto failed = [this](const QString& copy) {
        if (!copy.isEmpty())
            QFile::remove(copy);
        unmark();
        return false;
    };
    // What takes the name: the staged file, or its copy on target's disk.
    QString source = staged;
    QString copy;
    QString name = *target;
    bool linked = false;
    for (int attempt = 0;; ++attempt) {
        if (!markSaved(name, size, count, error, source))
            return failed(copy);
        reach(Step::Marked);
        QString systemError;
        const NewFile::Placed placed = NewFile::place(source, name, &linked, &systemError);
        if (placed == NewFile::Placed::Done)
            break;
        if (placed == NewFile::Placed::Taken && attempt < 1000) {
            // Taken while the file was built: the next free name.
            zInfo().noquote() << name << "was taken meanwhile; the next free name is tried";
            name = NewFile::freeName(*target);
            continue;
        }
        if (placed == NewFile::Placed::OtherDisk && copy.isEmpty()) {
            copy = NewFile::copyInto(staged, targetFolder, name, error, progress);
            if (copy.isEmpty())
                return failed(copy);
            source = copy;
            continue;
        }
        *error = JournalFile::writeFailureText(name, systemError.isEmpty() ? tr("no free name") : systemError);
        return failed(copy);
    }
    // Only a name on the disk is a saved file: else the save fails, and the
    // run stays whole.
    if (!JournalFile::syncFolder(targetFolder)) {
        *error = NewFile::folderSyncFailureText(targetFolder);
        NewFile::unplace(source, name, linked);
        zCritical().noquote() << "the save as" << name << "is taken back:" << *error;
        return failed(copy);
    }
    if (linked)
        QFile::remove(source);
    if (!copy.isEmpty())
        QFile::remove(staged);
    *target = name;
    reach(Step::Published);
    return true;
}

void UnsavedRun::remove()
{
    if (path_.isEmpty())
        return;
    if (lock_) {
        lock_->unlock();
        lock_.reset();
    }
    // First out of sight of the next start, then away.
    const QFileInfo info(path_);
    const QString hidden = info.absolutePath() + QLatin1Char('/') + kHiddenPrefix + info.fileName();
    QString removing = path_;
    if (QDir().rename(path_, hidden)) {
        removing = hidden;
        JournalFile::syncFolder(info.absolutePath());
        reach(Step::Hidden);
    }
    if (!QDir(removing).removeRecursively())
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

std::vector<std::unique_ptr<UnsavedRun>> UnsavedRun::abandoned(std::vector<LeftAlone>* leftAlone)
{
    std::vector<std::unique_ptr<UnsavedRun>> runs;
    const QDir root(folder());
    // What an interrupted removal left.
    const QStringList hidden = root.entryList({kHiddenPrefix + QLatin1Char('*')},
                                              QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : hidden)
        QDir(root.filePath(name)).removeRecursively();

    const QFileInfoList folders = root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& info : folders) {
        auto run = std::make_unique<UnsavedRun>();
        QString reason;
        if (!run->lock(info.absoluteFilePath(), &reason)) {
            if (!reason.isEmpty() && leftAlone)
                leftAlone->push_back(LeftAlone{info.absoluteFilePath(), reason});
            continue;
        }
        run->path_ = info.absoluteFilePath();
        if (!run->readDescription() && !run->inferDescription()) {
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
