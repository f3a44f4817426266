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
#include <QSaveFile>

namespace {

const QString kKindKey = QStringLiteral("kind");
const QString kTargetKey = QStringLiteral("target");

QString kindName(UnsavedRun::Kind kind)
{
    return kind == UnsavedRun::Kind::Recording ? QStringLiteral("recording") : QStringLiteral("export");
}

QJsonObject readJson(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Writes the description whole or not at all; an empty text on success.
QString writeJson(const QString& fileName, const QJsonObject& object)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return JournalFile::writeFailureText(fileName, file.errorString(), file.error());
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Indented);
    if (file.write(bytes) != bytes.size() || !file.commit())
        return JournalFile::writeFailureText(fileName, file.errorString(), file.error());
    return QString();
}

} // namespace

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

bool UnsavedRun::lock(const QString& path)
{
    lock_ = std::make_unique<QLockFile>(path + QLatin1Char('/') + QLatin1String(kLockName));
    // Only a lock of a process that has gone (or of an earlier start of the
    // system) is taken over, however long a run of a living one lasts.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0))
        return true;
    lock_.reset();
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
        const QString candidate = QStringLiteral("%1_%2").arg(stem).arg(n);
        if (!QFileInfo::exists(candidate) && QDir().mkdir(candidate)) {
            path = candidate;
            break;
        }
    }
    if (path.isEmpty()) {
        errorString_ = JournalFile::writeFailureText(stem, tr("the folder cannot be made"));
        return false;
    }
    if (!lock(path)) {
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
    const QJsonObject description = readJson(filePath(QLatin1String(kDescriptionName)));
    const QString kind = description.value(kKindKey).toString();
    targetName_ = QFileInfo(description.value(kTargetKey).toString()).fileName();
    if (targetName_.isEmpty())
        return false;
    if (kind == kindName(Kind::Recording))
        kind_ = Kind::Recording;
    else if (kind == kindName(Kind::Export))
        kind_ = Kind::Export;
    else
        return false;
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
    if (!QDir(path_).removeRecursively())
        zWarning().noquote() << "the folder of a saved run could not be removed:" << path_;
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

std::vector<std::unique_ptr<UnsavedRun>> UnsavedRun::abandoned()
{
    std::vector<std::unique_ptr<UnsavedRun>> runs;
    const QFileInfoList folders = QDir(folder()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& info : folders) {
        auto run = std::make_unique<UnsavedRun>();
        if (!run->lock(info.absoluteFilePath()))
            continue; // its process works on it
        run->path_ = info.absoluteFilePath();
        if (!run->readDescription()) {
            zWarning().noquote() << "the unsaved run" << run->path_ << "has no readable description; left alone";
            run->release();
            continue;
        }
        runs.push_back(std::move(run));
    }
    return runs;
}
