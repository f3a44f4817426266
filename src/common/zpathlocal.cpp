#include "common/zpathlocal.h"

#include "common/zmakerinfo.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>
#include <QUuid>

QString ZPathLocal::kApplication;
QString ZPathLocal::kColorScheme;
QString ZPathLocal::kUserData;
QString ZPathLocal::kProtocol;
QString ZPathLocal::kModels;
QString ZPathLocal::kLog;
QString ZPathLocal::kScreenShot;
QString ZPathLocal::kExportData;
QString ZPathLocal::kHistoryData;
QString ZPathLocal::kExportCode;
QString ZPathLocal::kRecording;
QString ZPathLocal::kUnsavedData;
QString ZPathLocal::kPicture;
QString ZPathLocal::kTemp;

QString ZPathFtp::kRoot;
QString ZPathFtp::kApplication;
QString ZPathFtp::kNews;
QString ZPathFtp::kRepository;
QString ZPathFtp::kProducts;

namespace {

[[maybe_unused]] const bool ftpPathsReady = [] {
    ZPathFtp::setBaseUrl(QString::fromLatin1(ZMakerInfo::kDownloadServerBaseUrl));
    return true;
}();

QString withoutTrailingSlash(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

bool desktopOpener(const QString& url)
{
    return QDesktopServices::openUrl(QUrl(url, QUrl::TolerantMode));
}

ZUrlOpener urlOpener = desktopOpener;

} // namespace

void ZPathLocal::init()
{
    kApplication = withoutTrailingSlash(QDir::fromNativeSeparators(QCoreApplication::applicationDirPath()));

    const QSettings settings;
    const QString settingsFolder = QFileInfo(settings.fileName()).absolutePath();
    const QString base = withoutTrailingSlash(QDir::fromNativeSeparators(settingsFolder)) + QLatin1Char('/')
        + QCoreApplication::applicationName();

    kColorScheme = base + QStringLiteral("/color_scheme");
    kUserData = base + QStringLiteral("/user_data");
    kProtocol = kUserData + QStringLiteral("/customized_protocol");
    kModels = kUserData + QStringLiteral("/model_data");
    kLog = kUserData + QStringLiteral("/log");
    kScreenShot = kUserData + QStringLiteral("/screenshot");
    kExportData = kUserData + QStringLiteral("/export_data");
    kHistoryData = kUserData + QStringLiteral("/history_data");
    kExportCode = kUserData + QStringLiteral("/export_code");
    kRecording = kUserData + QStringLiteral("/recording_data");
    kUnsavedData = kUserData + QStringLiteral("/unsaved_data");
    kPicture = kUserData + QStringLiteral("/picture");
    kTemp = withoutTrailingSlash(QDir::fromNativeSeparators(
        QStandardPaths::writableLocation(QStandardPaths::TempLocation)));

    for (const QString& folder : {kColorScheme, kModels, kProtocol, kUserData, kScreenShot, kExportData,
                                  kHistoryData, kExportCode, kRecording, kPicture, kLog})
        QDir().mkpath(folder);

    const QString shipped = kApplication + QStringLiteral("/official_model_data");
    QDir shippedDir(shipped);
    if (shippedDir.exists()) {
        const QFileInfoList layouts = shippedDir.entryInfoList(
            {QStringLiteral("*.ini")}, QDir::Files | QDir::NoSymLinks);
        for (const QFileInfo& layout : layouts)
            QFile::copy(layout.absoluteFilePath(), kModels + QLatin1Char('/') + layout.fileName());
        shippedDir.removeRecursively();
    }

    ZPathFtp::setBaseUrl(ZPathFtp::configuredBaseUrl());
}

void ZPathFtp::setBaseUrl(const QString& baseUrl)
{
    const QString base = withoutTrailingSlash(baseUrl);
    kRoot = base + QStringLiteral("/software");
    kApplication = base + QStringLiteral("/kestrowyn");
    kNews = kApplication + QStringLiteral("/news");
    kRepository = kApplication + QStringLiteral("/repository");
    kProducts = kRoot + QStringLiteral("/products");
}

QString ZPathFtp::configuredBaseUrl()
{
    const QSettings settings;
    const QString configured = settings.value(QString::fromLatin1(ZMakerInfo::kDownloadServerKey)).toString().trimmed();
    return configured.isEmpty() ? QString::fromLatin1(ZMakerInfo::kDownloadServerBaseUrl) : configured;
}

QString tempFileName()
{
    QString path;
    do {
        path = QStringLiteral("%1/%2").arg(ZPathLocal::kTemp, QUuid::createUuid().toString());
    } while (QFileInfo::exists(path));
    return path;
}

void openPath(const QString& path)
{
    urlOpener(path);
}

ZUrlOpener setUrlOpener(ZUrlOpener opener)
{
    ZUrlOpener previous = urlOpener;
    urlOpener = opener ? opener : desktopOpener;
    return previous;
}
