#pragma once

#include <QMetaType>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QUrl>

// The caller's handle to one download. Made without a parent and owned only by
// shared handles whose deleter is deleteLater().
class ZDownloadNotifier : public QObject
{
    Q_OBJECT
public:
    explicit ZDownloadNotifier(QObject* parent = nullptr);

    void setUrl(const QUrl& url) { url_ = url; }
    QUrl url() const { return url_; }
    // Final path of the file, chosen when the download starts.
    void setFileName(const QString& fileName) { fileName_ = fileName; }
    QString fileName() const { return fileName_; }
    // The path while the file is being received.
    QString fileNameDownloading() const { return fileName_ + skDownloadingExtension_; }
    void setDownloadSuccessed(bool successed) { downloadSuccessed_ = successed; }
    bool isDownloadSuccessed() const { return downloadSuccessed_; }
    // Set together with the outcome, just before downloadFinished.
    void setDownloadFinished(bool finished) { downloadFinished_ = finished; }
    bool isDownloadFinished() const { return downloadFinished_; }
    // Why a finished download failed, in the network's or the file's words
    // ("Host x not found", "HTTP status 500"); empty after success.
    void setFailure(const QString& failure) { failure_ = failure; }
    QString failure() const { return failure_; }

    static const QString skDownloadingExtension_; // ".downloading"

signals:
    // Exactly once per started download, after the file got its final name
    // or was removed.
    void downloadFinished(bool success);
    // Only when progress was asked for.
    void downloadProgress(qlonglong bytesReceived, qlonglong bytesTotal);

private:
    QString fileName_;
    QUrl url_;
    QString failure_;
    bool downloadSuccessed_ = false;
    bool downloadFinished_ = false;
};

using ZDownloadNotifierPointer = QSharedPointer<ZDownloadNotifier>;
Q_DECLARE_METATYPE(ZDownloadNotifierPointer)
