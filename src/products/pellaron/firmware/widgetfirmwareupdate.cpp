/*
 * Shows the window that loads a firmware image and has FirmwareUpdater send it. An image comes
 * from a download or a local file; setFirmwareFileName() takes it up and unload() drops it, and
 * updateEnabledStatus() then decides on the button. updateFirmware() goes over the cable or the
 * air as wireless_ says, and both ways meet in transfer(), which notes the attempt in the settings
 * beforehand so an interrupted one can be told at the next start. The waits run nested event
 * loops, so busy_ keeps a second check or update out, and aborted_ with waitsAborted ends the
 * waits early.
 */
#include "products/pellaron/firmware/widgetfirmwareupdate.h"

#include "common/dothem.h"
#include "common/widgets/zinputdialog.h"
#include "common/widgets/ztoolbar.h"
#include "common/widgets/zwraplabel.h"
#include "common/zalgo.h"
#include "common/ziconsmanager.h"
#include "common/zlog.h"
#include "common/zmessagemanager.h"
#include "common/zpathlocal.h"
#include "common/zregexps.h"
#include "common/ztimermanager.h"
#include "device_link/serial/zserialport.h"
#include "device_link/serial/zuiserialportassistant.h"
#include "device_link/system/protocolsystem.h"
#include "device_link/system/widgetsysteminfo.h"
#include "device_link/system/ziproductregistry.h"
#include "products/pellaron/config/nodewidgetcache.h"
#include "products/pellaron/config/widgetnode.h"
#include "products/pellaron/config/protocolparameter.h"
#include "products/pellaron/config/widgetsetting.h"
#include "products/pellaron/config/ziditem.h"
#include "products/pellaron/config/zroleitem.h"
#include "products/pellaron/config/widgetwirelesssetting.h"
#include "products/pellaron/config/wirelesssetting.h"
#include "products/pellaron/config/zappmodeitem.h"
#include "products/pellaron/firmware/firmwareupdater.h"
#include "products/pellaron/firmware/protocolfirmware.h"

#include <QAction>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedLayout>
#include <QStatusBar>
#include <QTime>
#include <QVBoxLayout>

namespace {

ProductHandleBase* currentHandle()
{
    return ZIProductRegistry::me ? ZIProductRegistry::me->currentHandle() : nullptr;
}

// A version the user typed: the version pattern matches it whole or in
// part, and it reads as a version number.
bool isVersionText(const QString& text)
{
    if (text.isEmpty())
        return false;
    static const QRegularExpression pattern(ZRegExps::kVersion);
    const QRegularExpressionMatch match =
        pattern.match(text, 0, QRegularExpression::PartialPreferCompleteMatch);
    // fromString() gives a null version for text that does not start with a number, and such text
    // is refused even if the pattern could accept it.
    return (match.hasMatch() || match.hasPartialMatch()) && !QVersionNumber::fromString(text).isNull();
}

} // namespace

const QString WidgetFirmwareUpdate::kShowAllReleaseNotesKey = QStringLiteral("FirmwareUpdate/ShowAllReleaseNotes");
const QString WidgetFirmwareUpdate::kBetaCodeKey = QStringLiteral("FirmwareUpdate/BetaCode");
const QString WidgetFirmwareUpdate::kLocalFirmwarePathKey = QStringLiteral("FirmwareUpdate/LocalFirmwarePath");
// The three keys below lie under this name, so removing it removes them together.
const QString WidgetFirmwareUpdate::kUnfinishedGroup = QStringLiteral("FirmwareUpdate/Unfinished");
const QString WidgetFirmwareUpdate::kUnfinishedWayKey = QStringLiteral("FirmwareUpdate/Unfinished/Way");
const QString WidgetFirmwareUpdate::kUnfinishedVersionKey = QStringLiteral("FirmwareUpdate/Unfinished/Version");
const QString WidgetFirmwareUpdate::kUnfinishedStartedKey = QStringLiteral("FirmwareUpdate/Unfinished/Started");

WidgetFirmwareUpdate* WidgetFirmwareUpdate::me = nullptr;

WidgetFirmwareUpdate* WidgetFirmwareUpdate::createInstance(QWidget* parent)
{
    // The constructor sets me itself, so the pointer needs no assignment here and is valid while
    // the rest of the construction runs.
    if (!me)
        new WidgetFirmwareUpdate(parent);
    return me;
}

