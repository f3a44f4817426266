/*
 * Offers node capacities as text entries and stores the chosen number in the displayed frame. A
 * user's choice and the fallback in updateUI() both go through handleActivated(), so either one
 * emits capacityChanged. updateData() reads the selection, or passes the displayed value on when
 * nothing is selected. A separately registered feature adds or removes one more entry at run time.
 */
#include "products/pellaron/config/znodecapacityitem.h"

#include "common/hidedfeature.h"
#include "common/widgets/zkeptvalue.h"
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
    layOutCaptioned(this, itemCaption(kItemNodeCapacity), comboBox_);
    // The registry keeps the feature beyond this item.
    QPointer<ZNodeCapacityItem> self(this);
    // The callback can outlive the item, so it holds a QPointer, which turns null on destruction,
    // instead of a bare this.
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
    // The extra entry goes to the end, so the indexes of the entries before it stay valid and
    // index 0 remains the fallback.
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
    // value() returns an empty list for a capacity without a row, such as 7.
    return table.value(capacity);
}

void ZNodeCapacityItem::updateUI()
{
    // Comes before the search, so the index found belongs to the list as showInList() receives it.
    ZKeptValue::drop(comboBox_);
    const QString capacity = QString::number(displayedFrame().nodeCapacity);
    const int index = comboBox_->findText(capacity, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // The capacity counts in DR_MODE0 only: the node's is kept while the
    // local mode is as read.
    const bool asRead = isAsRead(&ProtocolParameter::Frame_t::nodeCapacity) && isLocalModeAsRead();
    // setCurrentIndex() does not emit activated, so the fallback calls the handler itself;
    // otherwise the frame would keep the old capacity and capacityChanged would not go out.
    if (showInList(comboBox_, index, asRead, capacity, displayedFrame().nodeCapacity) == ShownAs::kFallBack)
        handleActivated(0);
}

void ZNodeCapacityItem::handleActivated(int index)
{
    // Stored before the signal, so that a directly connected slot already reads the new capacity.
    displayedFrame().nodeCapacity = quint8(entryNumber(comboBox_, index));
    emit capacityChanged();
}

void ZNodeCapacityItem::updateData()
{
    if (comboBox_->currentIndex() < 0) {
        outgoingFrame().nodeCapacity = displayedFrame().nodeCapacity;
        noteKeptValue(this, itemCaption(kItemNodeCapacity), displayedFrame().nodeCapacity);
        return;
    }
    outgoingFrame().nodeCapacity = quint8(entryNumber(comboBox_, comboBox_->currentIndex()));
}

} // namespace Pellaron
