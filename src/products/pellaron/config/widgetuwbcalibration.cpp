/*
 * Shows a node's UWB offsets in editors and runs each read or write as one blocking exchange.
 * read() and write() both fill a Frame and hand it to exchange(), which sends it and waits up to
 * kReplyWaitMs for the protocol object to report a parsed reply. While it waits, busy_ keeps the
 * buttons disabled and makes a second request return at once. The frame carries scaled integers
 * and the editors show decimals, so values are converted on the way in and out.
 */
#include "products/pellaron/config/widgetuwbcalibration.h"

#include "common/dothem.h"
#include "common/widgets/zcolortextlabel.h"
#include "common/ziconsmanager.h"
#include "common/zlog.h"
#include "common/ztimermanager.h"
#include "device_link/protocol/insidereadwriteprotocol.h"
#include "products/pellaron/config/protocoluwbcalibration.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QSpinBox>
#include <QToolButton>

#include <cmath>
#include <limits>

namespace {

// Units per 1.0 in the editor: an xtrim of 1.234 travels as 1234, an AOA of 12.34 also as 1234.
constexpr int kXtrimScale = 1000;
constexpr int kAoaScale = 100;

QToolButton* makeButton(const QString& text, EIconGeneral::EIconGeneral icon, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setIcon(ZIconsManager::schemeIcon(icon));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return button;
}

// value x scale rounded to the nearest integer, when it fits a signed
// 16-bit field.
bool scaledInt16(double value, int scale, qint16* out)
{
    // A plain cast would cut 0.29 * 100, which is 28.999... in a double, down to 28; rounding
    // gives 29.
    const double scaled = std::round(value * scale);
    // Tested while still a double, because converting an out-of-range double to an integer is
    // undefined. With scale 1000, 32.767 passes as 32767 and 40.0 fails as 40000; on failure *out
    // keeps its value.
    if (!std::isfinite(scaled) || scaled < std::numeric_limits<qint16>::min()
        || scaled > std::numeric_limits<qint16>::max())
        return false;
    *out = qint16(scaled);
    return true;
}

} // namespace

WidgetUwbCalibration::WidgetUwbCalibration(QWidget* parent)
    : QWidget(parent)
{
    ProtocolUwbCalibration::createInstance(this);

    readButton_ = makeButton(tr("Read"), EIconGeneral::kRead, this);
    writeButton_ = makeButton(tr("Write"), EIconGeneral::kWrite, this);
    offsetType_ = new QComboBox(this);
    // The index of an item is sent as the frame's offsetType and compared with the kOffset
    // constants, so the order here must match them.
    offsetType_->addItems({tr("xtrim"), tr("antenna_delay"), tr("aoa")});
    xtrim_ = new QDoubleSpinBox(this);
    xtrim_->setDecimals(3);
    // The qint16 range divided by kXtrimScale: -32768 / 1000 to 32767 / 1000.
    xtrim_->setRange(-32.768, 32.767);
    antennaTxDelay_ = new QSpinBox(this);
    // The whole quint16 range, so the casts in write() lose nothing.
    antennaTxDelay_->setRange(0, 65535);
    antennaRxDelay_ = new QSpinBox(this);
    antennaRxDelay_->setRange(0, 65535);
    aoa_ = new QDoubleSpinBox(this);
    aoa_->setDecimals(2);
    aoa_->setRange(-180.00, 180.00);
    statusLine_ = new ZColorTextLabel(this);
    statusLine_->setChangeColorEnabled(false);
    statusLine_->setWordWrap(true);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(readButton_);
    buttons->addWidget(writeButton_);
    buttons->addStretch();

    auto* layout = new QFormLayout(this);
    layout->addRow(buttons);
    layout->addRow(tr("Offset"), offsetType_);
    layout->addRow(tr("Xtrim"), xtrim_);
    layout->addRow(tr("AntennaTxDelay"), antennaTxDelay_);
    layout->addRow(tr("AntennaRxDelay"), antennaRxDelay_);
    layout->addRow(tr("AOA"), aoa_);
    layout->addRow(statusLine_);

    connect(offsetType_, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &WidgetUwbCalibration::applyOffsetType);
    connect(readButton_, &QToolButton::clicked, this, [this] { read(); });
    connect(writeButton_, &QToolButton::clicked, this, [this] { write(); });

    // The items were added before the signal was connected, so the selection of the first one went
    // unheard; this call sets the editors to match it.
    applyOffsetType(offsetType_->currentIndex());
    handleConnectionStatusChanged(isConnected());
}