WidgetFirmwareUpdate::WidgetFirmwareUpdate(QWidget* parent)
    : ZMainWindow(ZIconsManager::schemeIcon(EIconGeneral::kUpdateFirmware), tr("Firmware update"), parent)
{
    me = this;
    ZIFirmwareUpdateWindow::me = this;
    resize(900, 556);
    betaCode_ = settings_.value(kBetaCodeKey).toString();
    localFirmwarePath_ = settings_.value(kLocalFirmwarePathKey, ZPathLocal::kUserData).toString();

    ProtocolSystem::createInstance(this);
    ProtocolFirmware::createInstance(this);
    // The widgets must exist before the connections below name progressBar_ and before the two
    // calls at the end, which use the button, the actions and the failure label.
    initUIResource();
    FirmwareUpdater* updater = FirmwareUpdater::createInstance(this);
    connect(updater, &FirmwareUpdater::firmwareFrameCountChanged, progressBar_,
            [this](int size) {
                // loadFirmware() announces the count before it sets the current frame to 0, so the
                // new range is in place when the value arrives.
                progressBar_->setRange(0, size);
                progressBar_->setTextVisible(true);
            });
    connect(updater, &FirmwareUpdater::currentFirmwareFrameChanged, progressBar_, &QProgressBar::setValue);
    handleConnectionStatusChanged(false);
    tellUnfinishedUpdate();
}

WidgetFirmwareUpdate::~WidgetFirmwareUpdate()
{
    if (me == this)
        me = nullptr;
}

void WidgetFirmwareUpdate::initUIResource()
{
    statusBar()->setVisible(true);
    // In the status bar the button stays clickable during an update, while updateFirmware() has
    // the central widget and the toolbar disabled.
    cancelButton_ = new QPushButton(tr("Cancel"), statusBar());
    cancelButton_->setToolTip(tr("Stop the firmware update"));
    cancelButton_->hide();
    statusBar()->addPermanentWidget(cancelButton_);
    connect(cancelButton_, &QPushButton::clicked, this, &WidgetFirmwareUpdate::cancelUpdate);

    auto* central = centralWidget();
    auto* column = new QVBoxLayout(central);

    auto* progressRow = new QHBoxLayout;
    progressBar_ = new QProgressBar(central);
    // An empty bar: a range of 0 to 0 would make QProgressBar show its busy indicator.
    progressBar_->setRange(0, 1);
    progressBar_->setValue(0);
    progressBar_->setFormat(QStringLiteral("%v/%m"));
    // Frames done of all, once an update counted them.
    progressBar_->setTextVisible(false);
    updateButton_ = new QPushButton(tr("Update Firmware"), central);
    connect(updateButton_, &QPushButton::clicked, this, &WidgetFirmwareUpdate::updateFirmware);
    progressRow->addWidget(progressBar_, 1);
    progressRow->addWidget(updateButton_);
    column->addLayout(progressRow);

    // A failed update stays told here until the next action of the window;
    // a screen reader reads what it tells.
    failureLabel_ = new ZWrapLabel(central);
    failureLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    failureLabel_->setFrameShape(QFrame::StyledPanel);
    failureLabel_->setAccessibleDescription(tr("Outcome of the firmware update"));
    failureLabel_->hide();
    column->addWidget(failureLabel_);

    // The loaded version, or why there is none: a failure's reason may hold
    // an address or a path, and wraps.
    auto* infoRow = new QHBoxLayout;
    infoLabel_ = new ZWrapLabel(central);
    infoLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    showAllBox_ = new QCheckBox(tr("Show all Release Notes"), central);
    infoRow->addWidget(infoLabel_, 1);
    infoRow->addWidget(showAllBox_);
    column->addLayout(infoRow);

    notesStack_ = new QStackedLayout;
    newNotesView_ = new QPlainTextEdit(central);
    allNotesView_ = new QPlainTextEdit(central);
    for (QPlainTextEdit* view : {newNotesView_, allNotesView_})
        view->setReadOnly(true);
    newNotesView_->setAccessibleName(tr("Release notes of the new firmware"));
    allNotesView_->setAccessibleName(tr("Release notes of all firmware"));
    notesStack_->addWidget(newNotesView_);
    notesStack_->addWidget(allNotesView_);
    column->addLayout(notesStack_, 1);
    connect(showAllBox_, &QCheckBox::toggled, this, [this](bool all) {
        notesStack_->setCurrentWidget(all ? allNotesView_ : newNotesView_);
        settings_.setValue(kShowAllReleaseNotesKey, all);
    });
    // Runs after the connect above: a stored true fires toggled and brings up the full notes. A
    // stored false changes nothing and fires nothing, and the stack already shows the first view
    // it was given.
    showAllBox_->setChecked(settings_.value(kShowAllReleaseNotesKey, false).toBool());

    ZToolBar* bar = toolBar();
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    publicAction_ = bar->addAction(ZIconsManager::schemeIcon(EIconGeneral::kStable), tr("Public Firmware"));
    publicAction_->setToolTip(tr("Pull info of latest public firmware"));
    betaAction_ = bar->addAction(ZIconsManager::schemeIcon(EIconGeneral::kDebug), tr("Beta Firmware"));
    betaAction_->setToolTip(tr("Pull beta firmware"));
    localAction_ = bar->addAction(ZIconsManager::schemeIcon(EIconGeneral::kOpenFile), tr("Local Firmware"));
    localAction_->setToolTip(tr("Load local firmware"));
    ignoreVersionAction_ = bar->addAction(tr("Ignore Version"));
    ignoreVersionAction_->setCheckable(true);
    connect(publicAction_, &QAction::triggered, this, &WidgetFirmwareUpdate::pullPublicFirmware);
    connect(betaAction_, &QAction::triggered, this, &WidgetFirmwareUpdate::pullBetaFirmware);
    connect(localAction_, &QAction::triggered, this, &WidgetFirmwareUpdate::loadLocalFirmware);
    connect(ignoreVersionAction_, &QAction::triggered, this, &WidgetFirmwareUpdate::updateEnabledStatus);
}

