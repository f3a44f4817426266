#include "products/pellaron/config/ztxpoweritem.h"

#include "products/pellaron/config/configitemsupport.h"

#include <cmath>

namespace Pellaron {

namespace {
constexpr int kMaxGainByte = 67; // 33.5 dB
}

ZTxPowerItem::ZTxPowerItem(QWidget* parent)
    : QWidget(parent)
    , spinBox_(new ZKeptValueDoubleSpinBox(this))
{
    spinBox_->setDecimals(1);
    spinBox_->setChoiceRange(0.0, kMaxGainByte * 0.5);
    spinBox_->setSingleStep(0.5);
    layOutCaptioned(this, itemCaption(kItemTxPower), spinBox_);
    connect(spinBox_, &QDoubleSpinBox::editingFinished, this, &ZTxPowerItem::handleEditingFinished);
}

quint8 ZTxPowerItem::gainByte(double gainDb)
{
    return quint8(std::round(gainDb * 2.0));
}

void ZTxPowerItem::updateUI()
{
    const int read = displayedFrame().txPower;
    const bool asRead = isAsRead(&ProtocolParameter::Frame_t::txPower);
    spinBox_->showDeviceValue((asRead ? read : qMin(read, kMaxGainByte)) * 0.5);
}

void ZTxPowerItem::handleEditingFinished()
{
    if (spinBox_->isKeptValueShown())
        return;
    const quint8 byte = gainByte(spinBox_->value());
    spinBox_->setValue(byte * 0.5);
    displayedFrame().txPower = byte;
}

void ZTxPowerItem::updateData()
{
    if (spinBox_->isKeptValueShown()) {
        outgoingFrame().txPower = displayedFrame().txPower;
        return;
    }
    // Whole steps of 0.5 dB: the fraction is cut off.
    outgoingFrame().txPower = quint8(spinBox_->value() * 2.0);
    // A value changed by the arrows or the wheel while the box keeps the
    // focus is the user's too.
    displayedFrame().txPower = outgoingFrame().txPower;
}

} // namespace Pellaron
