/*
 * Carries log messages from any thread to a one-line strip and a history window. appendMessage
 * puts a message into a locked queue and wakes a tick; drain, run by that tick, takes the whole
 * queue, drops what is below the chosen level, adds the rest to the history and puts the last line
 * on the strip, until a timer gives the strip back to the advertisement. The constructor installs
 * the sink that feeds the queue and the destructor takes it out. reportLogFile, called by drain
 * and by a retry timer, tells the user when the log file fails or recovers.
 */
#include "common/zwidgetlogger.h"

#include "common/advertisemanager.h"
#include "common/zdemandtick.h"
#include "common/hidedfeature.h"
#include "common/zcolorschememanager.h"
#include "common/ziconsmanager.h"
#include "common/zlog.h"
#include "common/zmessagehandler.h"
#include "common/zmessagemanager.h"
#include "common/zpathlocal.h"
#include "common/widgets/zmainwindow.h"
#include "common/widgets/ztoolbar.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMap>
#include <QMutexLocker>
#include <QPalette>
#include <QPointer>
#include <QSettings>
#include <QSize>
#include <QStackedLayout>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

ZWidgetLogger* ZWidgetLogger::me = nullptr;
const QString ZWidgetLogger::kHidedFeatureKey = QStringLiteral("3f6c2a91-58d4-4b7e-a0c3-9d17e2b4f865");
const QString ZWidgetLogger::kLogLevelKey = QStringLiteral("Log/LogLevel");
const QString ZWidgetLogger::kLogWindowSizeKey = QStringLiteral("Log/LogWindowSize");

namespace {

// The levels' names as the setting "Log/LogLevel" keeps them.
const QMap<QtMsgType, QString> kLevelNames = {{QtDebugMsg, QStringLiteral("Debug")},
                                              {QtInfoMsg, QStringLiteral("Info")},
                                              {QtWarningMsg, QStringLiteral("Warning")},
                                              {QtCriticalMsg, QStringLiteral("Error")},
                                              {QtFatalMsg, QStringLiteral("Fatal")}};

// How a level appears on the strip. text fills MSG_TYPE in kLineTemplate: the colour, the end of
// the style attribute and the level's name padded to seven characters. displayTime is in ms.
struct LevelLook
{
    QString text;
    int displayTime;
};

// Built on first use; the Debug colour is the scheme's normal foreground then.
const QMap<QtMsgType, LevelLook>& levelLooks()
{
    static const QMap<QtMsgType, LevelLook> looks = [] {
        const QColor debugColor = ZColorSchemeManager::me
            ? ZColorSchemeManager::me->color(ZColorSchemeManager::kForegroundColorNormal)
            : QGuiApplication::palette().color(QPalette::WindowText);
        return QMap<QtMsgType, LevelLook> {
            {QtDebugMsg, {QStringLiteral("%1;\">Debug  ").arg(debugColor.name()), 6000}},
            {QtInfoMsg, {QStringLiteral("#4e9a06;\">Info   "), 6000}},
            {QtWarningMsg, {QStringLiteral("#ce5c00;\">Warning"), 8000}},
            {QtCriticalMsg, {QStringLiteral("#cc0000;\">Error  "), 10000}},
            {QtFatalMsg, {QStringLiteral("#a40000;\">Fatal  "), 12000}},
        };
    }();
    return looks;
}

// MSG_TYPE stands in the middle of the style attribute, right after "color:", so its replacement
// has to close the attribute and the tag. For Info this gives the colour #4e9a06 and the bold text
// "Info   : ".
const QString kLineTemplate = QStringLiteral(
    "<html><head/><body><p><span style=\" font-weight:600; color:MSG_TYPE: </span>MESSAGE</span></p></body></html>");

} // namespace

ZWidgetLogger* ZWidgetLogger::createInstance(const QString& folder, QWidget* parent)
{
    if (!me)
        me = new ZWidgetLogger(folder, parent);
    return me;
}