void WidgetFirmwareUpdate::showStatus(const QString& text, int ms)
{
    statusBar()->showMessage(text, ms);
}

void WidgetFirmwareUpdate::setWirelessUpdateEnabled(bool enabled)
{
    // updateFirmware() picks its way by this flag, and howToGoOn() compares it with the way a
    // failed update went.
    wireless_ = enabled;
    updateButton_->setText(enabled ? tr("Wireless Update") : tr("Firmware Update"));
    // The hint to a failure names the button as it reads now.
    showFailure();
}

// For a download the caller has already stored the hash; for a local file the hash of an earlier
// download is dropped, or the updater would hold the new image against it.
void WidgetFirmwareUpdate::setFirmwareFileName(const QString& fileName, const QString& versionText, bool local)
{
    local_ = local;
    firmwareFileName_ = fileName;
    // Only a downloaded image has a published hash.
    if (local)
        expectedSha256_.clear();
    updateEnabledStatus();
    updateLoadInfo(versionText);
}

void WidgetFirmwareUpdate::updateEnabledStatus()
{
    const ProductHandleBase* handle = currentHandle();
    bool enabled = handle && isConnected() && !firmwareFileName_.isEmpty();
    if (enabled) {
        enabled = ignoreVersionAction_->isChecked() || local_
            || handle->firmwareVersion_.normalized() < handle->latestFirmwareVersion_.normalized();
    }
    updateButton_->setEnabled(enabled);
}

void WidgetFirmwareUpdate::updateLoadInfo(const QString& versionText)
{
    tellInInfo(versionText.isEmpty() ? tr("Already been the latest firmware.")
                                     : tr("Firmware has been loaded : ") + versionText);
}

void WidgetFirmwareUpdate::tellInInfo(const QString& text)
{
    infoLabel_->setText(text + tr("   time: %1").arg(QTime::currentTime().toString(QStringLiteral("hh:mm:ss"))));
}

void WidgetFirmwareUpdate::handleConnectionStatusChanged(bool isOpen)
{
    // The updater hears of the closed port by its own handler; this ends the window's waits around
    // the transfer, such as the one for restarting nodes.
    if (!isOpen && busy_) {
        aborted_ = true;
        emit waitsAborted();
    }
    updateEnabledStatus();
}

void WidgetFirmwareUpdate::handleSystemInfoChanged(bool /*recognized*/, const ProtocolSystem::Frame_t& /*frame*/)
{
    updateEnabledStatus();
}

void WidgetFirmwareUpdate::unload(const QString& why)
{
    // File name, hash and origin go together. An empty name keeps the button disabled, so an image
    // loaded earlier cannot be sent after a failed check.
    firmwareFileName_.clear();
    expectedSha256_.clear();
    local_ = false;
    updateEnabledStatus();
    tellInInfo(why);
}

QString WidgetFirmwareUpdate::renameDownloadedImage(const QString& path)
{
    // The current time down to the millisecond is hashed just to get a new file name of 32 hex
    // digits; nothing is verified with it. QFile::rename() does not overwrite, so a name already
    // taken ends in the fallback below.
    const QByteArray stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz")).toLatin1();
    const QString unique =
        ZPathLocal::kTemp + QLatin1Char('/') + QString::fromLatin1(QCryptographicHash::hash(stamp, QCryptographicHash::Md5).toHex());
    if (QFile::rename(path, unique))
        return unique;
    // The image stays usable where it was downloaded.
    zCritical() << "file process failed";
    return path;
}

