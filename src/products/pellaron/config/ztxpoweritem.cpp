#include "products/pellaron/config/ztxpoweritem.h"

#include "products/pellaron/config/configitemsupport.h"

#include <QDoubleSpinBox>

#include <cmath>

namespace Pellaron {

namespace {
constexpr int kMaxGainByte = 67; // 33.5 dB
}

ZTxPowerItem::ZTxPowerItem(QWidget* parent)
    : QWidget(parent)
    , spinBox_(new QDoubleSpinBox(this))
{
    spinBox_->setRange(0.0, kMaxGainByte * 0.5);
    spinBox_->setDecimals(1);
    spinBox_->setSingleStep(0.5);
    layOutCaptioned(this, tr("Tx Gain(dB)"), spinBox_);
    connect(spinBox_, &QDoubleSpinBox::editingFinished, this, &ZTxPowerItem::handleEditingFinished);
}

quint8 ZTxPowerItem::gainByte(double gainDb)
{
    return quint8(std::round(gainDb * 2.0));
}

void ZTxPowerItem::updateUI()
{
    const int read = displayedFrame().txPower;
    spinBox_->setValue(read * 0.5);
    clampedFrom_ = read > kMaxGainByte ? read : -1;
    spinBox_->setToolTip(clampedFrom_ >= 0 ? tr("The value read is %1 dB; it lies outside 0 to 33.5").arg(read * 0.5)
                                           : QString());
}

bool ZTxPowerItem::isReadValueShown() const
{
    return clampedFrom_ >= 0 && displayedFrame().txPower == clampedFrom_ && gainByte(spinBox_->value()) == kMaxGainByte;
}

void ZTxPowerItem::handleEditingFinished()
{
    if (isReadValueShown())
        return;
    const quint8 byte = gainByte(spinBox_->value());
    spinBox_->setValue(byte * 0.5);
    displayedFrame().txPower = byte;
    clampedFrom_ = -1;
    spinBox_->setToolTip(QString());
}

void ZTxPowerItem::updateData()
{
    const quint8 read = displayedFrame().txPower;
    if (read > kMaxGainByte) {
        outgoingFrame().txPower = read;
        noteKeptValue(this, tr("Tx Gain(dB)"), read);
        return;
    }
    // Whole steps of 0.5 dB: the fraction is cut off.
    outgoingFrame().txPower = quint8(spinBox_->value() * 2.0);
}

} // namespace Pellaron