ZWidgetLogger::ZWidgetLogger(const QString& folder, QWidget* parent)
    : QWidget(parent)
{
    setWindowTitle(tr("Logger "));
    setWindowIcon(ZIconsManager::schemeIcon(EIconGeneral::kHistory));

    levelChoice_ = new QComboBox(this);
    levelChoice_->setObjectName(QStringLiteral("levelChoice"));
    levelChoice_->setAccessibleName(tr("Log level"));
    historyButton_ = new QToolButton(this);
    historyButton_->setToolTip(tr("Show History"));
    historyButton_->setIcon(ZIconsManager::schemeIcon(EIconGeneral::kHistory));
    historyButton_->setAutoRaise(true);
    messageLabel_ = new QLabel(this);
    messageLabel_->setTextFormat(Qt::RichText);
    advertisementLabel_ = new QLabel(this);
    advertisementLabel_->setTextFormat(Qt::RichText);
    advertisementLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Long texts must not widen the window that holds the strip.
    for (QLabel* label : {messageLabel_, advertisementLabel_})
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(levelChoice_);
    layout->addWidget(historyButton_);
    stack_ = new QStackedLayout;
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->addWidget(messageLabel_);
    stack_->addWidget(advertisementLabel_);
    stack_->setCurrentWidget(advertisementLabel_);
    layout->addLayout(stack_, 1);

    messageTimer_ = new QTimer(this);
    messageTimer_->setSingleShot(true);
    connect(messageTimer_, &QTimer::timeout, this, [this] {
        messageTimer_->stop();
        messageLabel_->clear();
        stack_->setCurrentWidget(advertisementLabel_);
    });

    // The registry keeps the feature beyond this window's life.
    QPointer<ZWidgetLogger> self(this);
    new HidedFeature(kHidedFeatureKey, [self](bool enabled) {
        if (self)
            self->handleFeatureEnabled(enabled);
    });

    levelChoice_->addItem(tr("Info"), int(QtInfoMsg));
    levelChoice_->addItem(tr("Warning"), int(QtWarningMsg));
    levelChoice_->addItem(tr("Error"), int(QtCriticalMsg));
    levelChoice_->addItem(tr("Fatal"), int(QtFatalMsg));
    // The setting holds the level's English name in every language.
    const QString savedName = QSettings().value(kLogLevelKey, QStringLiteral("Info")).toString();
    // An unknown name counts as Info. A saved "Debug" has no row unless the hidden feature has
    // added one; findData then gives -1 and row 0 is taken. The signal is connected only
    // afterwards, so this choice does not overwrite the setting.
    const int saved = levelChoice_->findData(int(kLevelNames.key(savedName, QtInfoMsg)));
    levelChoice_->setCurrentIndex(saved >= 0 ? saved : 0);
    connect(levelChoice_, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        if (index < 0)
            return;
        QSettings().setValue(kLogLevelKey, kLevelNames.value(QtMsgType(levelChoice_->itemData(index).toInt())));
    });

    buildHistoryWindow();
    connect(historyButton_, &QToolButton::clicked, historyWindow_, [this] {
        historyWindow_->show();
        historyWindow_->raise();
    });

    logFileRetry_ = new QTimer(this);
    logFileRetry_->setInterval(kLogFileRetryMs);
    logFileRetry_->setTimerType(Qt::CoarseTimer);
    connect(logFileRetry_, &QTimer::timeout, this, [this] {
        // The outcome is left as news in the message handler; it is collected here at once, as no
        // message may come to wake drain.
        ZMessageHandler::retryLogFile();
        reportLogFile();
    });
    ZMessageHandler::openLogFile(folder);
    ZMessageHandler::setLogWindowSink([this](QtMsgType type, const QString& message) {
        appendMessage(type, message);
    });

    drainTick_ = new ZDemandTick(
        kDrainIntervalMs, [this] { return drain(); }, "log window drain timer create failed", this);
    // Wakes the tick for lines queued since the sink was set, when there was no tick yet. The
    // first drain also reports a log file that could not be opened, even with an empty queue.
    drainTick_->wake();

    advertiseManager_ = new AdvertiseManager(this);
    connect(advertiseManager_, &AdvertiseManager::advertisementChanged, advertisementLabel_, &QLabel::setText);
    QTimer::singleShot(kAdvertisementDelayMs, Qt::CoarseTimer, advertiseManager_, &AdvertiseManager::pullMessages);
}