void WidgetFirmwareUpdate::checkFirmwareUpdate(ProductHandleBase::ReleaseNotesType type, const QString& userCode)
{
    if (busy_)
        return;
    DoThem busy([this] { busy_ = true; }, [this] { busy_ = false; });
    DoThem waiting([this] { centralWidget()->setEnabled(false); }, [this] { centralWidget()->setEnabled(true); });

    ProductHandleBase* handle = currentHandle();
    // Without a handle the error text is set, so the code after the error branch can use handle
    // without asking again.
    const QString error = handle ? handle->checkFirmwareUpdate(type, userCode) : tr("No device recognized yet");
    if (!error.isEmpty()) {
        // userCodeCheck_ is on while pullBetaFirmware() runs the check: the status bar then points
        // to the code, while the info label still gets the error itself.
        showStatus(userCodeCheck_ ? tr("Download failed, please check user code or network connection") : error,
                   kCheckMessageMs);
        // A failed check found out nothing about the latest firmware; the
        // handle's failure is told with the network's reason.
        const QString reason = handle && !handle->downloadFailure_.isEmpty()
            ? QStringLiteral("%1 (%2)").arg(error, handle->downloadFailure_)
            : error;
        unload(tr("The firmware check failed: %1").arg(reason));
        return;
    }
    // The notes are shown even when the image is refused just below.
    newNotesView_->setPlainText(handle->newReleaseNotes_);
    allNotesView_->setPlainText(handle->allReleaseNotes_);
    // Checked where it was downloaded, before the rename. loadFirmware() checks again at the start
    // of a transfer, as the file may have changed in between.
    const QString refused = FirmwareUpdater::checkImage(handle->firmwareFile_, handle->firmwareSha256_);
    if (!refused.isEmpty()) {
        zWarning().noquote() << handle->firmwareFile_ << refused;
        showStatus(refused, kCheckMessageMs);
        unload(tr("No firmware loaded: %1").arg(refused));
        return;
    }
    const QString path = renameDownloadedImage(handle->firmwareFile_);
    expectedSha256_ = handle->firmwareSha256_;
    setFirmwareFileName(path, handle->latestFirmwareVersion_.toString(), false);
}

void WidgetFirmwareUpdate::pullPublicFirmware()
{
    clearFailure();
    DoThem action([this] { publicAction_->setEnabled(false); }, [this] { publicAction_->setEnabled(true); });
    checkFirmwareUpdate(ProductHandleBase::kReleaseNotesRelease, QString());
}

void WidgetFirmwareUpdate::pullBetaFirmware()
{
    clearFailure();
    DoThem action([this] { betaAction_->setEnabled(false); }, [this] { betaAction_->setEnabled(true); });
    bool ok = false;
    const QString code =
        ZInputDialog::getText(this, tr("Pull beta firmware"), tr("Beta code"), QLineEdit::Normal, betaCode_, &ok);
    if (!ok || code.isEmpty())
        return;
    betaCode_ = code;
    settings_.setValue(kBetaCodeKey, code);
    // checkFirmwareUpdate() reads the flag to choose its error text; it is taken back whatever way
    // this call ends.
    DoThem flag([this] { userCodeCheck_ = true; }, [this] { userCodeCheck_ = false; });
    checkFirmwareUpdate(ProductHandleBase::kReleaseNotesUser, code);
}

void WidgetFirmwareUpdate::loadLocalFirmware()
{
    clearFailure();
    const QString file =
        QFileDialog::getOpenFileName(ZMessageManager::dialogParent(this), tr("Choose firmware file"), localFirmwarePath_,
                                     QStringLiteral("(*.bin)"), nullptr, QFileDialog::DontUseNativeDialog);
    if (file.isEmpty())
        return;
    // The folder is remembered even if the file is refused below, and the next dialog opens there.
    localFirmwarePath_ = QFileInfo(file).absolutePath();
    settings_.setValue(kLocalFirmwarePathKey, localFirmwarePath_);

    // No hash is given for a local file, so this checks that it can be read, is not empty and is
    // not too large.
    const QString refused = FirmwareUpdater::checkImage(file, QString());
    if (!refused.isEmpty()) {
        showStatus(refused, kCheckMessageMs);
        unload(tr("No firmware loaded: %1").arg(refused));
        return;
    }

    // The version is in the file's own name; a folder's dotted number says
    // nothing about the image.
    QString versionText = ZAlgo::extractVersion(QFileInfo(file).fileName());
    if (versionText.isEmpty()) {
        bool ok = false;
        versionText = ZInputDialog::getText(this, tr("Version of the firmware"), tr("Example: 1.3.1.0"),
                                            QLineEdit::Normal, QDir::home().dirName(), &ok)
                          .trimmed();
        // Unlike a refused file, this leaves the image loaded before in place, with its version.
        if (!ok || !isVersionText(versionText)) {
            showStatus(tr("Version number's format is illegal"), kUpdateMessageMs);
            return;
        }
    }
    // The typed or extracted version takes the place of the latest one, so the record of an
    // unfinished update and the report after one over the air name this image.
    if (ProductHandleBase* handle = currentHandle())
        handle->latestFirmwareVersion_ = QVersionNumber::fromString(versionText);

    const QString loaded = tr("Local firmware loaded:") + file;
    newNotesView_->setPlainText(loaded);
    allNotesView_->setPlainText(loaded);
    setFirmwareFileName(file, versionText, true);
}

