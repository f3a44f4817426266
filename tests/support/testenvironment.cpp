/*
 * Sets up a temporary folder tree and points the process environment into it, so that settings,
 * caches and temporary files made afterwards land there. The constructor makes the folders,
 * exports the variables, writes a first settings file and then publishes the object through a
 * static pointer. The path getters derive from that one root; the two that use the application
 * name give the program's paths only after applyProgramIdentity().
 */
#include "testenvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTextCodec>

#include <cstdlib>

TestEnvironment* TestEnvironment::me_ = nullptr;

namespace {
void setEnv(const char* name, const QString& value)
{
    qputenv(name, QFile::encodeName(value));
}
} // namespace

TestEnvironment::TestEnvironment()
    : dir_(QDir::tempPath() + QStringLiteral("/zarvolin-test-XXXXXX"))
{
    // qFatal ends the process here, so no test goes on with the user's real home.
    if (!dir_.isValid())
        qFatal("cannot create the test folder");
    for (const QString& sub : {QStringLiteral("home"), QStringLiteral("config"), QStringLiteral("data"),
                               QStringLiteral("cache"), QStringLiteral("tmp"), QStringLiteral("runtime")})
        QDir(dir_.path()).mkpath(sub);
    // The XDG rules want the runtime folder open to its owner only (0700), and Qt checks this.
    QFile::setPermissions(dir_.path() + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setEnv("HOME", home());
    setEnv("XDG_CONFIG_HOME", configHome());
    setEnv("XDG_DATA_HOME", dir_.path() + QStringLiteral("/data"));
    setEnv("XDG_CACHE_HOME", dir_.path() + QStringLiteral("/cache"));
    setEnv("XDG_RUNTIME_DIR", dir_.path() + QStringLiteral("/runtime"));
    setEnv("TMPDIR", tempDir());
    qputenv("LANG", "en_US.UTF-8");
    qputenv("LANGUAGE", "en");
    // LC_ALL outranks LANG for the C library's locale categories.
    qputenv("LC_ALL", "C.UTF-8");
    preventAutoConnect();
    me_ = this;
}

TestEnvironment::~TestEnvironment()
{
    // A newer environment may have taken the pointer over; only the current one clears it.
    if (me_ == this)
        me_ = nullptr;
    // dir_ is destroyed after this body, so the switch still comes in time to keep the folder.
    if (qEnvironmentVariableIsSet("ZARVOLIN_KEEP_TEST_DIR"))
        dir_.setAutoRemove(false);
}

TestEnvironment* TestEnvironment::instance() { return me_; }

void TestEnvironment::preventAutoConnect() const
{
    // Test processes run side by side: left on, every main window would open
    // the machine's only serial port at once, and the losers would wait in an
    // error box nobody answers. Tests of auto-connect switch it on themselves.
    const QString file = configHome() + QStringLiteral("/Zarvolin/ZarvolinDesk.ini");
    QDir().mkpath(QFileInfo(file).path());
    QFile settings(file);
    if (settings.open(QIODevice::WriteOnly | QIODevice::Text))
        settings.write("[SerialPort]\nAutoConnect=false\n");
}
QString TestEnvironment::root() const { return dir_.path(); }
QString TestEnvironment::home() const { return dir_.path() + QStringLiteral("/home"); }
QString TestEnvironment::configHome() const { return dir_.path() + QStringLiteral("/config"); }
QString TestEnvironment::tempDir() const { return dir_.path() + QStringLiteral("/tmp"); }

QString TestEnvironment::settingsFile() const
{
    return configHome() + QStringLiteral("/Zarvolin/") + QCoreApplication::applicationName() + QStringLiteral(".ini");
}

QString TestEnvironment::localBase() const
{
    return configHome() + QStringLiteral("/Zarvolin/") + QCoreApplication::applicationName();
}

void TestEnvironment::applyProgramIdentity()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Zarvolin"));
    QCoreApplication::setApplicationName(QStringLiteral("ZarvolinDesk"));
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    // Makes a plain QSettings object use an INI file below XDG_CONFIG_HOME.
    QSettings::setDefaultFormat(QSettings::IniFormat);
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // A missing file and an empty one give the same result.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
