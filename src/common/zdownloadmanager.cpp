/*
 * Runs each transfer as an entry in a table keyed by its reply. startDownload() picks the local
 * name, downloadSlot() opens the file and sends the request, handleReadyRead() writes what
 * arrives, and handleFinished() judges the outcome. A write error or a stall only notes its reason
 * and aborts the reply, so that these cases are settled in handleFinished() too. There the entry
 * leaves the table, the file is named or removed, and the notifier gets the result before it
 * signals. download() and downloads() build on startDownload() and wait for that signal in a local
 * event loop.
 */
#include "common/zdownloadmanager.h"

#include "common/zlog.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryFile>
#include <QTimer>

ZDownloadManager* ZDownloadManager::me = nullptr;

namespace {

// The deleter of the shared handles. Deletion waits for the event loop, because the last handle
// may be dropped inside a slot that the object's own signal is still calling.
void deleteLaterObject(QObject* object)
{
    if (object)
        object->deleteLater();
}

QString encodedUrl(const QUrl& url)
{
    return QString::fromLatin1(url.toEncoded());
}

} // namespace

ZDownloadManager* ZDownloadManager::createInstance(QObject* parent)
{
    if (!me)
        me = new ZDownloadManager(parent);
    return me;
}

ZDownloadManager::ZDownloadManager(QObject* parent)
    : QObject(parent)
    , networkAccessManager_(new QNetworkAccessManager(this))
{
    qRegisterMetaType<QSharedPointer<ZDownloadNotifier>>("QSharedPointer<ZDownloadNotifier>");
}

ZDownloadManager::~ZDownloadManager()
{
    if (me == this)
        me = nullptr;
    // The table is emptied before any notifier signals, so a slot that runs during the loop finds
    // no transfer still listed.
    const QList<DownloadPointer> running = runningDownloads_.values();
    runningDownloads_.clear();
    for (const DownloadPointer& entry : running) {
        // abort() emits finished, which must not come back into the manager while it is being
        // destroyed.
        entry.reply->disconnect(this);
        entry.reply->abort();
        entry.file->close();
        entry.file->remove();
        delete entry.file;
        entry.notifier->setFailure(tr("the download was cut short"));
        entry.notifier->setDownloadSuccessed(false);
        entry.notifier->setDownloadFinished(true);
        // Also ends the local loops of download() and downloads(), which would otherwise go on
        // waiting for a transfer that is gone.
        emit entry.notifier->downloadFinished(false);
    }
}

bool ZDownloadManager::isHttpRedirect(QNetworkReply* reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status == 301 || status == 302 || status == 303 || status == 305 || status == 307 || status == 308;
}

// "a.zip" passes, while "..", "b/a.zip" and "b\a.zip" are refused. The backslash is refused on
// every platform, not only where it separates folders.
bool ZDownloadManager::isConfinedFileName(const QString& fileName)
{
    return !fileName.isEmpty() && fileName != QLatin1String(".") && fileName != QLatin1String("..")
        && !fileName.contains(QLatin1Char('/')) && !fileName.contains(QLatin1Char('\\'))
        && !fileName.contains(QChar(0)) && !QDir::isAbsolutePath(fileName);
}

// A look at the disk is not enough: until the transfer ends, only the ".downloading" file exists
// and the final name still seems free. Downloads without a target folder have no name yet and are
// passed over.
bool ZDownloadManager::isBeingReceived(const QString& path) const
{
    const QString wanted = QFileInfo(path).absoluteFilePath();
    for (const DownloadPointer& entry : runningDownloads_) {
        const QString name = entry.notifier->fileName();
        if (!name.isEmpty() && QFileInfo(name).absoluteFilePath() == wanted)
            return true;
    }
    return false;
}

