#include "products/pellaron/config/zrefreshrateitem.h"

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
    layOutCaptioned(this, tr("Update Rate"), comboBox_);
    connect(comboBox_, &QComboBox::textActivated, this, &ZRefreshRateItem::handleActivated);
}

void ZRefreshRateItem::setCurrentItems(const QStringList& rates)
{
    const QString chosen = comboBox_->currentText();
    comboBox_->clear();
    comboBox_->addItems(rates);
    const int index = comboBox_->findText(chosen, Qt::MatchExactly | Qt::MatchCaseSensitive);
    comboBox_->setCurrentIndex(index >= 0 ? index : (rates.isEmpty() ? -1 : 0));
}

int ZRefreshRateItem::frameLength(quint8 protocol)
{
    return kProtocolFrameLengths.value(kProtocolNames.value(ProtocolType(protocol)), kUnknownFrameLength);
}

float ZRefreshRateItem::highestRate(quint32 baudRate, int frameLength)
{
    return float(baudRate) / 10.0f / float(frameLength);
}

void ZRefreshRateItem::updateUI()
{
    const ProtocolParameter::Frame_t& displayed = displayedFrame();
    const quint8 mode = displayed.localMode();
    if (mode == kDRMode0) {
        setCurrentItems(ZNodeCapacityItem::refreshRates(displayed.nodeCapacity));
    } else if (mode == kLPMode0) {
        const float highest = highestRate(displayed.baudRate.value(), frameLength(displayed.protocol));
        QStringList rates;
        for (const QString& rate : kRefreshRates.value(kLPMode0)) {
            if (!(highest > rate.toFloat()))
                break;
            rates << rate;
        }
        setCurrentItems(rates);
    } else if (kRefreshRates.contains(LPSMode(mode))) {
        setCurrentItems(kRefreshRates.value(LPSMode(mode)));
    }
    const int index = comboBox_->findText(QString::number(displayed.refreshRate.value()),
                                          Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        comboBox_->setCurrentIndex(index);
}

void ZRefreshRateItem::handleActivated(const QString& text)
{
    displayedFrame().refreshRate.set(quint16(textNumber(text)));
}

void ZRefreshRateItem::updateData()
{
    const quint32 rate = textNumber(comboBox_->currentText());
    if (comboBox_->currentIndex() < 0 || rate == 0) {
        outgoingFrame().refreshRate = displayedFrame().refreshRate;
        noteKeptValue(this, tr("Update Rate"), displayedFrame().refreshRate.value());
        return;
    }
    outgoingFrame().refreshRate.set(quint16(rate));
}

} // namespace Pellaron
