#pragma once

#include <QString>

// The local folder tree of the program. Empty until init(); fixed afterwards.
class ZPathLocal
{
public:
    static QString kApplication;
    static QString kColorScheme;
    static QString kUserData;
    static QString kProtocol;
    static QString kModels;
    static QString kLog;
    static QString kScreenShot;
    static QString kExportData;
    static QString kHistoryData;
    static QString kExportCode;
    static QString kRecording;
    // What running recordings and exports hold until they are saved (made
    // when the first one starts); left by a crash, it is saved at the next
    // start.
    static QString kUnsavedData;
    static QString kPicture;
    static QString kTemp;

    // Fills the paths from the settings file's location, creates the folders
    // and moves layouts shipped beside the executable into kModels. Needs the
    // organisation name, the application name and the INI default format.
    static void init();

    // Why nothing can be written into folder, in words for the user with the
    // folder's path: read-only, not writable, or missing and impossible to
    // make; empty when it exists and can be written.
    static QString folderProblem(const QString& folder);
    // The reason to give for a file that could not be written: the problem
    // of its folder when it has one (so that a data folder that could not be
    // made reads as such, not as "No such file or directory"), otherwise
    // systemError unchanged.
    static QString writeFailure(const QString& filePath, const QString& systemError);
};

// Folders of the maker's download server.
class ZPathFtp
{
public:
    static QString kRoot;
    static QString kApplication;
    static QString kNews;
    static QString kRepository;
    static QString kProducts;

    // Derives the folders from a base address (scheme and host).
    static void setBaseUrl(const QString& baseUrl);
    // The base address: the setting "DownloadServer/BaseUrl" when present,
    // otherwise the maker's server.
    static QString configuredBaseUrl();
};

// A path in the temporary folder at which nothing exists yet.
QString tempFileName();

// Opens a local folder or file, or a web address, with the desktop's handler.
void openPath(const QString& path);

// The desktop opener behind openPath; tests replace it to see what is opened.
using ZUrlOpener = bool (*)(const QString& url);
ZUrlOpener setUrlOpener(ZUrlOpener opener);
