#pragma once

#include "common/zdownloadnotifier.h"

#include <QHash>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVector>

class QFile;
class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// Fetches files over HTTP GET into a local folder. A file being received is
// named with ".downloading" after its final name and gets the final name only
// when the transfer has succeeded: a final answer 200 with the whole body, no
// redirect, nothing that stalled, and a successful move to the final name.
// The file name comes from the URL and must stay inside the target folder.
// GUI thread only; download() and downloads() wait in a nested event loop.
class ZDownloadManager : public QObject
{
    Q_OBJECT
public:
    static ZDownloadManager* me;

    // Makes the manager on the first call; later calls return it.
    static ZDownloadManager* createInstance(QObject* parent = nullptr);
    // Running transfers end as failures: their partial files are removed and
    // their notifiers report false.
    ~ZDownloadManager() override;

    // One transfer in progress.
    struct DownloadPointer
    {
        QSharedPointer<QNetworkReply> reply;
        QFile* file = nullptr;          // deleted (deleteLater) with the entry
        QSharedPointer<ZDownloadNotifier> notifier;
        QTimer* stallTimer = nullptr;   // a child of the reply
        QString failure;                // set when this side ended the transfer
        qint64 bytesWritten = 0;
    };

    // Fetches url into targetDirPath and waits; the saved file's path, or an
    // empty text on any failure, whose reason then goes to failure (when
    // given).
    QString download(const QUrl& url, const QString& targetDirPath, bool overWriteOldFile,
                     QString* failure = nullptr);
    // Fetches all urls at the same time and waits for all; one success flag
    // per url, in order.
    QVector<bool> downloads(const QStringList& urls, const QString& targetDirPath, bool overWriteOldFile);

    // True for the HTTP status codes 301, 302, 303, 305, 307 and 308.
    static bool isHttpRedirect(QNetworkReply* reply);
    // A name that is safe to join with a folder: not empty, not "." or "..",
    // no path separator, not absolute.
    static bool isConfinedFileName(const QString& fileName);

    // A transfer that receives nothing for this long is aborted as failed.
    static constexpr int kDefaultStallTimeoutMs = 30000;
    void setStallTimeout(int ms) { stallTimeoutMs_ = ms; }
    int stallTimeout() const { return stallTimeoutMs_; }

public slots:
    // Chooses the local name and starts the transfer; null when it can't
    // start. Without overwriting, a name that is taken (or being received by
    // another download) becomes "<base>_<n>.<suffix>". With overwriting, an
    // existing file is removed now.
    QSharedPointer<ZDownloadNotifier> startDownload(const QUrl& url, const QString& targetDirPath,
                                                    bool overWriteOldFile = false,
                                                    bool needProgressNotify = false);
    // Opens the file and sends the request; false when the file can't be opened.
    bool downloadSlot(QSharedPointer<ZDownloadNotifier> notifier, bool needProgress);

private:
    explicit ZDownloadManager(QObject* parent);

    void handleReadyRead(QNetworkReply* reply);
    void handleStalled(QNetworkReply* reply);
    void handleFinished(QNetworkReply* reply);
    // Whether a running download is receiving the file of this final path.
    bool isBeingReceived(const QString& path) const;

    QNetworkAccessManager* networkAccessManager_;
    QHash<QNetworkReply*, DownloadPointer> runningDownloads_;
    int stallTimeoutMs_ = kDefaultStallTimeoutMs;
};
