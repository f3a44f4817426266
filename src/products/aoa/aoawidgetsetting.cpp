/*
 * Builds the settings window and runs its read, write and restart exchanges with the node. A
 * button click goes through runButton() to a public operation, which claims busy_ in exclusively()
 * and then runs read(), write() or restartNode(). Results travel as error text, where an empty
 * string means success, and a stored reply reaches the fields through updateUI().
 * handleSystemInfoChanged() supplies the role choices a write depends on, while the show and hide
 * handlers and keepReading() control whether the parameter protocol is registered for reading.
 */
#include "products/aoa/aoawidgetsetting.h"

#include "common/dothem.h"
#include "common/hidedfeature.h"
#include "common/widgets/zkeptvalue.h"
#include "common/widgets/zswitchbutton.h"
#include "common/widgets/zvtoolbarwidget.h"
#include "common/ziconsmanager.h"
#include "common/zlog.h"
#include "common/ztimermanager.h"
#include "device_link/serial/zserialport.h"
#include "device_link/serial/zuiserialportassistant.h"
#include "device_link/system/pellaronrole.h"
#include "device_link/system/product.h"
#include "device_link/system/settingsoperation.h"
#include "products/pellaron/config/protocolparameter.h"
#include "products/pellaron/config/widgetuwbcalibration.h"
#include "products/pellaron/protocols/pellaron.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPointer>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace Pellaron {

namespace {

constexpr int kFrameBytes = int(sizeof(AoaProtocolParameter::Frame_t));
constexpr Qt::MatchFlags kExactText = Qt::MatchExactly | Qt::MatchCaseSensitive;
constexpr int kAoaProductType = 0;

ZKeptValueSpinBox* makeSpinBox(int minimum, int maximum, QWidget* parent)
{
    auto* box = new ZKeptValueSpinBox(parent);
    box->setChoiceRange(minimum, maximum);
    return box;
}

// A form row and its label shown or hidden together.
void setRowVisible(QFormLayout* form, QWidget* field, bool visible)
{
    if (QWidget* label = form->labelForField(field))
        label->setVisible(visible);
    field->setVisible(visible);
}

// The role name is a run-time key in the QObject context, so lupdate cannot collect it from this
// call. The temporary buffer behind qPrintable() lives until tr() has returned.
QString roleText(Role role)
{
    return QObject::tr(qPrintable(kRoleStrings.value(int(role))));
}

} // namespace

const QString AoaWidgetSetting::kCalibrationFeatureCode = QStringLiteral("3c1a7f92-6e4b-4d27-9a83-51f0c2e8d6b7");
const QStringList AoaWidgetSetting::kUpdateRates = {"1", "2", "5", "10", "25", "50", "100", "200"};

