/*
 * Works out where the program keeps its data, explains why a folder cannot be written and hands
 * paths to the desktop. ZPathLocal::init() derives every local path from the settings file's
 * location, makes the folders, logs those that fail and finally sets the server folders from the
 * settings. folderState() is the one judge of a folder: init() turns its answer into log lines,
 * folderProblem() into translated sentences, and writeFailure() builds on the latter. openPath()
 * goes through a replaceable function pointer, which starts as desktopOpener().
 */
#include "common/zpathlocal.h"

#include "common/zlog.h"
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

#include <cerrno>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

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

// Gives the server folders their default values during static initialisation, before init() can
// read the settings. It has to stay below the ZPathFtp strings: statics of one source file are
// constructed from top to bottom, and this one assigns to them.
[[maybe_unused]] const bool ftpPathsReady = [] {
    ZPathFtp::setBaseUrl(QString::fromLatin1(ZMakerInfo::kDownloadServerBaseUrl));
    return true;
}();

// "/a//" becomes "/a", while "/" stays as it is because the last character is kept; an empty path
// is returned unchanged.
QString withoutTrailingSlash(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// Where writing into a folder stands, and the folder that decides it.
struct FolderState
{
    enum Kind
    {
        Writable,
        ReadOnly,    // the folder (or the one it would be made in) is on a read-only file system
        NotWritable, // ... refuses this user
        NotAFolder,  // the nearest existing path above is a file
        Missing,     // missing, though it could be made
    };
    Kind kind = Writable;
    QString at; // the folder itself, or the existing path above it that stops its making
};

// Whether the effective user may write into the existing folder; errno
// tells why not.
bool mayWriteInto(const QString& folder)
{
#ifdef Q_OS_UNIX
    // Making an entry in a folder takes search permission as well as write permission, hence X_OK.
    // AT_EACCESS asks for the effective user, where the default would ask for the real one.
    return faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK | X_OK, AT_EACCESS) == 0;
#else
    // Sets errno here too, because folderState() reads it after a refusal; without this it would
    // see a value left by some earlier call.
    errno = EACCES;
    return QFileInfo(folder).isWritable();
#endif
}

// Climbs from a missing folder to the nearest path that exists and judges that one. For /data/a/b
// with only /data present, it stops at /data: if that is writable the result is Missing with at
// still /data/a/b, otherwise at becomes /data with ReadOnly or NotWritable. If /data/a is a file,
// the result is NotAFolder with at set to /data/a. Nothing is created.
FolderState folderState(const QString& folder)
{
    FolderState state;
    QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    state.at = path;
    if (!QFileInfo(path).isDir()) {
        QString above = path;
        while (!QFileInfo::exists(above)) {
            const QString up = QFileInfo(above).absolutePath();
            // The root is its own parent, so the climb must stop there even when the root does not
            // exist, such as an absent drive; otherwise the loop would not end.
            if (up == above)
                break;
            above = up;
        }
        if (above != path && QFileInfo(above).isDir() && mayWriteInto(above)) {
            state.kind = FolderState::Missing;
            return state;
        }
        state.at = above;
        // Also catches a file standing at the requested path itself, in which case above never
        // left path.
        if (QFileInfo::exists(above) && !QFileInfo(above).isDir()) {
            state.kind = FolderState::NotAFolder;
            return state;
        }
        path = above;
    }
    if (mayWriteInto(path))
        return state;
    // errno still belongs to the failed mayWriteInto() just above; a call put between the two
    // could overwrite it and turn ReadOnly into NotWritable.
    state.kind = errno == EROFS ? FolderState::ReadOnly : FolderState::NotWritable;
    return state;
}

// A local path as a file address (the desktop opens it in its file manager,
// not in a web browser); an address with a scheme as it is.
QUrl urlOf(const QString& path)
{
    // A web address has a scheme longer than one letter and is returned as parsed. "/data/x" has
    // no scheme and "C:/x" has one of a single letter, so both become file addresses.
    const QUrl url(path, QUrl::TolerantMode);
    // "C:/..." reads as the scheme "c"
    if (url.scheme().size() > 1 && !QFileInfo(path).isAbsolute())
        return url;
    return QUrl::fromLocalFile(path);
}

// Whether the desktop has a program that opens the address. On the Unix
// desktops other than macOS the toolkit hands it to xdg-open or the desktop's
// own opener (a web page also to $BROWSER), and without one it only warns
// that it found no web browser, on every call.
bool hasOpenerFor(const QUrl& url)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)
    // One of these programs on the search path is enough for either kind of address. The browser
    // variables below count for web addresses alone, so a local folder without such a program gets
    // false.
    for (const char* name : {"xdg-open", "kde-open5", "kde-open", "gnome-open", "kfmclient"}) {
        if (!QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty())
            return true;
    }
    return !url.isLocalFile()
        && (!qEnvironmentVariableIsEmpty("BROWSER") || !qEnvironmentVariableIsEmpty("DEFAULT_BROWSER"));
#else
    Q_UNUSED(url)
    return true;
#endif
}

bool desktopOpener(const QString& path)
{
    const QUrl url = urlOf(path);
    if (!hasOpenerFor(url)) {
        // Said once: saves open their folder every time.
        static bool told = false;
        if (!told) {
            told = true;
            zInfo().noquote() << QStringLiteral("No program to open folders or web pages was found on this "
                                                "desktop; %1 is not opened")
                                     .arg(url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : path);
        }
        return false;
    }
    return QDesktopServices::openUrl(url);
}

// Not guarded by a lock. setUrlOpener() keeps it from being null, so openPath() can call it
// without a check.
ZUrlOpener urlOpener = desktopOpener;

} // namespace

