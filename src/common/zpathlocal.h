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