AoaWidgetSetting::AoaWidgetSetting(QWidget* parent)
    : ZMainWindow(ZIconsManager::schemeIcon(EIconGeneral::kProductSetting), tr("AOA Setting"), parent)
{
    AoaProtocolParameter::createInstance(nullptr); // the product handle has made it already
    statusBar()->show();

    QWidget* central = centralWidget();
    auto* outer = new QVBoxLayout(central);
    auto* row = new QHBoxLayout;
    outer->addLayout(row);

    auto* buttons = new ZVToolBarWidget(central);
    buttons->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    readButton_ = buttons->addToolButton(ZIconsManager::schemeIcon(EIconGeneral::kRead), tr("Read Parameter"));
    writeButton_ = buttons->addToolButton(ZIconsManager::schemeIcon(EIconGeneral::kWrite), tr("Write Parameter"));
    restartButton_ = buttons->addToolButton(ZIconsManager::schemeIcon(EIconGeneral::kRestart), tr("Restart"));
    row->addWidget(buttons);

    auto* column = new QVBoxLayout;
    auto* system = new QGroupBox(tr("System"), central);
    systemForm_ = new QFormLayout(system);
    systemId_ = makeSpinBox(0, 255, system);
    systemCh_ = makeSpinBox(0, 11, system);
    txGain_ = new ZKeptValueDoubleSpinBox(system);
    txGain_->setDecimals(1);
    txGain_->setChoiceRange(0.0, 33.5);
    // Half-dB steps match the frame byte, which holds twice the gain: 33.5 dB is sent as 67.
    txGain_->setSingleStep(0.5);
    systemForm_->addRow(tr("System ID"), systemId_);
    systemForm_->addRow(tr("System CH"), systemCh_);
    systemForm_->addRow(tr("Tx Gain(dB)"), txGain_);
    column->addWidget(system);

    nodeForm_ = new QFormLayout;
    role_ = new QComboBox(central);
    id_ = makeSpinBox(0, 3, central);
    baudrate_ = new QComboBox(central);
    baudrate_->addItems(Product::kBaudrateStrings);
    updateRate_ = new QComboBox(central);
    updateRate_->addItems(kUpdateRates);
    filterFactor_ = makeSpinBox(0, 255, central);
    indicator_ = new ZSwitchButton(central);
    nodeForm_->addRow(tr("Role"), role_);
    nodeForm_->addRow(tr("ID"), id_);
    nodeForm_->addRow(tr("Baudrate"), baudrate_);
    nodeForm_->addRow(tr("Update Rate"), updateRate_);
    nodeForm_->addRow(tr("Filter Factor"), filterFactor_);
    nodeForm_->addRow(tr("Indicator Light"), indicator_);
    column->addLayout(nodeForm_);
    row->addLayout(column);
    row->setAlignment(column, Qt::AlignVCenter);

    // Always the angle-of-arrival node frame; not for the user to change.
    protocol_ = new QComboBox(this);
    protocol_->addItem(kProtocolNames.value(kProtocolAoaNodeFrame0), int(kProtocolAoaNodeFrame0));
    protocol_->hide();

    calibration_ = new WidgetUwbCalibration(central);
    row->addWidget(calibration_);
    row->addStretch();

    // role_ is still empty here, so the slot first acts when a role is added and becomes current.
    connect(role_, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &AoaWidgetSetting::handleRoleChanged);
    connect(readButton_, &QToolButton::clicked, this, [this] {
        runButton(readButton_, &AoaWidgetSetting::readParameter, tr("Read parameter failed,"),
                  tr("Read parameter succeeded"));
    });
    connect(writeButton_, &QToolButton::clicked, this, [this] {
        runButton(writeButton_, &AoaWidgetSetting::writeParameter, tr("Write parameter failed,"),
                  tr("Write parameter succeeded"));
    });
    connect(restartButton_, &QToolButton::clicked, this, [this] {
        runButton(restartButton_, &AoaWidgetSetting::restart, tr("Restart failed,"), tr("Restart succeeded"));
    });
    // Queued: a reply's protocol switch has run in this thread by then.
    connect(AoaProtocolParameter::me, &ProtocolBase::dataParseFinished, this, &AoaWidgetSetting::keepReading,
            Qt::QueuedConnection);

    // The hidden-features registry keeps the feature beyond this window.
    QPointer<WidgetUwbCalibration> panel(calibration_);
    // The callback captures a guarded pointer instead of this, so it does nothing once the panel
    // has been deleted.
    new HidedFeature(kCalibrationFeatureCode, [panel](bool enabled) {
        if (panel)
            panel->setVisible(enabled);
    });

    // Sets the starting state by the same rule as later port changes.
    handleConnectionStatusChanged(isConnected());
}

void AoaWidgetSetting::handleConnectionStatusChanged(bool connected)
{
    // The three buttons sit inside the central widget, so a closed port disables them too, and the
    // click queued by a show then has no effect.
    centralWidget()->setEnabled(connected);
}

void AoaWidgetSetting::handleVisibleChanged(bool visible)
{
    if (AoaProtocolParameter::me)
        AoaProtocolParameter::me->setIsUsingForRead(visible);
    // After the show is over, once for the shows of one moment (the window
    // system adds its own), and not into an operation under way; a disabled
    // button ignores the click.
    if (visible && !readOnShowQueued_) {
        readOnShowQueued_ = true;
        // With this as the context object, Qt drops the queued call if the window is destroyed
        // first.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared before the busy check, so a later show can queue its own read even when
                // this one is skipped.
                readOnShowQueued_ = false;
                if (!busy_)
                    readButton_->click();
            },
            Qt::QueuedConnection);
    }
}

// A spontaneous hide, such as minimising, comes from the window system and leaves the registration
// alone; isVisible() also stays true then.
void AoaWidgetSetting::hideEvent(QHideEvent* event)
{
    ZMainWindow::hideEvent(event);
    // Hidden without a close (the product stopped being current): replies
    // are no longer wanted either.
    if (!event->spontaneous() && AoaProtocolParameter::me)
        AoaProtocolParameter::me->setIsUsingForRead(false);
}

