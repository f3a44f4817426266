/*
 * Gives a fuzz process throwaway surroundings and ends it when an invariant breaks. initialise()
 * creates the temporary folder behind home, and homeDir(), scratchDir() and writeFile() follow
 * that pointer without a check, so it has to run first. Setup, file writing and extractAndDecode()
 * all report trouble through fail(), which does not return.
 */
#include "fuzzsupport.h"

#include "device_link/protocol/protocoldataprocessor.h"
#include "device_link/protocol/protocolframeextraction.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextCodec>

#include <cstdio>
#include <cstdlib>

namespace ZFuzz {

namespace {

QTemporaryDir* home = nullptr;
bool verbose = false;

void handleMessage(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (verbose || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(text));
}

} // namespace

void initialise(int* argc, char*** argv)
{
    // A later call keeps the first folder and application object, since Qt allows just one
    // application object at a time.
    if (home)
        return;
    verbose = qEnvironmentVariableIsSet("ZFUZZ_VERBOSE");
    qInstallMessageHandler(handleMessage);
    // Before the application object: Qt takes its folders from these.
    // ZFUZZ_TMP (a memory file system, say) may hold it: replies and
    // choices that save settings then cost no disk syncs.
    const QString base = qEnvironmentVariableIsSet("ZFUZZ_TMP") ? qEnvironmentVariable("ZFUZZ_TMP") : QDir::tempPath();
    home = new QTemporaryDir(base + QStringLiteral("/zarvolin_fuzz_XXXXXX"));
    if (!home->isValid())
        fail(QStringLiteral("no temporary folder: ") + home->errorString());
    const QByteArray root = QFile::encodeName(home->path());
    for (const char* dir : {"home", "config", "data", "cache", "tmp"})
        QDir().mkpath(home->path() + QLatin1Char('/') + QLatin1String(dir));
    qputenv("HOME", root + "/home");
    qputenv("XDG_CONFIG_HOME", root + "/config");
    qputenv("XDG_DATA_HOME", root + "/data");
    qputenv("XDG_CACHE_HOME", root + "/cache");
    qputenv("TMPDIR", root + "/tmp");
    qputenv("LANGUAGE", "en");
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // Kept for the whole run; the fuzzer never returns to destroy it.
    new QApplication(*argc, *argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Zarvolin"));
    QCoreApplication::setApplicationName(QStringLiteral("ZarvolinDesk"));
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    // Deleting the QTemporaryDir removes the folder from disk. This happens on a normal exit; the
    // abort() in fail() skips atexit handlers, so the folder of a run that failed stays behind.
    std::atexit([] {
        delete home;
        home = nullptr;
    });
}

void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString homeDir()
{
    return home->path();
}

QString scratchDir()
{
    return home->path() + QStringLiteral("/tmp");
}

QString writeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = scratchDir() + QLatin1Char('/') + name;
    QFile file(path);
    // write() returns how many bytes it took, so a short write fails here as well as a file that
    // does not open.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        fail(QStringLiteral("cannot write ") + path);
    return path;
}

QByteArray extractAndDecode(ProtocolFrameExtraction* extraction, const QByteArray& chunk)
{
    // Joined before the pass, because handleData() changes the leftover that the check below
    // compares with these bytes.
    const QByteArray seen = extraction->leftover() + chunk;
    extraction->appendNewData(chunk);
    extraction->handleData();
    if (!seen.endsWith(extraction->leftover()))
        fail(QStringLiteral("the kept rest is not the end of the pass's bytes"));
    ProtocolDataProcessor::me->handleData();
    return seen;
}

void fail(const QString& what)
{
    std::fprintf(stderr, "fuzz invariant broken: %s\n", qPrintable(what));
    // abort() need not flush open streams, so the text is pushed out first.
    std::fflush(stderr);
    std::abort();
}

} // namespace ZFuzz