QSharedPointer<ZDownloadNotifier> ZDownloadManager::startDownload(const QUrl& url, const QString& targetDirPath,
                                                                  bool overWriteOldFile, bool needProgressNotify)
{
    QSharedPointer<ZDownloadNotifier> notifier;
    if (!url.isValid()) {
        zDebug().noquote() << "!url.isValid()";
        return notifier;
    }
    // The name is checked in its decoded form, since an encoded separator such as %2F turns into a
    // real one only by decoding.
    const QString fileName = url.fileName(QUrl::FullyDecoded);
    if (fileName.isEmpty()) {
        zDebug().noquote() << "fileName.isEmpty()";
        return notifier;
    }
    if (!isConfinedFileName(fileName)) {
        zWarning().noquote() << "!isConfinedFileName(fileName):" << fileName << "refused for" << encodedUrl(url);
        return notifier;
    }

    notifier = QSharedPointer<ZDownloadNotifier>(new ZDownloadNotifier, deleteLaterObject);
    notifier->setUrl(url);

    if (!targetDirPath.isEmpty()) {
        QDir targetDir(targetDirPath);
        if (!targetDir.exists() && !targetDir.mkdir(targetDir.path())) {
            zDebug().noquote() << "!targetDir.mkdir(targetDir.path())";
            return {};
        }
        QString candidate = targetDir.filePath(fileName);
        const QFileInfo info(candidate);
        const QString baseName = info.baseName();
        const QString suffix = info.completeSuffix();
        // Even with overwriting, a name that a running transfer will take is left alone, and this
        // download gets a numbered name below. An old file that can't be removed ends the attempt
        // before anything is sent.
        if (QFileInfo::exists(candidate) && overWriteOldFile && !isBeingReceived(candidate)
            && !QFile::remove(candidate)) {
            zDebug().noquote() << "!QFile::remove(candidate)" << candidate;
            return {};
        }
        if (QFileInfo::exists(candidate) || isBeingReceived(candidate)) {
            for (int counter = 1;; ++counter) {
                // The number goes before the first dot: archive.tar.gz becomes archive_1.tar.gz,
                // then archive_2.tar.gz, until a name is neither on the disk nor being received.
                candidate = targetDir.filePath(QStringLiteral("%1_%2.%3").arg(baseName).arg(counter).arg(suffix));
                if (!QFileInfo::exists(candidate) && !isBeingReceived(candidate))
                    break;
            }
        }
        notifier->setFileName(candidate);
    }

    // The caller gets either a handle whose transfer is running or null, so a null handle means
    // that no signal will follow.
    if (!downloadSlot(notifier, needProgressNotify))
        notifier.reset();
    return notifier;
}

// The file is opened before the request is sent, so a failure here leaves no reply to abort and no
// entry to take back.
bool ZDownloadManager::downloadSlot(QSharedPointer<ZDownloadNotifier> notifier, bool needProgress)
{
    if (!notifier)
        return false;
    QFile* file = nullptr;
    if (!notifier->fileName().isEmpty()) {
        file = new QFile(notifier->fileNameDownloading());
    } else {
        // No target folder: a fresh file in the temporary folder, which
        // becomes the download's path when the transfer succeeds.
        const QString name = notifier->url().fileName(QUrl::FullyDecoded);
        auto* temporary = new QTemporaryFile(QDir::tempPath() + QStringLiteral("/XXXXXX_") + name);
        // Holds until handleFinished() turns it off after a success; on every other way out the
        // file goes away with its object.
        temporary->setAutoRemove(true);
        file = temporary;
    }
    // The open() without a mode belongs to QTemporaryFile and makes the unique name; it can't be
    // reached through a QFile pointer, hence the cast.
    const bool opened = qobject_cast<QTemporaryFile*>(file)
        ? static_cast<QTemporaryFile*>(file)->open()
        : file->open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (!opened) {
        zDebug().noquote() << "!file->open(QIODevice::WriteOnly)" << file->fileName();
        delete file;
        return false;
    }

    QNetworkReply* rawReply = networkAccessManager_->get(QNetworkRequest(notifier->url()));
    DownloadPointer entry;
    entry.reply = QSharedPointer<QNetworkReply>(rawReply, deleteLaterObject);
    entry.file = file;
    entry.notifier = notifier;
    if (needProgress)
        connect(rawReply, &QNetworkReply::downloadProgress, notifier.data(), &ZDownloadNotifier::downloadProgress);
    connect(rawReply, &QNetworkReply::readyRead, this, [this, rawReply] { handleReadyRead(rawReply); });

    // The timer measures silence, not the whole transfer: with 30000 ms, a reply that brings data
    // every 20 seconds may run for hours. A limit of 0 or less means no timer at all.
    if (stallTimeoutMs_ > 0) {
        entry.stallTimer = new QTimer(rawReply);
        entry.stallTimer->setSingleShot(true);
        entry.stallTimer->setInterval(stallTimeoutMs_);
        connect(entry.stallTimer, &QTimer::timeout, this, [this, rawReply] { handleStalled(rawReply); });
        entry.stallTimer->start();
    }
    // The handlers ignore a reply that the table doesn't hold, so the entry has to be in place
    // before finished can be handled.
    runningDownloads_.insert(rawReply, entry);
    connect(rawReply, &QNetworkReply::finished, this, [this, rawReply] { handleFinished(rawReply); });
    return true;
}

