#pragma once

#include <QString>
#include <QApplication>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

// A throwaway home for one test process: HOME, XDG_CONFIG_HOME, XDG_DATA_HOME,
// XDG_CACHE_HOME and TMPDIR point into a fresh temporary folder, the language
// is English, and the organisation/application identity is the program's.
// Make it before the application object (ZTEST_MAIN does).
class TestEnvironment
{
public:
    TestEnvironment();
    ~TestEnvironment();

    static TestEnvironment* instance();

    QString root() const;        // the throwaway folder
    QString home() const;        // $HOME
    QString configHome() const;  // $XDG_CONFIG_HOME: the settings file lives below it
    QString tempDir() const;     // $TMPDIR

    // The settings file the program uses: <config>/Zarvolin/<app>.ini
    QString settingsFile() const;
    // The local folder tree base: <config>/Zarvolin/<app>
    QString localBase() const;

    // Sets organisation "Zarvolin", application name "ZarvolinDesk", the INI
    // default format and the UTF-8 locale codec, as the program's start does.
    static void applyProgramIdentity();

private:
    // Writes a settings file that has the main window's auto-connect off.
    void preventAutoConnect() const;

    QTemporaryDir dir_;
    static TestEnvironment* me_;
};

// The whole of a file (empty where it cannot be read), and a file written
// whole (false where any byte did not reach it).
QByteArray readAll(const QString& path);
bool writeAll(const QString& path, const QByteArray& bytes);

// main() for a QtTest class: the test environment is made before the
// application object. GUI variant and core variant.
#define ZTEST_MAIN_IMPL(TestObject, AppType)                                   \
    int main(int argc, char** argv)                                            \
    {                                                                          \
        TestEnvironment environment;                                           \
        AppType app(argc, argv);                                               \
        app.setAttribute(Qt::AA_Use96Dpi, true);                               \
        TestEnvironment::applyProgramIdentity();                               \
        TestObject tc;                                                         \
        QTEST_SET_MAIN_SOURCE_PATH                                             \
        return QTest::qExec(&tc, argc, argv);                                  \
    }

#define ZTEST_MAIN(TestObject) ZTEST_MAIN_IMPL(TestObject, QApplication)
#define ZTEST_GUILESS_MAIN(TestObject) ZTEST_MAIN_IMPL(TestObject, QCoreApplication)
