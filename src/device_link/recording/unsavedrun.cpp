#include "device_link/recording/unsavedrun.h"

#include "common/zlog.h"
#include "common/zpathlocal.h"
#include "device_link/recording/journalfile.h"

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

#include <cstdio>

#ifdef Q_OS_UNIX
#include <cerrno>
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

bool UnsavedRun::markSaved(const QString& target, qint64 size, qint64 count, QString* error)
{
    QJsonObject marker;
    marker.insert(kFileKey, QFileInfo(target).absoluteFilePath());
    marker.insert(kSizeKey, double(size));
    marker.insert(kCountKey, double(count));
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

void UnsavedRun::unmark()
{
    QFile::remove(filePath(QLatin1String(kSavedName)));
    QFile::remove(stagingPath());
}

bool UnsavedRun::publish(const QString& staged, const QString& target, qint64 count, QString* error)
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
    if (!markSaved(target, size, count, error))
        return false;
    reach(Step::Marked);
    const QString targetFolder = QFileInfo(target).absolutePath();
    if (std::rename(QFile::encodeName(staged).constData(), QFile::encodeName(target).constData()) != 0) {
        // Another disk: copied through a save file, which is synced before
        // it takes the name.
        QFile source(staged);
        QSaveFile copy(target);
        bool copied = source.open(QIODevice::ReadOnly) && copy.open(QIODevice::WriteOnly);
        while (copied && !source.atEnd()) {
            const QByteArray block = source.read(JournalFile::kCopyBlockSize);
            copied = !block.isEmpty() && copy.write(block) == block.size();
        }
        if (!copied || !JournalFile::sync(copy) || !copy.commit()) {
            *error = JournalFile::writeFailureText(target, copy.errorString(), copy.error());
            copy.cancelWriting();
            unmark();
            return false;
        }
        source.remove();
    }
    JournalFile::syncFolder(targetFolder);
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
