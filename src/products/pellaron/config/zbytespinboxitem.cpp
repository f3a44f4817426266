#include "products/pellaron/config/zbytespinboxitem.h"

#include "products/pellaron/config/configitemsupport.h"


namespace Pellaron {

ZByteSpinBoxItem::ZByteSpinBoxItem(const QString& caption, int minimum, int maximum, Field field, QWidget* parent)
    : QWidget(parent)
    , caption_(caption)
    , field_(field)
    , spinBox_(new ZKeptValueSpinBox(this))
{
    spinBox_->setChoiceRange(minimum, maximum);
    spinBox_->setValue(minimum);
    layOutCaptioned(this, caption, spinBox_);
    connect(spinBox_, &QSpinBox::editingFinished, this, &ZByteSpinBoxItem::handleEditingFinished);
}

bool ZByteSpinBoxItem::isAsRead() const
{
    return displayedFrame().*field_ == shownReply().*field_;
}

void ZByteSpinBoxItem::updateUI()
{
    const int value = displayedFrame().*field_;
    spinBox_->showDeviceValue(
        isAsRead() ? value : qBound(spinBox_->choiceMinimum(), value, spinBox_->choiceMaximum()));
}

void ZByteSpinBoxItem::handleEditingFinished()
{
    // Leaving the box without a change keeps a byte read outside the range.
    if (spinBox_->isKeptValueShown())
        return;
    displayedFrame().*field_ = quint8(spinBox_->value());
}

void ZByteSpinBoxItem::updateData()
{
    // A value changed by the arrows or the wheel is taken even when the box
    // still has the focus, so the write knows it was the user's.
    handleEditingFinished();
    outgoingFrame().*field_ = quint8(spinBox_->value());
}

} // namespace Pellaron