void ZWidgetLogger::buildHistoryWindow()
{
    // Without a parent it is a window of its own, and the destructor has to delete it. Title and
    // icon are the strip's, so the constructor must set those before this call.
    historyWindow_ = new QWidget;
    historyWindow_->setWindowTitle(windowTitle());
    historyWindow_->setWindowIcon(windowIcon());
    auto* layout = new QVBoxLayout(historyWindow_);
    auto* toolBar = new ZToolBar(historyWindow_);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    historyView_ = new QTextEdit(historyWindow_);
    historyView_->setReadOnly(true);
    historyView_->setAccessibleName(tr("Log history"));
    layout->addWidget(toolBar);
    layout->addWidget(historyView_);
    historyWindow_->resize(QSettings().value(kLogWindowSizeKey, QSize(800, 450)).toSize());

    QAction* clear = toolBar->addAction(ZIconsManager::schemeIcon(EIconGeneral::kClear), tr("Clear History"));
    connect(clear, &QAction::triggered, historyView_, &QTextEdit::clear);
    QAction* open = toolBar->addAction(ZIconsManager::schemeIcon(EIconGeneral::kOpenFile), tr("Open Log Dir"));
    connect(open, &QAction::triggered, historyWindow_, [] { openPath(ZPathLocal::kLog); });
}

ZWidgetLogger::~ZWidgetLogger()
{
    if (me == this)
        me = nullptr;
    // The sink's lambda holds this, so it is replaced by an empty one before the members it uses
    // are gone.
    ZMessageHandler::setLogWindowSink({});
    QSettings().setValue(kLogWindowSizeKey, historyWindow_->size());
    historyWindow_->deleteLater();
    ZMessageHandler::restoreDefaultHandler();
}

void ZWidgetLogger::handleFeatureEnabled(bool enabled)
{
    if (!enabled)
        return;
    // Row 0 keeps the rows in rising severity, which drain relies on. The chosen level stays
    // chosen: Info at row 0 becomes row 1. The test keeps a second enabling from adding Debug
    // twice.
    if (levelChoice_->findData(int(QtDebugMsg)) < 0)
        levelChoice_->insertItem(0, tr("Debug"), int(QtDebugMsg));
    ZMessageHandler::enableDebugOutput();
}

QAction* ZWidgetLogger::actionVisible()
{
    if (!actionVisible_) {
        actionVisible_ = new QAction(windowIcon(), windowTitle(), this);
        connect(actionVisible_, &QAction::triggered, this, [this] {
            bringBack(this);
            if (!isWindow())
                bringBack(historyWindow_);
        });
    }
    return actionVisible_;
}

void ZWidgetLogger::flush()
{
    ZMessageHandler::flush();
}

// Touches no widget, as it may run outside the GUI thread; drain does that part. The tick is still
// null while the constructor runs between setting the sink and making the tick; such lines wait in
// the queue.
void ZWidgetLogger::appendMessage(QtMsgType type, const QString& message)
{
    {
        QMutexLocker lock(&queueLock_);
        queue_.append(qMakePair(type, message));
    }
    if (drainTick_)
        drainTick_->wake();
}

QString ZWidgetLogger::formatLine(QtMsgType type, const QString& message)
{
    QString line = kLineTemplate;
    line.replace(QStringLiteral("MSG_TYPE"), levelLooks().value(type).text);
    // Last, so that nothing in the message is taken for a placeholder.
    line.replace(QStringLiteral("MESSAGE"), message.toHtmlEscaped());
    return line;
}