// Runs after a decoded reply, because the reply's switch to the node frame can take this protocol
// out of reading while the window still needs it. During a restart it must hold back, since
// restartNode() keeps the protocol out on purpose.
void AoaWidgetSetting::keepReading()
{
    if (isVisible() && !restarting_ && AoaProtocolParameter::me)
        AoaProtocolParameter::me->setIsUsingForRead(true);
}

// Rebuilds the role choices when the recognised series changes: 15 offers anchor and monitor, 16
// offers tag, and another series offers none, which leaves write() refusing until a role is shown.
void AoaWidgetSetting::handleSystemInfoChanged(bool recognized, const ProtocolSystem::Frame_t& frame)
{
    if (!recognized || frame.productType != kAoaProductType)
        return;
    // A failed recognition returns above without resetting lastSeries_, so when the same series
    // comes back the role shown, including an unsaved choice, is kept.
    if (int(frame.series) == lastSeries_)
        return;
    lastSeries_ = frame.series;
    // Clearing reports index -1, which handleRoleChanged() ignores, so the rows keep their
    // visibility until a role is added.
    role_->clear();
    QList<Role> roles;
    if (frame.series == 15)
        roles = {kRoleAnchor, kRoleMonitor};
    else if (frame.series == 16)
        roles = {kRoleTag};
    for (Role role : roles)
        role_->addItem(roleText(role), int(role));
    // Adding the first item to an empty box selects it by itself. If the reported role is not
    // among the choices, findData() gives -1 and this call removes that selection, so that write()
    // does not send a role nobody chose.
    role_->setCurrentIndex(role_->findData(int(frame.role)));
}

// Shows the rows that matter for the role: an anchor has an ID, a tag an update rate, a monitor
// neither. Hiding affects the display alone; write() still sends the values of hidden fields. A
// role outside these three leaves the rows as they were.
void AoaWidgetSetting::handleRoleChanged(int index)
{
    if (index < 0)
        return;
    switch (role_->itemData(index).toInt()) {
    case kRoleAnchor:
        setRowVisible(nodeForm_, id_, true);
        setRowVisible(nodeForm_, updateRate_, false);
        break;
    case kRoleTag:
        setRowVisible(nodeForm_, id_, false);
        setRowVisible(nodeForm_, updateRate_, true);
        break;
    case kRoleMonitor:
        setRowVisible(nodeForm_, id_, false);
        setRowVisible(nodeForm_, updateRate_, false);
        break;
    default:
        break;
    }
}

// The caller picks the signal that ends the wait: read() takes dataFrameReceived, write() takes
// dataParseFinished. The visibility test goes along with the request. AoaProtocolParameter::me
// must exist when this is called.
template <typename Signal>
QString AoaWidgetSetting::exchange(const QByteArray& command, int waitMs, Signal signal)
{
    return requestErrorText(
        AoaProtocolParameter::me->request(*this, command, waitMs, signal, [this] { return isVisible(); }));
}

// Expects one of the public operations, not read(), write() or restartNode(), because those do not
// claim busy_ themselves.
void AoaWidgetSetting::runButton(QToolButton* button, QString (AoaWidgetSetting::*operation)(), const QString& failed,
                                const QString& succeeded)
{
    runReportedOperation(button, statusBar(), [this, operation] { return (this->*operation)(); }, failed, succeeded);
}

QString AoaWidgetSetting::readParameter()
{
    return exclusively([this] { return read(); });
}

QString AoaWidgetSetting::writeParameter()
{
    return exclusively([this] { return write(); });
}

QString AoaWidgetSetting::restart()
{
    return exclusively([this] { return restartNode(); });
}

QString AoaWidgetSetting::exclusively(const std::function<QString()>& operation)
{
    // Requests that overlap would take each other's replies.
    if (busy_)
        return tr("Another operation with the node is under way.");
    // The guard lives until the function returns, so busy_ covers the whole operation and is
    // released on its error returns as well.
    DoThem busy([this] { busy_ = true; }, [this] { busy_ = false; });
    return operation();
}