// setBusy() calls this as well. Testing busy_ here keeps a port that opens during a request from
// enabling the buttons too early.
void WidgetUwbCalibration::handleConnectionStatusChanged(bool connected)
{
    readButton_->setEnabled(connected && !busy_);
    writeButton_->setEnabled(connected && !busy_);
}

// The index -1, set by read() for an unknown type, matches no offset type and leaves all four
// editors disabled. A disabled editor still holds its value, and write() sends it.
void WidgetUwbCalibration::applyOffsetType(int type)
{
    xtrim_->setEnabled(type == ProtocolUwbCalibration::kOffsetXtrim);
    antennaTxDelay_->setEnabled(type == ProtocolUwbCalibration::kOffsetAntennaDelay);
    antennaRxDelay_->setEnabled(type == ProtocolUwbCalibration::kOffsetAntennaDelay);
    aoa_->setEnabled(type == ProtocolUwbCalibration::kOffsetAoa);
}

void WidgetUwbCalibration::setBusy(bool busy)
{
    // Must be set before the call below, which reads it.
    busy_ = busy;
    handleConnectionStatusChanged(isConnected());
}

void WidgetUwbCalibration::showOutcome(const QString& text, bool good)
{
    statusLine_->setColor(good ? QColor(Qt::darkGreen) : QColor(Qt::red));
    statusLine_->setText(text);
}

// Takes the command by value: the sum is written into the copy, and the caller's frame stays as it
// was for the comparison in write(). On a timeout *reply is left untouched.
bool WidgetUwbCalibration::exchange(Frame command, Frame* reply)
{
    ProtocolUwbCalibration* protocol = ProtocolUwbCalibration::me;
    // A parameter reply's protocol switch still to come would take the
    // calibration protocol out of reading before its answer.
    InsideReadWriteProtocol::waitUntilSettled();
    // Both ways out below, timeout and reply, rely on the guard's second function to end the
    // reading and free the buttons.
    DoThem guard(
        [&] {
            setBusy(true);
            protocol->setIsUsingForRead(true);
        },
        [&] {
            protocol->setIsUsingForRead(false);
            setBusy(false);
        });
    // Comes after all fields are filled in; a field changed later would no longer match the sum.
    command.updateCheckSum();
    sendData(command.toByteArray());
    // A true result means the time ran out, not that the signal came.
    if (ZTimerManager::waitForSignal(kReplyWaitMs, protocol, &ProtocolBase::dataParseFinished))
        return false;
    *reply = protocol->frame();
    return true;
}

QString WidgetUwbCalibration::fail(const QString& text, QtMsgType level)
{
    if (level == QtCriticalMsg)
        zCritical().noquote() << text;
    else
        zWarning().noquote() << text;
    showOutcome(text, false);
    return text;
}