bool WidgetFirmwareUpdate::stopped()
{
    // Turns the close into aborted_, so the flag alone tells later code that the update ended, as
    // in updateOverTheAir().
    if (ZTimerManager::isClosing())
        aborted_ = true;
    return aborted_;
}

bool WidgetFirmwareUpdate::pause(int ms)
{
    // Asked before the wait because waitsAborted wakes just a wait already running: an abort
    // raised earlier is known by the flag alone. Asked again afterwards to tell an abort from time
    // that ran out.
    if (stopped())
        return false;
    if (ms > 0)
        ZTimerManager::waitForSignal(ms, this, &WidgetFirmwareUpdate::waitsAborted);
    return !stopped();
}

bool WidgetFirmwareUpdate::waitForData(int ms)
{
    if (stopped())
        return false;
    ZSerialPort* port = ZUiSerialPortAssistant::me ? ZUiSerialPortAssistant::me->serialPortHandle() : nullptr;
    // Without a port there is no data signal to listen to; the time is waited out.
    if (!port)
        return pause(ms);
    ZTimerManager::waitForSignalOrStop(ms, port, &ZSerialPort::dataArrived, this, &WidgetFirmwareUpdate::waitsAborted);
    // True also when the time ran out with no data; false means the update was ended.
    return !stopped();
}

void WidgetFirmwareUpdate::cancelUpdate()
{
    if (!busy_)
        return;
    // Both objects are told: cancel() ends the updater's transfer and does nothing when none runs,
    // and the signal ends a wait of the window itself, such as the one for the nodes' restart.
    aborted_ = true;
    if (FirmwareUpdater::me)
        FirmwareUpdater::me->cancel();
    emit waitsAborted();
}

void WidgetFirmwareUpdate::endUpdateOverTheAir()
{
    // overTheAir_ is on from before the transfer to the report, so leaving the mode afterwards,
    // for the cable update of the local node, ends nothing here. An update already aborted keeps
    // its first cause.
    if (!busy_ || !overTheAir_ || aborted_)
        return;
    // The program's close takes the node out of the mode (the settings
    // page's own close): the close ends the update, as the updater sees at
    // its next wait, and is told as its cause, the update kept as
    // unfinished for the next start (transfer()).
    if (ZTimerManager::isClosing())
        return;
    const QString text = FirmwareUpdater::leftWirelessText();
    zWarning().noquote() << text;
    aborted_ = true;
    // Keeps transfer() from telling the same end again, and updateOverTheAir() from reporting on a
    // search that was broken off.
    cutShort_ = true;
    // Does nothing once the transfer is over; the waits that follow it end through aborted_ and
    // the signal.
    if (FirmwareUpdater::me)
        FirmwareUpdater::me->cutShort(text);
    emit waitsAborted();
    // At once, and only here (the transfer ends with this text): nothing is
    // sent from now on.
    showStatus(text, 0);
    tellFailure(text, true,
                FirmwareUpdater::me ? FirmwareUpdater::me->lastStage() : FirmwareUpdater::Stage::kNothingSent);
}

void WidgetFirmwareUpdate::updateFirmware()
{
    if (busy_ || firmwareFileName_.isEmpty())
        return;
    clearFailure();
    // The guards go off in reverse order of their declaration: first the window is usable again,
    // then busy_ falls, and after it the settings page hears that the node is free.
    DoThem busy([this] { busy_ = true, aborted_ = false, cutShort_ = false; },
                [this] {
                    busy_ = false;
                    if (Pellaron::WidgetSetting::me)
                        Pellaron::WidgetSetting::me->nodeFreeAgain();
                });
    DoThem waiting(
        [this] {
            centralWidget()->setEnabled(false);
            toolBar()->setEnabled(false);
            cancelButton_->show();
        },
        [this] {
            cancelButton_->hide();
            toolBar()->setEnabled(true);
            centralWidget()->setEnabled(true);
            updateEnabledStatus();
        });
    // Handed over before the transfer, which checks the file against it; it is empty for a local
    // file, so no hash is compared then.
    FirmwareUpdater::createInstance(this)->setExpectedSha256(expectedSha256_);
    showStatus(wireless_ ? tr("Sending the firmware over the air...") : tr("Updating the firmware..."), 0);
    if (wireless_)
        updateOverTheAir(firmwareFileName_);
    else
        updateOverTheCable(firmwareFileName_);
}

