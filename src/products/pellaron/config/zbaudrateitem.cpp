#include "products/pellaron/config/zbaudrateitem.h"

#include "device_link/system/product.h"
#include "device_link/system/protocolsystem.h"
#include "products/pellaron/config/configitemsupport.h"

#include <QComboBox>

namespace Pellaron {

ZBaudrateItem::ZBaudrateItem(QWidget* parent)
    : QWidget(parent)
    , comboBox_(new QComboBox(this))
{
    layOutCaptioned(this, tr("Baudrate"), comboBox_);
    connect(comboBox_, &QComboBox::textActivated, this, &ZBaudrateItem::handleActivated);
}

void ZBaudrateItem::setBaudrates(int first, int last)
{
    comboBox_->clear();
    for (int i = qMax(0, first); i <= last && i < Product::kBaudrateStrings.size(); ++i)
        comboBox_->addItem(Product::kBaudrateStrings.at(i));
}

void ZBaudrateItem::updateUI()
{
    if (ProtocolSystem::me) {
        const ProtocolSystem::Frame_t system = ProtocolSystem::me->frame();
        if (system.productType == int(ProductType::Pellaron)) {
            const bool slowSeries = system.series == 2 || system.series == 3;
            setBaudrates(Product::kBaudrates.indexOf(115200), Product::kBaudrates.indexOf(slowSeries ? 1000000 : 3000000));
        }
    }
    const int index = comboBox_->findText(QString::number(displayedFrame().baudRate.value()));
    comboBox_->setCurrentIndex(index);
    if (index < 0 && comboBox_->count() > 0) {
        comboBox_->setCurrentIndex(0);
        handleActivated(comboBox_->itemText(0));
    }
}

void ZBaudrateItem::handleActivated(const QString& text)
{
    displayedFrame().baudRate.set(textNumber(text));
    emit currentBaudrateChanged();
}

void ZBaudrateItem::updateData()
{
    const quint32 rate = textNumber(comboBox_->currentText());
    if (comboBox_->currentIndex() < 0 || rate == 0) {
        outgoingFrame().baudRate = displayedFrame().baudRate;
        noteKeptValue(this, tr("Baudrate"), displayedFrame().baudRate.value());
        return;
    }
    outgoingFrame().baudRate.set(rate);
}

} // namespace Pellaron