// Rises with severity: 6 s for Debug and Info, 8 for Warning, 10 for Error, 12 for Fatal. A type
// without an entry gets 6 s.
int ZWidgetLogger::displayTime(QtMsgType type)
{
    return levelLooks().value(type, {QString(), 6000}).displayTime;
}

bool ZWidgetLogger::isShowingMessage() const
{
    return stack_->currentWidget() == messageLabel_;
}

bool ZWidgetLogger::isRetryingLogFile() const
{
    return logFileRetry_->isActive();
}

const QString ZWidgetLogger::kLogFileMessageKey = QStringLiteral("ZWidgetLogger/logFile");

void ZWidgetLogger::reportLogFile()
{
    QString reason;
    switch (ZMessageHandler::takeLogFileNews(&reason)) {
    case ZMessageHandler::LogFileNews::None:
        return;
    case ZMessageHandler::LogFileNews::Failed:
        logFileRetry_->start();
        // One outage is told once; further failures only keep the retry timer running. The flag is
        // set before telling, so that a failure arriving meanwhile is not told again.
        if (toldLogFileFailure_)
            return;
        toldLogFileFailure_ = true;
        zWarning().noquote() << "the log file" << ZMessageHandler::wantedLogFileName() << "cannot be written ("
                                 + reason + "): the log of this run is not being kept; its latest lines are held"
                             << "and written to it when it can be written again";
        // A log line alone is gone from the strip at the next line.
        ZMessageManager::showMessageBoxOnce(
            kLogFileMessageKey,
            tr("The log file %1 cannot be written (%2). The log of this run is not being kept; its latest lines are "
               "held and written to it as soon as it can be written again.")
                .arg(QDir::toNativeSeparators(ZMessageHandler::wantedLogFileName()), reason));
        return;
    case ZMessageHandler::LogFileNews::Recovered:
        logFileRetry_->stop();
        if (!toldLogFileFailure_)
            return;
        toldLogFileFailure_ = false;
        // With the flag cleared and the key forgotten, a later outage is told anew, in the log and
        // in the box.
        ZMessageManager::forgetShown(kLogFileMessageKey);
        zInfo().noquote() << "the log file" << ZMessageHandler::wantedLogFileName()
                          << "is written again, with the lines held meanwhile";
        return;
    }
}

bool ZWidgetLogger::drain()
{
    // Comes before the lock is taken: it may log, and such a line can come back through
    // appendMessage, which takes the same non-recursive lock.
    reportLogFile();
    QList<QPair<QtMsgType, QString>> taken;
    {
        QMutexLocker lock(&queueLock_);
        if (queue_.isEmpty())
            return false;
        // Takes the whole queue in one step, so that formatting and widget work run without the
        // lock and do not hold up logging threads. Lines arriving meanwhile wait for the next
        // drain.
        taken.swap(queue_);
    }
    // Every line goes to the history; the strip shows only the last one of
    // the batch, so it is set once.
    QString lastLine;
    QtMsgType lastType = QtInfoMsg;
    for (const auto& item : qAsConst(taken)) {
        // Rows, not QtMsgType values, are compared, because QtInfoMsg is numerically above
        // QtFatalMsg. With Warning chosen in a list without Debug (row 1), Info at row 0 is
        // skipped and Error at row 2 is shown. A level without a row, such as Debug before its
        // feature is enabled, gives -1 and is skipped too.
        const int index = levelChoice_->findData(int(item.first));
        if (index < 0 || index < levelChoice_->currentIndex())
            continue;
        lastLine = formatLine(item.first, item.second);
        lastType = item.first;
        historyView_->append(lastLine);
    }
    // Null only if every line was filtered out. The strip then stays as it is, but messages did
    // come, so the result is still true.
    if (lastLine.isNull())
        return true;
    messageLabel_->setText(lastLine);
    // A running timer means that the message label is already in front. Starting it again gives
    // the new line its full time: a Warning 3 s after an Info stays 8 s from its own arrival.
    if (!messageTimer_->isActive())
        stack_->setCurrentWidget(messageLabel_);
    messageTimer_->start(displayTime(lastType));
    return true;
}
