#pragma once

#include "common/widgets/zmainwindow.h"
#include "device_link/serial/zserialportinterface.h"
#include "device_link/system/producthandlebase.h"
#include "device_link/system/systeminfoobserver.h"
#include "products/pellaron/config/zifirmwareupdatewindow.h"
#include "products/pellaron/firmware/firmwareupdater.h"

#include <QSettings>
#include <QString>
#include <QVersionNumber>

class QAction;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedLayout;

// The firmware update window: gets an image (the newest public firmware or
// the firmware published for a user code, fetched through the current
// product handle from the download server, or a file from the local disk),
// shows its version and release notes, compares the version with the
// node's and puts the image on the node on the cable or, in wireless mode,
// on the nodes of the network (FirmwareUpdater), with a progress bar.
//
// After an update over the air the network is searched and the window
// tells which nodes run the new image, and which it was sent to did not
// answer; it then offers to update the node on the cable too. The node on
// the cable leaving the wireless-setting mode meanwhile cuts the update
// short (endUpdateOverTheAir), unless the program's close takes it out of
// the mode: an update the close cuts is told as such and kept as unfinished
// for the next start, as after a kill. During an update the window waits,
// but "Cancel" in its status bar stays at hand.
//
// One instance (me), made by the product registry at start. GUI thread;
// checks and updates wait in nested event loops.
class WidgetFirmwareUpdate : public ZMainWindow,
                             public ZSerialPortInterface,
                             public SystemInfoObserver,
                             public ZIFirmwareUpdateWindow
{
    Q_OBJECT
public:
    static WidgetFirmwareUpdate* me;
    static WidgetFirmwareUpdate* createInstance(QWidget* parent);
    ~WidgetFirmwareUpdate() override;

    // Fetches the release notes and the image of a channel and loads the
    // image (its central widget waits meanwhile). Ignored while another
    // check or an update runs.
    void checkFirmwareUpdate(ProductHandleBase::ReleaseNotesType type, const QString& userCode);
    // The image the Update button sends; a local one has no published hash.
    void setFirmwareFileName(const QString& fileName, const QString& versionText, bool local);
    QString firmwareFileName() const { return firmwareFileName_; }
    bool isLocal() const { return local_; }
    bool isWirelessUpdateEnabled() const { return wireless_; }

    // The Update button updates over the air (true) or over the cable.
    void setWirelessUpdateEnabled(bool enabled) override;
    QWidget* firmwareWindow() override { return this; }
    void endUpdateOverTheAir() override;
    bool isUpdating() const override { return busy_; }

    // The Update button is enabled exactly with a current product handle,
    // an open port and an image loaded that is local, newer than the
    // node's, or "Ignore Version" is checked.
    void updateEnabledStatus();
    // "Firmware has been loaded : <version>" (or "Already been the latest
    // firmware." without one) and the time. A failed check tells its
    // failure there instead.
    void updateLoadInfo(const QString& versionText);

    void handleConnectionStatusChanged(bool isOpen) override;
    void handleSystemInfoChanged(bool recognized, const ProtocolSystem::Frame_t& frame) override;

    bool isBusy() const { return busy_; }

    QProgressBar* progressBar() const { return progressBar_; }
    QPushButton* updateButton() const { return updateButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    QLabel* infoLabel() const { return infoLabel_; }
    // Tells a failed or cut-short update, and how to go on, until the next
    // action of the window; hidden otherwise.
    QLabel* failureLabel() const { return failureLabel_; }
    QCheckBox* showAllBox() const { return showAllBox_; }
    QPlainTextEdit* newReleaseNotesView() const { return newNotesView_; }
    QPlainTextEdit* allReleaseNotesView() const { return allNotesView_; }
    QStackedLayout* releaseNotesStack() const { return notesStack_; }
    QAction* publicAction() const { return publicAction_; }
    QAction* betaAction() const { return betaAction_; }
    QAction* localAction() const { return localAction_; }
    QAction* ignoreVersionAction() const { return ignoreVersionAction_; }

    static const QString kShowAllReleaseNotesKey; // "FirmwareUpdate/ShowAllReleaseNotes"
    static const QString kBetaCodeKey;            // "FirmwareUpdate/BetaCode"
    static const QString kLocalFirmwarePathKey;   // "FirmwareUpdate/LocalFirmwarePath"
    // An update under way: its way ("air" or "cable"), version and start
    // time; removed when it ends, kept when the program's close cuts it
    // (or the program ends otherwise), told at the next start.
    static const QString kUnfinishedGroup;      // "FirmwareUpdate/Unfinished"
    static const QString kUnfinishedWayKey;     // "FirmwareUpdate/Unfinished/Way"
    static const QString kUnfinishedVersionKey; // "FirmwareUpdate/Unfinished/Version"
    static const QString kUnfinishedStartedKey; // "FirmwareUpdate/Unfinished/Started"

    static constexpr int kCheckMessageMs = 5000;
    static constexpr int kUpdateMessageMs = 6000;
    static constexpr int kDataWaitMs = 10000;
    static constexpr int kRemoteSettleMs = 10000;
    static constexpr int kFindDelayMs = 2000;
    static constexpr int kModeSwitchPauseMs = 1000;

    // The waits after an update (kDataWaitMs, kRemoteSettleMs, kFindDelayMs,
    // kModeSwitchPauseMs); tests shorten them.
    int dataWaitMs_ = kDataWaitMs;
    int remoteSettleMs_ = kRemoteSettleMs;
    int findDelayMs_ = kFindDelayMs;
    int modeSwitchPauseMs_ = kModeSwitchPauseMs;

public slots:
    void pullPublicFirmware();
    void pullBetaFirmware();
    void loadLocalFirmware();
    // The Update button.
    void updateFirmware();
    // Ends the update under way ("Cancel").
    void cancelUpdate();

signals:
    // Ends the window's own waits: cancel, or the port closed.
    void waitsAborted();

private:
    explicit WidgetFirmwareUpdate(QWidget* parent);

    void initUIResource();
    void showStatus(const QString& text, int ms);
    // No image loaded; the info label tells why.
    void unload(const QString& why);
    // The info label: the text and the time.
    void tellInInfo(const QString& text);
    // The downloaded image under a unique name in the temporary folder; the
    // path it ends up with.
    static QString renameDownloadedImage(const QString& path);
    // Whether the update is to end: aborted, or the program closes.
    bool stopped();
    // Waits ms, false when aborted.
    bool pause(int ms);
    // Waits up to ms for data from the port; false when aborted.
    bool waitForData(int ms);
    // The result in the status bar; after success waits for the node's data
    // and recognises it again. True when it was recognised.
    bool updateOverTheCable(const QString& fileName);
    // Runs the updater's transfer with its record for the next start; a
    // failure goes to the status bar and stays in the failure label.
    QString transfer(const QString& fileName, bool overTheAir);
    // How to go on after a failed update of that way and stage, naming only
    // the controls the window shows now.
    QString howToGoOn(bool overTheAir, FirmwareUpdater::Stage stage) const;
    // The failure with how to go on (when anything was sent) in the
    // failure label; the text shown.
    QString tellFailure(const QString& failure, bool overTheAir, FirmwareUpdater::Stage stage);
    // The failure told again with the hint chosen anew (the controls
    // changed); the text shown, empty without a failure.
    QString showFailure();
    void clearFailure();
    void recordUnfinishedUpdate(bool overTheAir);
    void forgetUnfinishedUpdate();
    // An update the last run left unfinished: told in the failure label,
    // the log and a message box.
    void tellUnfinishedUpdate();
    void updateOverTheAir(const QString& fileName);
    // Which remote nodes run version, from the tiles of the last search,
    // and which of those the image was sent to (sentTo, by their names) did
    // not answer it.
    QString nodesReport(const QVersionNumber& version, const QStringList& sentTo) const;
    // The remote nodes of role NODE the view shows: those an update over
    // the air goes to.
    static QStringList remoteNodes();

    QString firmwareFileName_;
    QString expectedSha256_; // published with a downloaded image; none for a local one
    bool local_ = false;
    bool wireless_ = false;
    bool userCodeCheck_ = false;
    bool busy_ = false;
    bool aborted_ = false;
    // An update over the air sends, or waits for and searches the nodes
    // after it: it needs the node on the cable in the wireless-setting mode.
    bool overTheAir_ = false;
    bool cutShort_ = false; // it was ended by the node leaving that mode
    // The failure the failure label tells, the way and how far its update
    // went; empty while none is told.
    QString failure_;
    bool failureOverTheAir_ = false;
    FirmwareUpdater::Stage failureStage_ = FirmwareUpdater::Stage::kNothingSent;
    QString betaCode_;
    QString localFirmwarePath_;
    QSettings settings_;

    QProgressBar* progressBar_ = nullptr;
    QLabel* infoLabel_ = nullptr;
    QLabel* failureLabel_ = nullptr;
    QPushButton* updateButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPlainTextEdit* newNotesView_ = nullptr;
    QPlainTextEdit* allNotesView_ = nullptr;
    QStackedLayout* notesStack_ = nullptr;
    QCheckBox* showAllBox_ = nullptr;
    QAction* publicAction_ = nullptr;
    QAction* betaAction_ = nullptr;
    QAction* localAction_ = nullptr;
    QAction* ignoreVersionAction_ = nullptr;
};