QString AoaWidgetSetting::read()
{
    const int waitMs = msWaitReturnInfo(kFrameBytes, kReadExtraMs);
    // dataFrameReceived is emitted after the reply has been stored, so receivedFrame() below
    // returns that reply or a newer one. On an error the fields keep what they showed.
    const QString error =
        exchange(AoaProtocolParameter::me->updateReadCommand(), waitMs, &AoaProtocolParameter::dataFrameReceived);
    if (!error.isEmpty())
        return error;
    updateUI(AoaProtocolParameter::me->receivedFrame());
    return QString();
}

QString AoaWidgetSetting::write()
{
    // Without recognition there is no role to write; role 0 would make the
    // node a NODE.
    if (role_->currentIndex() < 0)
        return tr("No role chosen: the node has not been recognised yet, nothing was written.");

    // Starting from the blank frame gives the reserved bytes their fixed defaults; they are not
    // copied from the node's last reply.
    AoaProtocolParameter::Frame_t sent = AoaProtocolParameter::blankFrame();
    sent.command = AoaProtocolParameter::kCommandWrite;
    // What the user did not change goes back as the node reported it: the
    // boxes keep values outside their choices (ZKeptValue).
    sent.systemCh = quint8(systemCh_->value());
    sent.systemID = quint8(systemId_->value());
    // The byte is twice the gain, so 12.5 dB becomes 25. The cast cuts fractions: 12.3 dB gives
    // 24.6 and is sent as 24, which is 12.0 dB. A kept value outside the range bypasses this and
    // returns as the byte last received.
    sent.txGain = txGain_->isKeptValueShown() ? shownFrame_.txGain : quint8(int(txGain_->value() * 2.0));
    // The role number is the item's data; the index would be wrong, as the list differs between
    // series.
    sent.role = quint8(role_->currentData().toInt());
    sent.id = quint8(id_->value());
    sent.protocol = quint8(protocol_->currentData().toInt());
    sent.baudRate.set(ZKeptValue::chosenNumber(baudrate_));
    sent.updateRate.set(quint16(ZKeptValue::chosenNumber(updateRate_)));
    sent.onOffControl = indicator_->isChecked() ? AoaProtocolParameter::Frame_t::kUartLed : 0;
    sent.filterFactor = quint8(filterFactor_->value());
    // Must follow the last field assignment, or the sum would not match the frame.
    sent.updateCheckSum();

    // Waits for the end of parsing, not for dataFrameReceived, which handleData() emits before it
    // switches the protocol. The write therefore finishes after that switch.
    const QString error = exchange(sent.toByteArray(), msWaitReturnInfo(kFrameBytes, kWriteExtraMs),
                                   &ProtocolBase::dataParseFinished);
    if (!error.isEmpty())
        return error;

    const AoaProtocolParameter::Frame_t received = AoaProtocolParameter::me->receivedFrame();
    // Puts the node's actual values in the fields, overwriting the user's input, which is why the
    // comparison below uses the frame that was sent and not the widgets.
    updateUI(received);
    // The fields the node did not take, by the captions the window shows.
    QStringList differing;
    // Collects captions instead of stopping at the first mismatch. If channel 5 was sent and the
    // reply holds 3, "System CH" joins the list and the write is reported as failed, although
    // other fields may have been taken.
    const auto compare = [&differing](bool same, const QString& caption) {
        if (!same)
            differing << caption;
    };
    compare(received.systemCh == sent.systemCh, tr("System CH"));
    compare(received.systemID == sent.systemID, tr("System ID"));
    compare(received.txGain == sent.txGain, tr("Tx Gain(dB)"));
    compare(received.role == sent.role, tr("Role"));
    compare(received.id == sent.id, tr("ID"));
    compare(received.protocol == sent.protocol, tr("Protocol"));
    compare(received.baudRate.value() == sent.baudRate.value(), tr("Baudrate"));
    compare(received.updateRate.value() == sent.updateRate.value(), tr("Update Rate"));
    // Compares the light's bit alone, because the remaining bits are sent as 0 and may differ in a
    // reply.
    compare(received.uartLed() == sent.uartLed(), tr("Indicator Light"));
    compare(received.filterFactor == sent.filterFactor, tr("Filter Factor"));
    if (differing.isEmpty())
        return QString();
    zWarning().noquote() << "AOA write not taken:" << differing.join(QStringLiteral(", "));
    return tr("the node did not take %1").arg(differing.join(tr(", ")));
}

