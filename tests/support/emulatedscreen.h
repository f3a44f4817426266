#pragma once

// A test program run again on another screen, in another language or with
// another font: the settings go to the new run by environment variables,
// the screen it emulates follows from them.

#include <QCoreApplication>
#include <QDebug>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

namespace EmulatedScreen {

// The language and the font's dpi of this run.
constexpr const char* kLanguageVariable = "ZARVOLIN_TEST_LANGUAGE";
constexpr const char* kDpiVariable = "QT_FONT_DPI";
// The screen's size in device pixels (e.g. 1366x768) and their scale.
constexpr const char* kScreenVariable = "ZARVOLIN_TEST_SCREEN";
constexpr const char* kScaleVariable = "QT_SCALE_FACTOR";
// The panel at the top of the screen and the largest title bar.
constexpr int kPanel = 32;
constexpr int kTitleBar = 40;

// The scale of the program's pixels (QT_SCALE_FACTOR): 1 unless set.
inline double scale()
{
    const double factor = qEnvironmentVariable(kScaleVariable).toDouble();
    return factor > 1 ? factor : 1.0;
}

// A 1280 x 720 screen unless ZARVOLIN_TEST_SCREEN names another, in device
// pixels.
inline QSize deviceScreenSize()
{
    QSize size(1280, 720);
    const QStringList sides = qEnvironmentVariable(kScreenVariable).split(QLatin1Char('x'));
    if (sides.size() == 2 && sides.at(0).toInt() > 0 && sides.at(1).toInt() > 0)
        size = QSize(sides.at(0).toInt(), sides.at(1).toInt());
    return size;
}

// The screen in the program's pixels as the screen reports it: scaled, its
// pixels are larger and it holds fewer of them, rounded as the toolkit
// rounds (1366 at 1.5 reads 911).
inline QSize screenSize()
{
    return deviceScreenSize() / scale();
}

inline QRect screen()
{
    return QRect(QPoint(0, 0), screenSize());
}

// The screen less the panel.
inline QRect available()
{
    return QRect(0, kPanel, screenSize().width(), screenSize().height() - kPanel);
}

// The same in device pixels.
inline QRect deviceAvailable()
{
    const int panel = qRound(kPanel * scale());
    return QRect(0, panel, deviceScreenSize().width(), deviceScreenSize().height() - panel);
}

// Where a rectangle of the program's pixels lies in device pixels, as the
// toolkit maps a window's place and size.
inline QRect onDevice(const QRect& rect)
{
    return QRect(QPoint(qRound(rect.x() * scale()), qRound(rect.y() * scale())), rect.size() * scale());
}

// Whether this run is one run again with another language, font or screen.
inline bool isRunAgain()
{
    return qEnvironmentVariableIsSet(kLanguageVariable) || qEnvironmentVariableIsSet(kDpiVariable)
        || qEnvironmentVariableIsSet(kScaleVariable) || qEnvironmentVariableIsSet(kScreenVariable);
}

// Runs this test program again with the test functions given, in the
// language, font dpi, screen and scale given (empty: the default); true when
// it passed, its output in *output.
inline bool runAgain(const QStringList& functions, const QString& language, const QString& dpi,
                     const QString& screen, const QString& scale, QString* output)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kLanguageVariable), language);
    if (!dpi.isEmpty())
        environment.insert(QString::fromLatin1(kDpiVariable), dpi);
    if (!screen.isEmpty())
        environment.insert(QString::fromLatin1(kScreenVariable), screen);
    if (!scale.isEmpty())
        environment.insert(QString::fromLatin1(kScaleVariable), scale);
    QProcess run;
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(), functions);
    const bool finished = run.waitForStarted() && run.waitForFinished(300000);
    *output = QString::fromLocal8Bit(run.readAll());
    const bool passed = finished && run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0;
    if (!passed) // whole: a failure's own message is cut short
        qWarning().noquote() << *output;
    return passed;
}

} // namespace EmulatedScreen