QString WidgetFirmwareUpdate::transfer(const QString& fileName, bool overTheAir)
{
    FirmwareUpdater* updater = FirmwareUpdater::me;
    // Written before the first byte goes out, as a program that ends during the transfer may have
    // no later chance.
    recordUnfinishedUpdate(overTheAir);
    // The node that takes the image boots it: over the air every node of
    // role NODE, the node on the cable among them where it is one.
    if (Pellaron::ProtocolParameter* parameter = Pellaron::ProtocolParameter::me) {
        if (!overTheAir || parameter->cableFrame().role == Pellaron::kRoleNode)
            parameter->restartSent();
    }
    // Blocks in nested event loops until the transfer has ended; cancelUpdate(),
    // endUpdateOverTheAir() and the connection handler can run inside this call.
    const QString result = overTheAir ? updater->startRemoteUpdate(fileName) : updater->startUpdate(fileName);
    // Cut by the close, the record stays for the next start to tell.
    if (updater->endedByClose())
        zWarning().noquote() << result << "- the next start tells it";
    else
        forgetUnfinishedUpdate();
    // Cut short by the node leaving the wireless-setting mode, it was told
    // as it happened.
    if (!result.isEmpty() && !cutShort_) {
        showStatus(result, kUpdateMessageMs);
        // A reason is told as the update's failure; a text of an update
        // ended on purpose (cancel, the close) tells that whole.
        tellFailure(updater->lastEnd() == FirmwareUpdater::End::kFailed ? tr("The firmware update failed: %1").arg(result)
                                                                        : result,
                    overTheAir, updater->lastStage());
    }
    return result;
}

QString WidgetFirmwareUpdate::howToGoOn(bool overTheAir, FirmwareUpdater::Stage stage) const
{
    // The Update button is named, as it reads now, only while it sends the
    // way the update went: the update over the air is offered only in the
    // wireless-setting mode.
    if (overTheAir != wireless_) {
        // Nothing is acknowledged over the air, so the stage makes no difference there and the
        // text says the nodes may wait in their bootloader.
        if (overTheAir) {
            return tr("The nodes that heard the update may wait in their bootloader and run no firmware until an "
                      "update completes. Keep them powered and within range of the node on the cable, and send the "
                      "firmware again over the air from the wireless-setting mode.");
        }
        // Over the cable the bootloader has answered at this stage, so the text states it as fact;
        // after a mere request it says may.
        if (stage == FirmwareUpdater::Stage::kInBootloader) {
            return tr("The node on the cable waits in its bootloader and runs no firmware until an update "
                      "completes. Keep it connected and send the firmware again over the cable.");
        }
        return tr("The node on the cable was asked to take new firmware and may wait in its bootloader. Keep it "
                  "connected and try again over the cable.");
    }
    const QString button = updateButton_->text();
    if (overTheAir) {
        return tr("The nodes that heard the update may wait in their bootloader and run no firmware until an "
                  "update completes. Keep them powered and within range of the node on the cable, and click "
                  "\"%1\" to send the firmware again.")
            .arg(button);
    }
    if (stage == FirmwareUpdater::Stage::kInBootloader) {
        return tr("The node on the cable waits in its bootloader and runs no firmware until an update completes. "
                  "Keep it connected and click \"%1\" to send the firmware again.")
            .arg(button);
    }
    return tr("The node on the cable was asked to take new firmware and may wait in its bootloader. Keep it "
              "connected and click \"%1\" to try again.")
        .arg(button);
}

QString WidgetFirmwareUpdate::tellFailure(const QString& failure, bool overTheAir, FirmwareUpdater::Stage stage)
{
    // The parts are kept rather than the finished text: showFailure() builds it again when the
    // button is renamed, as the hint quotes the button.
    failure_ = failure;
    failureOverTheAir_ = overTheAir;
    failureStage_ = stage;
    return showFailure();
}

QString WidgetFirmwareUpdate::showFailure()
{
    // setWirelessUpdateEnabled() calls this with no failure pending as well; the label is then
    // left alone.
    if (failure_.isEmpty())
        return QString();
    QString text = failure_;
    // Where nothing was sent, the transfer cannot have moved a node into its bootloader, so the
    // failure stands without a hint.
    if (failureStage_ != FirmwareUpdater::Stage::kNothingSent)
        text += QLatin1Char('\n') + howToGoOn(failureOverTheAir_, failureStage_);
    failureLabel_->setText(text);
    failureLabel_->show();
    return text;
}

void WidgetFirmwareUpdate::clearFailure()
{
    // Emptied too, not just hidden: a later change of mode would otherwise bring the old failure
    // back through showFailure().
    failure_.clear();
    failureLabel_->clear();
    failureLabel_->hide();
}