void ZDownloadManager::handleReadyRead(QNetworkReply* reply)
{
    auto entry = runningDownloads_.find(reply);
    if (entry == runningDownloads_.end())
        return;
    if (entry->stallTimer)
        entry->stallTimer->start();
    const QByteArray chunk = reply->readAll();
    // Once a failure is noted, later data is read but dropped, so the first reason stays the one
    // reported.
    if (chunk.isEmpty() || !entry->failure.isEmpty())
        return;
    // A short write counts as an error too, since the file would have a gap from here on.
    if (entry->file->write(chunk) != chunk.size()) {
        entry->failure = tr("could not write %1: %2").arg(entry->file->fileName(),
                                                                      entry->file->errorString());
        // The reason has to be set before this call: abort() emits finished, and handleFinished()
        // then takes the entry out of the table. The iterator must not be used afterwards.
        reply->abort(); // ends in handleFinished
        return;
    }
    entry->bytesWritten += chunk.size();
}

void ZDownloadManager::handleStalled(QNetworkReply* reply)
{
    auto entry = runningDownloads_.find(reply);
    if (entry == runningDownloads_.end())
        return;
    entry->failure = tr("no data received for %1 ms").arg(stallTimeoutMs_);
    reply->abort(); // ends in handleFinished
}

void ZDownloadManager::handleFinished(QNetworkReply* reply)
{
    if (!runningDownloads_.contains(reply))
        return;
    // Whatever arrived with the end still belongs to the body.
    if (reply->bytesAvailable() > 0)
        handleReadyRead(reply);
    // Taken out before the reply is aborted and the notifier signals, so that nothing can finish
    // the same transfer twice. The copy also keeps the notifier and the reply alive until this
    // method returns.
    const DownloadPointer entry = runningDownloads_.take(reply);
    if (entry.stallTimer)
        entry.stallTimer->stop();

    const QString address = encodedUrl(reply->url());
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The declared length counts the bytes on the wire, which differ from the
    // body when the network layer has unpacked an encoded transfer.
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    const QVariant contentLength = encoding.isEmpty() || encoding == "identity"
        ? reply->header(QNetworkRequest::ContentLengthHeader)
        : QVariant();
    QString failure;
    // The first cause that applies is reported. This side's own reason comes first, because
    // abort() leaves a network error on the reply as well. The length comes last: 1000 bytes
    // declared and 600 written gives "600 of 1000 bytes received", and a reply that declares no
    // length skips this check.
    if (!entry.failure.isEmpty()) {
        failure = entry.failure;
    } else if (reply->error() != QNetworkReply::NoError) {
        failure = reply->errorString();
    } else if (isHttpRedirect(reply)) {
        // A redirect page is not the file that was asked for.
        failure = tr("the request was redirected (HTTP status %1)").arg(status);
    } else if (status != 200) {
        failure = tr("HTTP status %1").arg(status);
    } else if (contentLength.isValid() && contentLength.toLongLong() != entry.bytesWritten) {
        failure = tr("%1 of %2 bytes received").arg(entry.bytesWritten).arg(contentLength.toLongLong());
    }
    if (!failure.isEmpty())
        zDebug().noquote() << QStringLiteral("Download of %1 failed: %2").arg(address, failure);
    bool success = failure.isEmpty();

    reply->disconnect(this);
    reply->abort();
    // Writes are buffered, so a full disk may show only here and still turns a success into a
    // failure.
    if (success && !entry.file->flush()) {
        failure = tr("could not write %1: %2").arg(entry.file->fileName(), entry.file->errorString());
        zDebug().noquote() << "!file->flush()" << entry.file->errorString();
        success = false;
    }
    // Closed before the rename below, which Windows refuses for an open file.
    entry.file->close();

    ZDownloadNotifier* notifier = entry.notifier.data();
    if (auto* temporary = qobject_cast<QTemporaryFile*>(entry.file)) {
        if (success) {
            temporary->setAutoRemove(false);
            // The notifier had no file name until now; download() returns this one to its caller.
            notifier->setFileName(temporary->fileName());
        } else {
            temporary->remove();
        }
    } else if (success) {
        // QFile::rename() doesn't replace an existing file. If one has appeared under the final
        // name during the transfer, it stays, and the download fails and loses its partial file.
        if (!QFile::rename(notifier->fileNameDownloading(), notifier->fileName())) {
            failure = tr("could not name the file %1").arg(notifier->fileName());
            zDebug().noquote() << "!QFile::rename(fileNameDownloading, fileName)" << notifier->fileName();
            QFile::remove(notifier->fileNameDownloading());
            success = false;
        }
    } else {
        QFile::remove(notifier->fileNameDownloading());
    }
    entry.file->deleteLater();

    // The result is stored before the signal, because the waiting lambdas read it from the
    // notifier and not from the signal's argument.
    notifier->setFailure(failure);
    notifier->setDownloadSuccessed(success);
    notifier->setDownloadFinished(true);
    emit notifier->downloadFinished(success);
}

