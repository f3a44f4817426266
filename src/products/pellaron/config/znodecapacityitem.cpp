#include "products/pellaron/config/znodecapacityitem.h"

#include "common/hidedfeature.h"
#include "products/pellaron/config/configitemsupport.h"

#include <QComboBox>
#include <QMap>
#include <QPointer>

namespace Pellaron {

const QString ZNodeCapacityItem::kHidedFeatureCode = QStringLiteral("b1e05f73-8d2c-4a94-a6f1-3c7e92b05d18");

ZNodeCapacityItem::ZNodeCapacityItem(QWidget* parent)
    : QWidget(parent)
    , comboBox_(new QComboBox(this))
{
    layOutCaptioned(this, tr("Capacity"), comboBox_);
    // The registry keeps the feature beyond this item.
    QPointer<ZNodeCapacityItem> self(this);
    new HidedFeature(kHidedFeatureCode, [self](bool enabled) {
        if (self)
            self->handleFeatureEnabled(enabled);
    });
    comboBox_->addItems({QStringLiteral("5"), QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("50")});
    connect(comboBox_, QOverload<int>::of(&QComboBox::activated), this, &ZNodeCapacityItem::handleActivated);
}

void ZNodeCapacityItem::handleFeatureEnabled(bool enabled)
{
    const QString two = QStringLiteral("2");
    if (enabled)
        comboBox_->addItem(two);
    else if (const int index = comboBox_->findText(two); index >= 0)
        comboBox_->removeItem(index);
}

QStringList ZNodeCapacityItem::refreshRates(int capacity)
{
    static const QMap<int, QStringList> table = {
        {2, {"250", "500", "1000"}},
        {5, {"1", "2", "5", "10", "25", "50", "100", "200"}},
        {10, {"1", "2", "5", "10", "25", "50", "100"}},
        {20, {"1", "2", "5", "10", "25", "50"}},
        {50, {"1", "2", "5", "10"}},
    };
    return table.value(capacity);
}

void ZNodeCapacityItem::updateUI()
{
    const int index = comboBox_->findText(QString::number(displayedFrame().nodeCapacity));
    comboBox_->setCurrentIndex(index);
    if (index < 0 && comboBox_->count() > 0) {
        comboBox_->setCurrentIndex(0);
        handleActivated(0);
    }
}

void ZNodeCapacityItem::handleActivated(int index)
{
    displayedFrame().nodeCapacity = quint8(textNumber(comboBox_->itemText(index)));
    emit capacityChanged();
}

void ZNodeCapacityItem::updateData()
{
    if (comboBox_->currentIndex() < 0) {
        outgoingFrame().nodeCapacity = displayedFrame().nodeCapacity;
        noteKeptValue(this, tr("Capacity"), displayedFrame().nodeCapacity);
        return;
    }
    outgoingFrame().nodeCapacity = quint8(textNumber(comboBox_->currentText()));
}

} // namespace Pellaron