QString WidgetUwbCalibration::read()
{
    // Returned without touching the status line, so the text shown there stays.
    if (!ProtocolUwbCalibration::me || busy_)
        return tr("busy");
    Frame command;
    command.command = 0x01;
    Frame reply;
    if (!exchange(command, &reply))
        return fail(tr("Read parameter failed, error type: timeout"), QtCriticalMsg);

    const int type = reply.offsetType;
    const bool known = type <= ProtocolUwbCalibration::kOffsetAoa;
    if (!known)
        zWarning() << "illegal offset value received:" << type;
    // Clearing the selection makes write() refuse until the user picks a type; the values below
    // are loaded all the same.
    offsetType_->setCurrentIndex(known ? type : -1);
    // The float quotient is not exact, but the spin box rounds to its two decimals: 1234 gives
    // about 12.3400002 and shows 12.34.
    aoa_->setValue(double(float(reply.aoaOffset.value()) / kAoaScale));
    xtrim_->setValue(double(float(reply.xtrim.value()) / kXtrimScale));
    antennaRxDelay_->setValue(reply.antennaRxDelay.value());
    antennaTxDelay_->setValue(reply.antennaTxDelay.value());
    zInfo() << "Read parameter succeeded";
    // An unknown type is shown in the failure colour, yet the returned text is empty because the
    // exchange itself worked.
    if (known)
        showOutcome(tr("Read parameter succeeded"), true);
    else
        showOutcome(tr("Read parameter succeeded, but the offset type %1 is unknown").arg(type), false);
    return QString();
}

QString WidgetUwbCalibration::write()
{
    if (!ProtocolUwbCalibration::me || busy_)
        return tr("busy");
    // Without this check an index of -1 would go out as 255 after the cast to quint8.
    if (offsetType_->currentIndex() < 0)
        return fail(tr("Write parameter refused: no offset type chosen"), QtWarningMsg);
    qint16 xtrim = 0;
    qint16 aoa = 0;
    if (!scaledInt16(xtrim_->value(), kXtrimScale, &xtrim))
        return fail(tr("Write parameter refused: Xtrim out of range"), QtWarningMsg);
    // Fitting 16 bits is not enough here: 200.00 becomes 20000, which fits but exceeds 18000. The
    // widening to int lets qAbs() negate -32768 without overflow.
    if (!scaledInt16(aoa_->value(), kAoaScale, &aoa) || qAbs(int(aoa)) > 180 * kAoaScale)
        return fail(tr("Write parameter refused: AOA out of range"), QtWarningMsg);

    Frame command;
    command.command = 0x00;
    command.offsetType = quint8(offsetType_->currentIndex());
    command.xtrim.set(xtrim);
    command.aoaOffset.set(aoa);
    command.antennaTxDelay.set(quint16(antennaTxDelay_->value()));
    command.antennaRxDelay.set(quint16(antennaRxDelay_->value()));
    Frame echo;
    if (!exchange(command, &echo))
        return fail(tr("Write parameter failed, error type: timeout"), QtCriticalMsg);

    // Compared as the integers of the frame, so decimal rounding cannot cause a mismatch. Each
    // differing field is collected instead of stopping at the first.
    QStringList mismatches;
    if (echo.offsetType != command.offsetType)
        mismatches << QStringLiteral("offsetType");
    if (echo.xtrim.value() != command.xtrim.value())
        mismatches << QStringLiteral("offsetXtrim()");
    if (echo.aoaOffset.value() != command.aoaOffset.value())
        mismatches << QStringLiteral("offsetAoa()");
    if (echo.antennaTxDelay.value() != command.antennaTxDelay.value())
        mismatches << QStringLiteral("offsetAntennaTxDelay");
    if (echo.antennaRxDelay.value() != command.antennaRxDelay.value())
        mismatches << QStringLiteral("offsetAntennaRxDelay");
    // The log gets one untranslated line per field, the status line one translated text with the
    // tags joined by spaces: two mismatches give two log lines and a single status text.
    const QString failed = QStringLiteral("Write parameter failed, error type:");
    for (const QString& tag : qAsConst(mismatches))
        zCritical().noquote() << failed + tag;
    if (!mismatches.isEmpty()) {
        const QString shown = tr("Write parameter failed, error type:") + mismatches.join(QLatin1Char(' '));
        showOutcome(shown, false);
        return shown;
    }
    zInfo() << "Write parameter succeeded";
    showOutcome(tr("Write parameter succeeded"), true);
    return QString();
}