QString ZDownloadManager::download(const QUrl& url, const QString& targetDirPath, bool overWriteOldFile,
                                  QString* failure)
{
    const QSharedPointer<ZDownloadNotifier> notifier = startDownload(url, targetDirPath, overWriteOldFile, false);
    if (!notifier) {
        if (failure)
            *failure = tr("the download of %1 could not start").arg(encodedUrl(url));
        return QString();
    }
    bool success = notifier->isDownloadSuccessed();
    // Waiting for a signal that has already been sent would never end, so the state is asked
    // first.
    if (!notifier->isDownloadFinished()) {
        QEventLoop loop;
        // With the loop as context, the connection ends with the loop, and the references the
        // lambda holds are not used after this block.
        connect(notifier.data(), &ZDownloadNotifier::downloadFinished, &loop, [&](bool) {
            success = notifier->isDownloadSuccessed();
            loop.quit();
        });
        loop.exec();
    }
    if (failure)
        *failure = success ? QString() : notifier->failure();
    return success ? notifier->fileName() : QString();
}

QVector<bool> ZDownloadManager::downloads(const QStringList& urls, const QString& targetDirPath,
                                          bool overWriteOldFile)
{
    QVector<bool> results(urls.size(), false);
    // Counts the transfers still awaited. Of three urls with one refused, it drops to 2 in the
    // loop below, and the second signal ends the wait.
    int signalsUnReceived = urls.size();
    QEventLoop loop;
    for (int i = 0; i < urls.size(); ++i) {
        const QSharedPointer<ZDownloadNotifier> notifier =
            startDownload(QUrl(urls.at(i), QUrl::TolerantMode), targetDirPath, overWriteOldFile, false);
        if (!notifier) {
            --signalsUnReceived;
            zDebug().noquote() << "!notifier --signalsUnReceived" << signalsUnReceived;
            continue;
        }
        // The lambda's copy of the handle keeps the notifier alive after this round of the loop,
        // and is released when the local event loop is destroyed.
        connect(notifier.data(), &ZDownloadNotifier::downloadFinished, &loop,
                [notifier, i, &results, &signalsUnReceived, &loop](bool) {
                    results[i] = notifier->isDownloadSuccessed();
                    --signalsUnReceived;
                    zDebug().noquote() << "downloadFinished --signalsUnReceived" << signalsUnReceived;
                    if (signalsUnReceived <= 0)
                        loop.quit();
                });
    }
    // With an empty list, or when no url could start, no signal would come to end the loop.
    if (signalsUnReceived > 0)
        loop.exec();
    return results;
}