// Proves the restart by the node's own clock, read before and after the command. With 90000 ms
// before, a later reading of 1500 ms shows a restart, while 92000 ms shows that the node kept
// running.
QString AoaWidgetSetting::restartNode()
{
    // Calls read() directly: readParameter() would be refused, since restart() already holds
    // busy_.
    QString error = read();
    if (!error.isEmpty())
        return tr("read before restart failed,") + error;
    const quint32 before = AoaProtocolParameter::me->receivedFrame().systemTime.value();

    {
        // The node's answer to the restart command proves nothing (the reads
        // around it do), and decoding it would make the node frame current
        // once more at a time nobody waits for, taking out of reading what
        // registered meanwhile: the protocol stays out of reading from the
        // restart command until the read after it.
        DoThem quiet(
            [this] {
                // Set before the protocol leaves reading. A keepReading() call queued by the read
                // above may be delivered during the waits below, and without this flag it would
                // register the protocol again.
                restarting_ = true;
                AoaProtocolParameter::me->setIsUsingForRead(false);
            },
            [this] { restarting_ = false; });
        sendData(AoaProtocolParameter::me->commandRestart());
        // The pause comes before the wait for data, because a node still streaming as it goes down
        // would otherwise end that wait at once.
        ZTimerManager::delay(kRestartSettleMs);
        // The outcome of the wait is not checked: silence is no verdict here, and the read that
        // follows decides. Without the serial port assistant this step is skipped.
        if (ZUiSerialPortAssistant::me)
            ZTimerManager::waitForSignal(kRestartDataWaitMs, ZUiSerialPortAssistant::me->serialPortHandle(),
                                         &ZSerialPort::dataArrived);
    }

    // Placed after the guarded block, where restarting_ is false again, so keepReading() may
    // register the protocol after this reply.
    error = read();
    if (!error.isEmpty())
        return tr("read after restart failed,") + error;
    const quint32 now = AoaProtocolParameter::me->receivedFrame().systemTime.value();
    // A clock that began again shows less than before; one that stood still
    // proves no restart either.
    return ProtocolParameter::restartCheckText(now, before);
}

void AoaWidgetSetting::updateUI(const AoaProtocolParameter::Frame_t& frame)
{
    // A value the fields do not offer is shown as the node's current one
    // and written back unchanged (ZKeptValue).
    shownFrame_ = frame;
    // shownFrame_ has to be current by now, because write() takes the gain byte from it when the
    // gain box shows a kept value.
    systemCh_->showDeviceValue(frame.systemCh);
    systemId_->showDeviceValue(frame.systemID);
    txGain_->showDeviceValue(frame.txGain * 0.5);

    // A role the model is not offered is the node's current one; a byte
    // that is no role shows none (a write is then refused).
    ZKeptValue::drop(role_);
    const int role = role_->findData(int(frame.role));
    // Three cases: an offered role is selected; a byte beyond the known roles selects -1, that is,
    // nothing; a known role that is not offered is added. A series 16 list holds the tag alone, so
    // an anchor reply takes the third path.
    if (role >= 0 || frame.role >= kRoleStrings.size())
        role_->setCurrentIndex(role);
    else
        ZKeptValue::offer(role_, roleText(Role(frame.role)), int(frame.role));
    if (frame.role == kRoleAnchor)
        zDebug() << "data.role == kRoleAnchor";
    QStringList roleTexts;
    for (int i = 0; i < role_->count(); ++i)
        roleTexts << role_->itemText(i);
    zDebug() << "roles offered:" << roleTexts;

    id_->showDeviceValue(frame.id);
    const QString protocolName = kProtocolNames.value(ProtocolType(frame.protocol));
    // A protocol byte without a name appears as its number. The byte itself is passed as item
    // data, which is what write() reads from this hidden box.
    ZKeptValue::select(protocol_, protocolName.isEmpty() ? QString::number(frame.protocol) : protocolName,
                       int(frame.protocol));
    ZKeptValue::select(baudrate_, QString::number(frame.baudRate.value()), frame.baudRate.value());
    ZKeptValue::select(updateRate_, QString::number(frame.updateRate.value()), frame.updateRate.value());
    indicator_->setChecked(frame.uartLed());
    filterFactor_->showDeviceValue(frame.filterFactor);
}

} // namespace Pellaron
