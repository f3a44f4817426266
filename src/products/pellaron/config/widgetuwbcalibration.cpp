#include "products/pellaron/config/widgetuwbcalibration.h"

#include "common/dothem.h"
#include "common/widgets/zcolortextlabel.h"
#include "common/ziconsmanager.h"
#include "common/zlog.h"
#include "common/ztimermanager.h"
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

using Frame = ProtocolUwbCalibration::Frame_t;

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
    const double scaled = std::round(value * scale);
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
    offsetType_->addItems({QStringLiteral("xtrim"), QStringLiteral("antenna_delay"), QStringLiteral("aoa")});
    xtrim_ = new QDoubleSpinBox(this);
    xtrim_->setDecimals(3);
    xtrim_->setRange(-32.768, 32.767);
    antennaTxDelay_ = new QSpinBox(this);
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

    applyOffsetType(offsetType_->currentIndex());
    handleConnectionStatusChanged(isConnected());
}

void WidgetUwbCalibration::handleConnectionStatusChanged(bool connected)
{
    readButton_->setEnabled(connected && !busy_);
    writeButton_->setEnabled(connected && !busy_);
}

void WidgetUwbCalibration::applyOffsetType(int type)
{
    xtrim_->setEnabled(type == ProtocolUwbCalibration::kOffsetXtrim);
    antennaTxDelay_->setEnabled(type == ProtocolUwbCalibration::kOffsetAntennaDelay);
    antennaRxDelay_->setEnabled(type == ProtocolUwbCalibration::kOffsetAntennaDelay);
    aoa_->setEnabled(type == ProtocolUwbCalibration::kOffsetAoa);
}

void WidgetUwbCalibration::setBusy(bool busy)
{
    busy_ = busy;
    handleConnectionStatusChanged(isConnected());
}

void WidgetUwbCalibration::showOutcome(const QString& text, bool good)
{
    statusLine_->setColor(good ? QColor(Qt::darkGreen) : QColor(Qt::red));
    statusLine_->setText(text);
}

QString WidgetUwbCalibration::read()
{
    ProtocolUwbCalibration* protocol = ProtocolUwbCalibration::me;
    if (!protocol || busy_)
        return tr("busy");
    DoThem guard(
        [&] {
            setBusy(true);
            protocol->setIsUsingForRead(true);
        },
        [&] {
            protocol->setIsUsingForRead(false);
            setBusy(false);
        });

    Frame command;
    command.command = 0x01;
    command.updateCheckSum();
    sendData(command.toByteArray());
    if (ZTimerManager::waitForSignal(kReplyWaitMs, protocol, &ProtocolBase::dataParseFinished)) {
        const QString text = QStringLiteral("Read parameter failed, error type: timeout");
        zCritical().noquote() << text;
        showOutcome(tr("Read parameter failed, error type: timeout"), false);
        return text;
    }

    const Frame reply = protocol->frame();
    const int type = reply.offsetType;
    if (type > ProtocolUwbCalibration::kOffsetAoa)
        zWarning() << "illegal offset value received:" << type;
    offsetType_->setCurrentIndex(type > ProtocolUwbCalibration::kOffsetAoa ? -1 : type);
    aoa_->setValue(double(float(reply.aoaOffsetValue()) / kAoaScale));
    xtrim_->setValue(double(float(reply.xtrimValue()) / kXtrimScale));
    antennaRxDelay_->setValue(reply.antennaRxDelayValue());
    antennaTxDelay_->setValue(reply.antennaTxDelayValue());
    zInfo() << "Read parameter succeeded";
    if (type > ProtocolUwbCalibration::kOffsetAoa)
        showOutcome(tr("Read parameter succeeded, but the offset type %1 is unknown").arg(type), false);
    else
        showOutcome(tr("Read parameter succeeded"), true);
    return QString();
}

QString WidgetUwbCalibration::write()
{
    ProtocolUwbCalibration* protocol = ProtocolUwbCalibration::me;
    if (!protocol || busy_)
        return tr("busy");

    const auto refuse = [this](const QString& text) {
        zWarning().noquote() << text;
        showOutcome(text, false);
        return text;
    };
    if (offsetType_->currentIndex() < 0)
        return refuse(tr("Write parameter refused: no offset type chosen"));
    qint16 xtrim = 0;
    qint16 aoa = 0;
    if (!scaledInt16(xtrim_->value(), kXtrimScale, &xtrim))
        return refuse(tr("Write parameter refused: Xtrim out of range"));
    if (!scaledInt16(aoa_->value(), kAoaScale, &aoa) || qAbs(int(aoa)) > 180 * kAoaScale)
        return refuse(tr("Write parameter refused: AOA out of range"));

    Frame command;
    command.command = 0x00;
    command.offsetType = quint8(offsetType_->currentIndex());
    command.setXtrim(xtrim);
    command.setAoaOffset(aoa);
    command.setAntennaTxDelay(quint16(antennaTxDelay_->value()));
    command.setAntennaRxDelay(quint16(antennaRxDelay_->value()));
    command.updateCheckSum();

    DoThem guard(
        [&] {
            setBusy(true);
            protocol->setIsUsingForRead(true);
        },
        [&] {
            protocol->setIsUsingForRead(false);
            setBusy(false);
        });
    sendData(command.toByteArray());
    if (ZTimerManager::waitForSignal(kReplyWaitMs, protocol, &ProtocolBase::dataParseFinished)) {
        const QString text = QStringLiteral("Write parameter failed, error type: timeout");
        zCritical().noquote() << text;
        showOutcome(tr("Write parameter failed, error type: timeout"), false);
        return text;
    }

    const Frame echo = protocol->frame();
    QStringList mismatches;
    if (echo.offsetType != command.offsetType)
        mismatches << QStringLiteral("offsetType");
    if (echo.xtrimValue() != command.xtrimValue())
        mismatches << QStringLiteral("offsetXtrim()");
    if (echo.aoaOffsetValue() != command.aoaOffsetValue())
        mismatches << QStringLiteral("offsetAoa()");
    if (echo.antennaTxDelayValue() != command.antennaTxDelayValue())
        mismatches << QStringLiteral("offsetAntennaTxDelay");
    if (echo.antennaRxDelayValue() != command.antennaRxDelayValue())
        mismatches << QStringLiteral("offsetAntennaRxDelay");
    for (const QString& tag : qAsConst(mismatches))
        zCritical().noquote() << QStringLiteral("Write parameter failed, error type:") + tag;
    if (!mismatches.isEmpty()) {
        const QString text = QStringLiteral("Write parameter failed, error type:") + mismatches.join(QLatin1Char(' '));
        showOutcome(tr("Write parameter failed, error type:") + mismatches.join(QLatin1Char(' ')), false);
        return text;
    }
    zInfo() << "Write parameter succeeded";
    showOutcome(tr("Write parameter succeeded"), true);
    return QString();
}
