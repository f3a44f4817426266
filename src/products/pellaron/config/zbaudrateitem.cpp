/*
 * Carries the serial rate between the parameter frames and a combo box. updateUI() rebuilds the
 * list and selects the displayed frame's rate, a user's choice goes back into the displayed frame
 * at once, and updateData() copies the selected rate to the outgoing frame.
 */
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
    layOutCaptioned(this, itemCaption(kItemBaudrate), comboBox_);
    // activated comes from the user's choices alone, so refilling the list in updateUI() does not
    // overwrite the displayed rate.
    connect(comboBox_, QOverload<int>::of(&QComboBox::activated), this, &ZBaudrateItem::handleActivated);
}

void ZBaudrateItem::setBaudrates(int first, int last)
{
    comboBox_->clear();
    // indexOf() gives -1 for a missing rate: as first it starts the list at 0, as last it leaves
    // the list empty.
    for (int i = qMax(0, first); i <= last && i < Product::kBaudrateStrings.size(); ++i)
        comboBox_->addItem(Product::kBaudrateStrings.at(i));
}

void ZBaudrateItem::updateUI()
{
    if (ProtocolSystem::me) {
        const ProtocolSystem::Frame_t system = ProtocolSystem::me->frame();
        // Without a system frame of this product the list keeps its previous entries.
        if (system.productType == int(ProductType::Pellaron)) {
            const bool slowSeries = system.series == 2 || system.series == 3;
            setBaudrates(Product::kBaudrates.indexOf(115200), Product::kBaudrates.indexOf(slowSeries ? 1000000 : 3000000));
        }
    }
    const QString rate = QString::number(displayedFrame().baudRate.value());
    const int index = comboBox_->findText(rate, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // The list follows the device's model alone: a rate the node reports is
    // always its own.
    if (showInList(comboBox_, index, isAsRead(&ProtocolParameter::Frame_t::baudRate), rate,
                   displayedFrame().baudRate.value())
        == ShownAs::kFallBack)
        handleActivated(0);
}

void ZBaudrateItem::handleActivated(int index)
{
    displayedFrame().baudRate.set(entryNumber(comboBox_, index));
    emit currentBaudrateChanged();
}

void ZBaudrateItem::updateData()
{
    const int index = comboBox_->currentIndex();
    const quint32 rate = index < 0 ? 0 : entryNumber(comboBox_, index);
    // An entry that yields 0 is treated like no selection, so 0 is never written as a chosen rate.
    if (index < 0 || rate == 0) {
        outgoingFrame().baudRate = displayedFrame().baudRate;
        noteKeptValue(this, itemCaption(kItemBaudrate), displayedFrame().baudRate.value());
        return;
    }
    outgoingFrame().baudRate.set(rate);
}

} // namespace Pellaron