void WidgetFirmwareUpdate::recordUnfinishedUpdate(bool overTheAir)
{
    const ProductHandleBase* handle = currentHandle();
    // A way that is not empty is what marks a record as present.
    settings_.setValue(kUnfinishedWayKey, overTheAir ? QStringLiteral("air") : QStringLiteral("cable"));
    settings_.setValue(kUnfinishedVersionKey, handle ? handle->latestFirmwareVersion_.toString() : QString());
    settings_.setValue(kUnfinishedStartedKey, QDateTime::currentDateTime().toString(Qt::ISODate));
    // sync() writes the record to the file now instead of at some later time; a failure is logged
    // and the update goes on.
    settings_.sync();
    if (settings_.status() != QSettings::NoError)
        zWarning().noquote() << "the settings file" << settings_.fileName()
                             << "cannot be written: an update cut short will not be told at the next start";
}

void WidgetFirmwareUpdate::forgetUnfinishedUpdate()
{
    settings_.remove(kUnfinishedGroup);
    settings_.sync();
    if (settings_.status() != QSettings::NoError)
        zWarning().noquote() << "the settings file" << settings_.fileName()
                             << "cannot be written: the next start may tell of an update that ended";
}

void WidgetFirmwareUpdate::tellUnfinishedUpdate()
{
    const QString way = settings_.value(kUnfinishedWayKey).toString();
    if (way.isEmpty())
        return;
    const bool overTheAir = way == QLatin1String("air");
    const QString version = settings_.value(kUnfinishedVersionKey).toString();
    const QDateTime started = QDateTime::fromString(settings_.value(kUnfinishedStartedKey).toString(), Qt::ISODate);
    // Done after the values have been read and before they are told, so the message comes once.
    forgetUnfinishedUpdate();
    const QString what = overTheAir ? tr("The firmware update over the air to %1, started %2, did not finish: the "
                                         "program ended during it.")
                                    : tr("The firmware update over the cable to %1, started %2, did not finish: the "
                                         "program ended during it.");
    // The two-argument arg() fills both places in one pass, so a percent sign in the version is
    // not taken as a marker. The record does not hold how far the update got; kRequested gives the
    // hint that the node may wait in its bootloader.
    const QString text = tellFailure(what.arg(version.isEmpty() ? tr("an unknown version") : version,
                                              started.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))),
                                     overTheAir, FirmwareUpdater::Stage::kRequested);
    zWarning().noquote() << text;
    // Over the main window once the program runs.
    QMetaObject::invokeMethod(
        this, [text] { ZMessageManager::showMessageBox(text); }, Qt::QueuedConnection);
}

bool WidgetFirmwareUpdate::updateOverTheCable(const QString& fileName)
{
    // False covers a failed update and also a successful one whose node was not recognized
    // afterwards; updateOverTheAir() then does not go back to the wireless mode.
    if (!transfer(fileName, false).isEmpty())
        return false;
    showStatus(tr("Firmware update succeeded"), kUpdateMessageMs);
    // The node starts its new firmware and talks again.
    if (!waitForData(dataWaitMs_) || !isConnected() || !WidgetSystemInfo::me)
        return false;
    // Reached after data came or after the time ran out: silence alone is no failure, and the
    // recognition has the last word.
    return WidgetSystemInfo::me->recognizeDevice();
}

QStringList WidgetFirmwareUpdate::remoteNodes()
{
    QStringList names;
    if (!Pellaron::NodeWidgetCache::me)
        return names;
    // The node on the cable relays the update; its tile may not be marked
    // yet when no search ran.
    const Pellaron::WidgetSetting* page = Pellaron::WidgetSetting::me;
    // Without the settings page 0xFF and -1 stand for no node, and the marker on the tile decides.
    const Pellaron::Role cableRole = page ? page->roleItem()->roleOfNodeConnectedDirectly() : Pellaron::Role(0xFF);
    const int cableId = page ? page->idItem()->idOfNodeConnectedDirectly() : -1;
    // A tile counts as the relaying node when it is marked local or when role and id both match;
    // it is left out, as the report is on the others.
    for (Pellaron::WidgetNode* tile : Pellaron::NodeWidgetCache::me->usedNodes().value(Pellaron::kRoleNode)) {
        if (tile->localLabel()->isHidden() && !(tile->role() == cableRole && tile->id() == cableId))
            names << Pellaron::roleIdText(tile->role(), quint8(tile->id()));
    }
    return names;
}

