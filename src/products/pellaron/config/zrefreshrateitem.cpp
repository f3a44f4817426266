/*
 * Keeps a combo box of refresh rates in step with the settings of the displayed frame. updateUI()
 * picks a list by local mode, passes it to setCurrentItems() and then selects the rate the frame
 * holds. A pick by the user goes into the displayed frame at once, and updateData() later copies
 * the box's entry to the outgoing frame.
 */
#include "products/pellaron/config/zrefreshrateitem.h"

#include "common/widgets/zkeptvalue.h"
#include "products/pellaron/config/configitemsupport.h"
#include "products/pellaron/config/znodecapacityitem.h"
#include "products/pellaron/protocols/pellaron.h"

#include <QComboBox>

namespace Pellaron {

namespace {
constexpr int kUnknownFrameLength = 10;
} // namespace

ZRefreshRateItem::ZRefreshRateItem(QWidget* parent)
    : QWidget(parent)
    , comboBox_(new QComboBox(this))
{
    comboBox_->setEditable(false);
    layOutCaptioned(this, itemCaption(kItemRefreshRate), comboBox_);
    // activated comes from the user's picks, not from setCurrentIndex(), so filling the list does
    // not write to the frame.
    connect(comboBox_, QOverload<int>::of(&QComboBox::activated), this, &ZRefreshRateItem::handleActivated);
}

void ZRefreshRateItem::setCurrentItems(const QStringList& rates)
{
    ZKeptValue::drop(comboBox_);
    const QString chosen = comboBox_->currentText();
    comboBox_->clear();
    comboBox_->addItems(rates);
    const int index = comboBox_->findText(chosen, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // A text found again keeps its new index; otherwise index 0 is taken, or -1 for an empty list.
    comboBox_->setCurrentIndex(index >= 0 ? index : (rates.isEmpty() ? -1 : 0));
}

int ZRefreshRateItem::frameLength(quint8 protocol)
{
    // The type number gives a short name and the name gives the length, so types sharing a name
    // share a length.
    return kProtocolFrameLengths.value(kProtocolNames.value(ProtocolType(protocol)), kUnknownFrameLength);
}

float ZRefreshRateItem::highestRate(quint32 baudRate, int frameLength)
{
    // 115200 baud with frames of 10 bytes gives 11520 bytes and so 1152 frames a second.
    return float(baudRate) / 10.0f / float(frameLength);
}

void ZRefreshRateItem::updateUI()
{
    const ProtocolParameter::Frame_t& displayed = displayedFrame();
    const quint8 mode = displayed.localMode();
    ZKeptValue::drop(comboBox_);
    if (mode == kDRMode0) {
        setCurrentItems(ZNodeCapacityItem::refreshRates(displayed.nodeCapacity));
    } else if (mode == kLPMode0) {
        const float highest = highestRate(displayed.baudRate.value(), frameLength(displayed.protocol));
        QStringList rates;
        for (const QString& rate : kRefreshRates.value(kLPMode0)) {
            // The list must ascend, because the first rate that fails ends it. An equal rate fails
            // too: at 9600 baud and 10 bytes the bound is 96.
            if (!(highest > rate.toFloat()))
                break;
            rates << rate;
        }
        setCurrentItems(rates);
    } else if (kRefreshRates.contains(LPSMode(mode))) {
        setCurrentItems(kRefreshRates.value(LPSMode(mode)));
    }
    const QString rate = QString::number(displayed.refreshRate.value());
    const int index = comboBox_->findText(rate, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0) {
        comboBox_->setCurrentIndex(index);
        return;
    }
    // The list is made for the local mode, the baud rate, the protocol and
    // the capacity: the node's rate is kept while all of them are as read.
    // After the user changed one, the choice made above stays.
    using F = ProtocolParameter::Frame_t;
    if (isAsRead(&F::refreshRate, &F::baudRate, &F::protocol, &F::nodeCapacity) && isLocalModeAsRead())
        ZKeptValue::offer(comboBox_, rate, displayed.refreshRate.value());
}

void ZRefreshRateItem::handleActivated(int index)
{
    displayedFrame().refreshRate.set(quint16(entryNumber(comboBox_, index)));
}

void ZRefreshRateItem::updateData()
{
    const int index = comboBox_->currentIndex();
    // A number of 0 is handled like no choice.
    const quint32 rate = index < 0 ? 0 : entryNumber(comboBox_, index);
    if (index < 0 || rate == 0) {
        outgoingFrame().refreshRate = displayedFrame().refreshRate;
        noteKeptValue(this, itemCaption(kItemRefreshRate), displayedFrame().refreshRate.value());
        return;
    }
    outgoingFrame().refreshRate.set(quint16(rate));
}

} // namespace Pellaron
