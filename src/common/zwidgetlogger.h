#pragma once

#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QWidget>

class AdvertiseManager;
class QAction;
class QComboBox;
class QLabel;
class QStackedLayout;
class QTextEdit;
class QTimer;
class QToolButton;
class ZDemandTick;

// The one-line log strip with its history window. The strip shows the latest
// message of the chosen level and above for a few seconds, coloured by level,
// and otherwise the rotating advertisement; the history window keeps every
// shown message of the run. Making the window opens the log file of the run
// and connects it to the message handler's queue; deleting it restores Qt's
// default handler. Settings: "Log/LogLevel" and "Log/LogWindowSize".
class ZWidgetLogger : public QWidget
{
    Q_OBJECT
public:
    static ZWidgetLogger* me;

    // Makes the window on the first call, opening the log file in folder;
    // later calls return it.
    static ZWidgetLogger* createInstance(const QString& folder, QWidget* parent = nullptr);
    ~ZWidgetLogger() override;

    // The menu entry of the log, made on the first call, with the window's
    // title and icon (the history icon in the scheme's colours). It shows,
    // raises and activates the window; while the strip sits inside another
    // window (the main window's bottom), where it is always in view, it
    // brings up the history window, so that the entry always shows the log.
    QAction* actionVisible();
    // Flushes the log file; needs no window.
    static void flush();

    // Called by the message handler from any thread.
    void appendMessage(QtMsgType type, const QString& message);

    // The rich-text line of one message (the message text escaped).
    static QString formatLine(QtMsgType type, const QString& message);
    // How long a message of this level stays on the strip, in ms.
    static int displayTime(QtMsgType type);

    QComboBox* levelChoice() const { return levelChoice_; }
    QWidget* historyWindow() const { return historyWindow_; }
    QTextEdit* historyView() const { return historyView_; }
    QLabel* messageLabel() const { return messageLabel_; }
    QLabel* advertisementLabel() const { return advertisementLabel_; }
    // True while a message (not the advertisement) is on the strip.
    bool isShowingMessage() const;
    AdvertiseManager* advertiseManager() const { return advertiseManager_; }

    static const QString kHidedFeatureKey;
    static const QString kLogLevelKey;       // "Log/LogLevel"
    static const QString kLogWindowSizeKey;  // "Log/LogWindowSize"
    static constexpr int kDrainIntervalMs = 16;
    static constexpr int kAdvertisementDelayMs = 10000;
    // While the log file cannot be written, it is tried again this often.
    static constexpr int kLogFileRetryMs = 2000;
    bool isRetryingLogFile() const;
    // The key under which a log file that cannot be written is shown to the
    // user (ZMessageManager::showMessageBoxOnce).
    static const QString kLogFileMessageKey;

private:
    ZWidgetLogger(const QString& folder, QWidget* parent);
    void buildHistoryWindow();
    void handleFeatureEnabled(bool enabled);
    // Shows what was queued; false when nothing was.
    bool drain();
    // Says in the log, and once in a box, when the log file stopped being
    // written, and in the log when it is written again after that was said.
    void reportLogFile();

    QComboBox* levelChoice_ = nullptr;
    QToolButton* historyButton_ = nullptr;
    QLabel* messageLabel_ = nullptr;
    QLabel* advertisementLabel_ = nullptr;
    QStackedLayout* stack_ = nullptr;
    QTimer* messageTimer_ = nullptr;
    // Drains every 16 ms while messages come, sleeps while none do.
    ZDemandTick* drainTick_ = nullptr;
    QWidget* historyWindow_ = nullptr;
    QTextEdit* historyView_ = nullptr;
    QAction* actionVisible_ = nullptr;
    AdvertiseManager* advertiseManager_ = nullptr;
    QTimer* logFileRetry_ = nullptr;
    bool toldLogFileFailure_ = false;

    QMutex queueLock_;
    QList<QPair<QtMsgType, QString>> queue_;
};