QString WidgetFirmwareUpdate::nodesReport(const QVersionNumber& version, const QStringList& sentTo) const
{
    QStringList running;
    QStringList others;
    QStringList answered;
    if (Pellaron::NodeWidgetCache::me) {
        // Tiles of every role are gone through here, while sentTo holds those of role NODE.
        const auto& roles = Pellaron::NodeWidgetCache::me->usedNodes();
        for (auto role = roles.constBegin(); role != roles.constEnd(); ++role) {
            for (Pellaron::WidgetNode* tile : role.value()) {
                if (!tile->isUsed() || !tile->localLabel()->isHidden())
                    continue;
                const QString name = Pellaron::roleIdText(tile->role(), quint8(tile->id()));
                answered << name;
                const QVersionNumber runs = tile->systemFrame().firmwareVersionNumber();
                if (runs.normalized() == version.normalized())
                    running << name;
                else
                    others << QStringLiteral("%1 (%2)").arg(name, runs.toString());
            }
        }
    }
    // Sent to, but silent since: it may still be restarting.
    QStringList silent;
    for (const QString& name : sentTo) {
        if (!answered.contains(name))
            silent << name;
    }
    if (running.isEmpty() && others.isEmpty() && silent.isEmpty())
        return tr("Firmware %1 sent; no node answered the search").arg(version.toString());
    // With two nodes on the new version, one on another and one silent this reads: runs on 2 of 4
    // nodes.
    QString report = tr("Firmware %1 runs on %2 of %3 nodes")
                         .arg(version.toString())
                         .arg(running.size())
                         .arg(running.size() + others.size() + silent.size());
    if (!running.isEmpty())
        report += QStringLiteral(": ") + running.join(QStringLiteral(", "));
    if (!others.isEmpty())
        report += tr("; not on: %1").arg(others.join(QStringLiteral(", ")));
    if (!silent.isEmpty())
        report += tr("; no answer since the update (may still be restarting): %1").arg(silent.join(QStringLiteral(", ")));
    return report;
}

void WidgetFirmwareUpdate::updateOverTheAir(const QString& fileName)
{
    ProductHandleBase* handle = currentHandle();
    // Copied now, since the transfer and the search run event loops and the handle is fetched
    // again afterwards.
    const QVersionNumber version = handle ? handle->latestFirmwareVersion_ : QVersionNumber();
    // The broadcast goes to every node of role NODE; the report names each
    // the view showed, whether it answers afterwards or not.
    const QStringList sentTo = remoteNodes();
    {
        // Until the report: the node on the cable relays all of it.
        DoThem relayed([this] { overTheAir_ = true; }, [this] { overTheAir_ = false; });
        if (!transfer(fileName, true).isEmpty())
            return;
        // Nothing over the air is acknowledged: the image was sent, and the
        // search tells which nodes run it.
        showStatus(tr("Firmware %1 sent to the nodes, waiting for them to restart").arg(version.toString()), 0);
        if (!pause(remoteSettleMs_) || !isConnected())
            return;
        if (Pellaron::WidgetWirelessSetting* view = Pellaron::WidgetWirelessSetting::me) {
            // The reference version is set for this search alone and goes back to null when the
            // block is left.
            Pellaron::WirelessSetting* remote = view->remoteHandle();
            DoThem reference([remote, version] { remote->setReferenceFirmware(version); },
                             [remote] { remote->setReferenceFirmware(QVersionNumber()); });
            view->findExistedNodes(findDelayMs_);
            // Cut short: the window tells that instead.
            if (cutShort_)
                return;
            // The status bar may cut a long list; the log keeps it whole.
            const QString report = nodesReport(version, sentTo);
            zInfo().noquote() << report;
            showStatus(report, 0);
        }
    }
    // A cancel during the search shows up here: the report has been given, but the update of the
    // local node is not offered.
    if (aborted_ || !isConnected())
        return;
    handle = currentHandle();
    // The node on the cable already runs this version, as it may when it has the role NODE itself,
    // so there is nothing left to ask.
    if (handle && handle->firmwareVersion_.normalized() == version.normalized())
        return;

    QMessageBox question(QMessageBox::Question, tr("Wireless firmware update finished"),
                         tr("Do you want to update firmware of local node?"), QMessageBox::Yes | QMessageBox::No,
                         ZMessageManager::dialogParent(this));
    question.setDefaultButton(QMessageBox::Yes);
    if (question.exec() != QMessageBox::Yes)
        return;

    // overTheAir_ is off by now, so leaving the wireless mode does not count as cutting the update
    // short. busy_ is still on, and the cancel button works for the cable update too.
    if (Pellaron::ZAppModeItem::me)
        Pellaron::ZAppModeItem::me->resetToLocalMode();
    if (!pause(modeSwitchPauseMs_))
        return;
    // The switch back to the wireless mode is made just when the update went through, the node was
    // recognized and the pause was not aborted; otherwise it is left out.
    if (updateOverTheCable(fileName) && pause(modeSwitchPauseMs_) && Pellaron::ZAppModeItem::me)
        Pellaron::ZAppModeItem::me->switchToWirelessMode();
}