void ZPathLocal::init()
{
    kApplication = withoutTrailingSlash(QDir::fromNativeSeparators(QCoreApplication::applicationDirPath()));

    const QSettings settings;
    const QString settingsFolder = QFileInfo(settings.fileName()).absolutePath();
    // With the settings in /cfg/Org/App.ini and the application name App, base is /cfg/Org/App, a
    // folder beside the settings file. A change of either name therefore moves the whole data
    // tree.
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

    // kUnsavedData and kTemp are left out on purpose of this list: the first is made when it is
    // needed, the second belongs to the system. A new folder constant has to be added here to be
    // created and checked at the start.
    for (const QString& folder : {kColorScheme, kModels, kProtocol, kUserData, kScreenShot, kExportData,
                                  kHistoryData, kExportCode, kRecording, kPicture, kLog}) {
        // The result is not looked at, because folderState() below tells more: it also finds a
        // folder that exists but refuses writing, for which mkpath() reports success.
        QDir().mkpath(folder);
        // Whatever is to be saved there later will fail: the log says why
        // from the start.
        const FolderState state = folderState(folder);
        if (state.kind != FolderState::Writable)
            zWarning().noquote() << "data folder" << folder << "cannot be written:"
                                 << (state.kind == FolderState::ReadOnly      ? "read-only file system at"
                                     : state.kind == FolderState::NotWritable ? "no write permission on"
                                     : state.kind == FolderState::NotAFolder  ? "a file stands at"
                                                                              : "it is missing, below")
                                 << state.at;
    }

    const QString shipped = kApplication + QStringLiteral("/official_model_data");
    QDir shippedDir(shipped);
    if (shippedDir.exists()) {
        const QFileInfoList layouts = shippedDir.entryInfoList(
            {QStringLiteral("*.ini")}, QDir::Files | QDir::NoSymLinks);
        // QFile::copy() does not overwrite, so a layout of the same name already in kModels keeps
        // its content.
        for (const QFileInfo& layout : layouts)
            QFile::copy(layout.absoluteFilePath(), kModels + QLatin1Char('/') + layout.fileName());
        shippedDir.removeRecursively();
    }

    // Replaces the defaults set during static initialisation. It can only happen here, since
    // QSettings needs the organisation and application names to find its file.
    ZPathFtp::setBaseUrl(ZPathFtp::configuredBaseUrl());
}

// The sentence depends on whether the folder itself is at fault or a path above it. With /data
// read-only, asking about /data gives "is read-only", while asking about the missing /data/a gives
// "cannot be made" and names /data as the cause.
QString ZPathLocal::folderProblem(const QString& folder)
{
    const FolderState state = folderState(folder);
    const QString shown = QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
    const QString at = QDir::toNativeSeparators(state.at);
    // Has to normalise the path just as folderState() does; otherwise "/data/" and "/data" would
    // differ and the wrong sentence would be chosen.
    const bool itself = state.at == QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    switch (state.kind) {
    case FolderState::Writable:
        return QString();
    case FolderState::ReadOnly:
        return itself ? QCoreApplication::translate("ZPathLocal", "the folder %1 is read-only").arg(shown)
                      : QCoreApplication::translate("ZPathLocal", "the folder %1 cannot be made: %2 is read-only").arg(shown, at);
    case FolderState::NotWritable:
        return itself ? QCoreApplication::translate("ZPathLocal", "the folder %1 is not writable").arg(shown)
                      : QCoreApplication::translate("ZPathLocal", "the folder %1 cannot be made: %2 is not writable").arg(shown, at);
    case FolderState::NotAFolder:
        return QCoreApplication::translate("ZPathLocal", "the folder %1 cannot be made: %2 is a file").arg(shown, at);
    case FolderState::Missing:
        return QCoreApplication::translate("ZPathLocal", "the folder %1 does not exist").arg(shown);
    }
    return QString();
}

// The folder is examined when this is called, after the failed write, so the answer describes its
// state now. On a full disk the folder still passes the check and systemError is what the user
// reads.
QString ZPathLocal::writeFailure(const QString& filePath, const QString& systemError)
{
    const QString problem = folderProblem(QFileInfo(filePath).absolutePath());
    return problem.isEmpty() ? systemError : problem;
}

void ZPathFtp::setBaseUrl(const QString& baseUrl)
{
    // The slash is dropped because every folder below adds its own: a base ending in "/" would
    // otherwise give "//software". Products hang below kRoot, news and the repository below
    // kApplication.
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
    // Trimming makes a setting of blanks count as absent, so the default server is used for it.
    const QString configured = settings.value(QString::fromLatin1(ZMakerInfo::kDownloadServerKey)).toString().trimmed();
    return configured.isEmpty() ? QString::fromLatin1(ZMakerInfo::kDownloadServerBaseUrl) : configured;
}

// Needs kTemp, so init() must have run. The path is only checked, not created; making the file is
// up to the caller.
QString tempFileName()
{
    QString path;
    do {
        path = QStringLiteral("%1/%2").arg(ZPathLocal::kTemp, QUuid::createUuid().toString());
    } while (QFileInfo::exists(path));
    return path;
}

// The opener's result is dropped, so callers do not learn whether anything was opened.
void openPath(const QString& path)
{
    urlOpener(path);
}

// A null opener brings desktopOpener back. The returned pointer lets a caller restore what was set
// before.
ZUrlOpener setUrlOpener(ZUrlOpener opener)
{
    ZUrlOpener previous = urlOpener;
    urlOpener = opener ? opener : desktopOpener;
    return previous;
}
